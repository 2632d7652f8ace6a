#pragma once

// An in-memory connection for running programs in tests: input from a string, handed out in
// chunks of a chosen size, and output collected in a string in which each BLANK shows as a
// form feed byte (TELL never writes one itself, so the two cannot be confused).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "interp/io.h"

namespace tarn::test {

// Thrown when a test's output limit is reached, to stop programs that would run for ever.
struct OutputLimitReached {};

class MemoryIo : public ProgramIo {
 public:
  explicit MemoryIo(std::string input = {}, std::size_t chunk = 1 << 16)
      : input_(std::move(input)), chunk_(chunk) {}

  std::size_t readInput(char* buffer, std::size_t capacity) override {
    ++reads;
    std::size_t count = std::min({capacity, chunk_, input_.size() - position_});
    std::memcpy(buffer, input_.data() + position_, count);
    position_ += count;
    return count;
  }
  void writeOutput(const char* bytes, std::size_t count) override {
    EXPECT_EQ(std::memchr(bytes, '\x0C', count), nullptr) << "form feed written instead of BLANK";
    output.append(bytes, count);
    ++writes;
    checkLimit();
  }
  void performBlank() override {
    output += '\x0C';
    ++blanks;
    checkLimit();
  }

  std::string output;
  int writes = 0;
  int blanks = 0;
  int reads = 0;
  std::size_t outputLimit = 1 << 20;  // events (writes and blanks) before OutputLimitReached

 private:
  void checkLimit() {
    if (static_cast<std::size_t>(writes + blanks) >= outputLimit) throw OutputLimitReached{};
  }

  std::string input_;
  std::size_t chunk_;
  std::size_t position_ = 0;
};

}  // namespace tarn::test
