// Emscripten's Node file system opens the standard streams with no path and takes every one of
// them for a terminal. tarn asks both of them about its output (is it a terminal, to flush each
// write; is it a character device, for the console BLANK), so each stream gets the path by which
// the system knows that descriptor, and the answer the system gives.
Module["onRuntimeInitialized"] = () => {
  const tty = require("tty");
  for (let fd = 0; fd < 3; fd++) {
    FS.streams[fd].path = `/dev/fd/${fd}`;
    FS.streams[fd].tty = tty.isatty(fd);
  }
};
