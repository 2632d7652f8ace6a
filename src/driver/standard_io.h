#pragma once

#include <cstddef>

#include "driver/blank_mode.h"
#include "driver/console.h"
#include "driver/output_stream.h"
#include "interp/io.h"

namespace tarn {

// A running program's connection to the process: input from a descriptor, output through the
// buffered stream, BLANK in the selected mode. When the output is a terminal, each piece a TELL
// writes (and each BLANK) is handed to it at once, as line-buffered output would be; to a file or
// a pipe it stays in the block buffer. The run loop tells the connection nothing about where a
// statement ends, and a TELL writes its items as it evaluates them, so a piece is the finest
// point at which a statement's output is complete so far.
class StandardIo final : public ProgramIo {
 public:
  StandardIo(int inputFd, OutputStream& output, Console& console, BlankMode blankMode)
      : inputFd_(inputFd), output_(output), console_(console), blankMode_(blankMode) {}

  // Flushes pending output first, so that a prompt is on screen before the program waits. Once
  // the input has ended or failed it stays ended.
  std::size_t readInput(char* buffer, std::size_t capacity) override;
  void writeOutput(const char* bytes, std::size_t count) override;
  void performBlank() override;

 private:
  int inputFd_;
  OutputStream& output_;
  Console& console_;
  BlankMode blankMode_;
  bool inputEnded_ = false;
};

}  // namespace tarn
