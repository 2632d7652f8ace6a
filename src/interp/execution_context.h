#pragma once

#include <string>

#include "interp/io.h"
#include "interp/line_reader.h"

namespace tarn {

// What statements need while a program runs: the I/O connection, the input line reader and a
// reusable byte buffer, so that ASK and TELL do not allocate once warmed up.
class ExecutionContext {
 public:
  explicit ExecutionContext(ProgramIo& io) : io_(io), input_(io) {}

  ProgramIo& io() const noexcept { return io_; }
  LineReader& input() noexcept { return input_; }
  std::string& scratch() noexcept { return scratch_; }

 private:
  ProgramIo& io_;
  LineReader input_;
  std::string scratch_;
};

}  // namespace tarn
