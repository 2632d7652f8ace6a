#pragma once

// Where the parsed pieces of a program stand in its source text, for tools that show positions
// (tarn-trace, the language server). Only byte offsets are recorded; lines and columns are
// worked out from them when someone asks, so parsing pays one branch per statement for this and
// the interpreter nothing.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace tarn {

struct SourceMap {
  // One entry per statement in each vector, in the order of Program::statements().
  // The offset of each statement's first token (its label, or its keyword when it has none).
  std::vector<std::size_t> statementOffsets;
  // One past the last byte of each statement's last token (a closing quote included).
  std::vector<std::size_t> statementEnds;
  // The comment of each NOTE as it stands in the source, from its first token to its last
  // (empty when it has none); empty for every other statement. Views the source.
  std::vector<std::string_view> comments;
  // After a parse error: the offset of the token it is about (the opening quote of an
  // unterminated string), or the size of the source when the program ended too soon. The same
  // as the ProgramParseException's offset.
  std::optional<std::size_t> errorOffset;
};

}  // namespace tarn
