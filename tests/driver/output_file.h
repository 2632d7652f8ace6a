/*
 * Lends a test a raw descriptor to write through and lets it read back the file's bytes between
 * one write and the next.
 */
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

namespace tarn::test {

// An anonymous temporary file to write output into and read back.
class OutputFile {
 public:
  OutputFile() : file_(std::tmpfile()) {}
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() { std::fclose(file_); }

  int fd() const { return ::fileno(file_); }

  std::string contents() const {
    std::string text;
    char chunk[65536];
    off_t offset = 0;
    // Reading at explicit offsets leaves the descriptor's own position alone, so a later write
    // still lands after the bytes already there.
    for (ssize_t n; (n = ::pread(fd(), chunk, sizeof chunk, offset)) > 0; offset += n) {
      text.append(chunk, static_cast<std::size_t>(n));
    }
    return text;
  }

 private:
  std::FILE* file_;
};

}  // namespace tarn::test
