#pragma once

// Where the parsed pieces of a program stand in its source text, for tools that show positions
// (tarn-trace). Only byte offsets are recorded; lines and columns are worked out from them when
// someone asks, so parsing pays one branch per statement for this and the interpreter nothing.

#include <cstddef>
#include <optional>
#include <vector>

namespace tarn {

struct SourceMap {
  // The offset of each statement's first token (its label, or its keyword when it has none),
  // one entry per statement, in the order of Program::statements().
  std::vector<std::size_t> statementOffsets;
  // After a parse error: the offset of the token it is about (the opening quote of an
  // unterminated string), or the size of the source when the program ended too soon.
  std::optional<std::size_t> errorOffset;
};

}  // namespace tarn
