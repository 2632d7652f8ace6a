#pragma once

// Positions in a document as the language server protocol counts them: a line (from 0) and a
// character within it in UTF-16 code units, the protocol's default encoding. A line ends at a
// line feed, a carriage return, or both together, as in the protocol.
//
// The text came through JSON and is UTF-8. A four-byte character is two UTF-16 units; any
// other character one. A byte that is not valid UTF-8 counts as one unit, so positions are
// defined for every text.

#include <cstddef>
#include <string_view>
#include <vector>

namespace tarn {

struct LspPosition {
  std::size_t line = 0;
  std::size_t character = 0;
};

class LineIndex {
 public:
  // `text` must outlive the index.
  explicit LineIndex(std::string_view text);

  // The position of the byte at `offset` (an offset at the end of the text is allowed).
  LspPosition position(std::size_t offset) const;
  // The offset of a position; a character beyond the end of its line gives the line's end, a
  // line beyond the last gives the end of the text, and one between the two units of a
  // four-byte character gives that character's start.
  std::size_t offset(LspPosition position) const;

 private:
  // A count of UTF-16 units is kept every so many bytes, so that either conversion reads at
  // most that many bytes however long the line, in whatever order it is asked: a binary search
  // for the line, then a walk from the nearest count. The counts take an eighth of the text.
  static constexpr std::size_t checkpointBytes = 64;

  std::size_t lineEnd(std::size_t line) const;
  // UTF-16 units in text_[0, offset).
  std::size_t unitsUpTo(std::size_t offset) const;

  std::string_view text_;
  std::vector<std::size_t> lineStarts_;
  std::vector<std::size_t> unitsBefore_;  // unitsUpTo(k * checkpointBytes), for each k
};

}  // namespace tarn
