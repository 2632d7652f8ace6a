#pragma once

// Lines and columns of source text, worked out from byte offsets.
//
// A line ends at a line feed, at a carriage return, or at the pair carriage return and line
// feed, which counts once. Lines and columns count from 1; a column counts bytes, so a tab or
// each byte of a multi-byte character is one column.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

struct SourcePosition {
  std::size_t line;
  std::size_t column;

  // "line:column".
  std::string toString() const;
};

class SourceLines {
 public:
  // Indexes the line starts of `source`, which must outlive this object.
  explicit SourceLines(std::string_view source);

  // The position of the byte at `offset`; an offset at the end of the source is the position
  // just after its last byte.
  SourcePosition position(std::size_t offset) const noexcept;
  // The text of a line (1-based) without its line end.
  std::string_view lineText(std::size_t line) const noexcept;

 private:
  std::string_view source_;
  // The offset of the first byte of each line; lineStarts_[0] is 0.
  std::vector<std::size_t> lineStarts_;
};

}  // namespace tarn
