// The page's module has no file system: the few system calls the driver makes go straight to the
// worker (Module.host). Descriptor 0 is standard input, 1 standard output, 2 the error line, and
// opening /program.tn gives descriptor 3, the source the worker handed over (Module.source).
// Emscripten's in-memory file system would add a fifth to the page's first load for this.
mergeInto(LibraryManager.library, {
  $hostStreams: {
    sourceAt: 0,
    // wasi errno values
    badDescriptor: 8,
    noEntry: 44,
  },

  __syscall_open__deps: ["$hostStreams"],
  __syscall_open: function (path, flags, varargs) {
    if (UTF8ToString(path) !== "/program.tn") return -hostStreams.noEntry;
    hostStreams.sourceAt = 0;
    return 3;
  },

  fd_close: function (fd) {
    return 0;
  },

  // What the driver asks: the source is a regular file of its size, standard output a character
  // device (so that -d may clear it), neither a terminal.
  __syscall_fstat64__deps: ["$hostStreams"],
  __syscall_fstat64: function (fd, buf) {
    for (let i = 0; i < 96; i += 4) HEAP32[(buf + i) >> 2] = 0;
    if (fd === 3) {
      HEAP32[(buf + 12) >> 2] = 0o100444;
      HEAP32[(buf + 40) >> 2] = Module.source.length;
    } else if (fd >= 0 && fd <= 2) {
      HEAP32[(buf + 12) >> 2] = 0o020666;
    } else {
      return -hostStreams.badDescriptor;
    }
    return 0;
  },

  fd_fdstat_get: function (fd, pbuf) {
    if (fd < 0 || fd > 3) return 8;
    HEAP8[pbuf >> 0] = 4;
    return 0;
  },

  fd_seek: function (fd, offsetLow, offsetHigh, whence, newOffset) {
    return 70; // ESPIPE: nothing here seeks
  },

  __syscall_poll: function (fds, nfds, timeout) {
    return nfds;
  },

  fd_read__deps: ["$hostStreams"],
  fd_read: function (fd, iov, iovcnt, pnum) {
    let total = 0;
    for (let i = 0; i < iovcnt; i++) {
      const at = HEAP32[(iov + i * 8) >> 2];
      const length = HEAP32[(iov + i * 8 + 4) >> 2];
      const target = HEAPU8.subarray(at, at + length);
      let got;
      if (fd === 3) {
        got = Math.min(length, Module.source.length - hostStreams.sourceAt);
        target.set(Module.source.subarray(hostStreams.sourceAt, hostStreams.sourceAt + got));
        hostStreams.sourceAt += got;
      } else if (fd === 0) {
        got = Module.host.input(target);
      } else {
        return hostStreams.badDescriptor;
      }
      total += got;
      if (got < length) break;
    }
    HEAP32[pnum >> 2] = total;
    return 0;
  },

  fd_write__deps: ["$hostStreams"],
  fd_write: function (fd, iov, iovcnt, pnum) {
    if (fd !== 1 && fd !== 2) return hostStreams.badDescriptor;
    let total = 0;
    for (let i = 0; i < iovcnt; i++) {
      const at = HEAP32[(iov + i * 8) >> 2];
      const length = HEAP32[(iov + i * 8 + 4) >> 2];
      if (length === 0) continue;
      const bytes = HEAPU8.slice(at, at + length);
      if (fd === 1) Module.host.output(bytes);
      else Module.host.error(bytes);
      total += length;
    }
    HEAP32[pnum >> 2] = total;
    return 0;
  },
});
