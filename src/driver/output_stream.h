#pragma once

#include <cstddef>
#include <memory>

namespace tarn {

// Buffered output to a file descriptor, written with write(2). Programs that TELL one character
// at a time would otherwise cost a system call per byte.
//
// A terminal is different: someone is watching it, so what a program writes must show when it is
// written, not when 64 KiB have gathered or the program ends (a program that prints "started"
// and then computes for a minute, or is stopped with Ctrl-C). The stream notes at construction
// whether its descriptor is a terminal; the writer asks (toTerminal) and flushes at the points
// where a person expects to see output.
//
// A failed write throws Exception "unable to write to stream" and drops what was pending, so the
// bytes are never retried and a later flush (at exit, before an error line) does not fail again
// for the same loss.
class OutputStream {
 public:
  static constexpr std::size_t bufferSize = 1 << 16;

  explicit OutputStream(int fd);
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  void write(const char* bytes, std::size_t count);
  // Writes `count` copies of one byte without building them in memory first.
  void writeRepeated(char byte, std::size_t count);
  void flush();

  int fd() const { return fd_; }
  bool toTerminal() const { return toTerminal_; }

 private:
  void writeAll(const char* bytes, std::size_t count);

  int fd_;
  bool toTerminal_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

}  // namespace tarn
