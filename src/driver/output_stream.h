#pragma once

#include <cstddef>
#include <memory>

namespace tarn {

// Buffered output to a file descriptor, written with write(2). Programs that TELL one character
// at a time would otherwise cost a system call per byte.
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

 private:
  void writeAll(const char* bytes, std::size_t count);

  int fd_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

}  // namespace tarn
