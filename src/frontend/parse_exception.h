#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "bigint/exception.h"

namespace tarn {

// A program that cannot be parsed: a syntax error, or a number literal the integer text rules
// reject. The offset is where the offending token begins in the source (the opening quote of an
// unterminated string), or the size of the source when the program ended too soon.
class ProgramParseException : public Exception {
 public:
  ProgramParseException(std::string message, std::size_t offset)
      : Exception(std::move(message)), offset_(offset) {}

  std::size_t offset() const noexcept { return offset_; }

 private:
  std::size_t offset_;
};

}  // namespace tarn
