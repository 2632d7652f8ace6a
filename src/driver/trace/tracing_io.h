#pragma once

#include <cstddef>

#include "driver/output_stream.h"
#include "interp/io.h"

namespace tarn {

// The program's connection to the process while it is traced: everything goes to `inner`, but
// the trace written so far is flushed first, so that the program's output, its prompts and its
// screen clears come after the trace lines of the statements before them.
class TracingIo final : public ProgramIo {
 public:
  TracingIo(ProgramIo& inner, OutputStream& trace) : inner_(inner), trace_(trace) {}

  std::size_t readInput(char* buffer, std::size_t capacity) override {
    trace_.flush();
    return inner_.readInput(buffer, capacity);
  }
  void writeOutput(const char* bytes, std::size_t count) override {
    trace_.flush();
    inner_.writeOutput(bytes, count);
  }
  void performBlank() override {
    trace_.flush();
    inner_.performBlank();
  }

 private:
  ProgramIo& inner_;
  OutputStream& trace_;
};

}  // namespace tarn
