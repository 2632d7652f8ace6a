#pragma once

#include <cstddef>

#include "driver/output_stream.h"
#include "interp/io.h"

namespace tarn {

// The program's connection to the process while it is traced: everything goes to `inner`, but
// the trace written so far is flushed first, so that the program's output, its prompts and its
// screen clears come after the trace lines of the statements before them. It also notes whether
// the program's output has left a line open (its last byte was no line feed), so that a trace
// line sharing the terminal or file can start on a line of its own.
class TracingIo final : public ProgramIo {
 public:
  // `blankEndsLine`: whether BLANK leaves the cursor at the start of a line (the console mode
  // homes it; line feeds end one), rather than where it was.
  TracingIo(ProgramIo& inner, OutputStream& trace, bool blankEndsLine)
      : inner_(inner), trace_(trace), blankEndsLine_(blankEndsLine) {}

  std::size_t readInput(char* buffer, std::size_t capacity) override {
    trace_.flush();
    return inner_.readInput(buffer, capacity);
  }
  void writeOutput(const char* bytes, std::size_t count) override {
    trace_.flush();
    inner_.writeOutput(bytes, count);
    if (count > 0) lineOpen_ = bytes[count - 1] != '\n';
  }
  void performBlank() override {
    trace_.flush();
    inner_.performBlank();
    if (blankEndsLine_) lineOpen_ = false;
  }

  // Whether the program's output so far ends inside a line; `closeLine` notes that a line end
  // has been written after it.
  bool lineOpen() const noexcept { return lineOpen_; }
  void closeLine() noexcept { lineOpen_ = false; }

 private:
  ProgramIo& inner_;
  OutputStream& trace_;
  bool blankEndsLine_;
  bool lineOpen_ = false;
};

}  // namespace tarn
