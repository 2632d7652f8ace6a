/*
 * Records where each line starts in one pass, then answers position queries by binary search and
 * cuts line texts out of the source without copying.
 */
#include "driver/trace/source_lines.h"

#include <algorithm>

namespace tarn {

std::string SourcePosition::toString() const {
  return std::to_string(line) + ":" + std::to_string(column);
}

SourceLines::SourceLines(std::string_view source) : source_(source), lineStarts_{0} {
  for (std::size_t i = 0; i < source.size(); ++i) {
    // Steps onto the line feed of a pair so that it counts once: "A\r\nB" gives the starts 0 and
    // 3.
    if (source[i] == '\r' && i + 1 < source.size() && source[i + 1] == '\n') ++i;
    if (source[i] == '\n' || source[i] == '\r') lineStarts_.push_back(i + 1);
  }
}

SourcePosition SourceLines::position(std::size_t offset) const noexcept {
  // The last line that starts at or before the offset.
  const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
  // The first start is 0, so at least one entry precedes `after` and the line is at least 1.
  const auto line = static_cast<std::size_t>(after - lineStarts_.begin());
  return SourcePosition{line, offset - lineStarts_[line - 1] + 1};
}

std::string_view SourceLines::lineText(std::size_t line) const noexcept {
  const std::size_t start = lineStarts_[line - 1];
  std::size_t end = line < lineStarts_.size() ? lineStarts_[line] : source_.size();
  while (end > start && (source_[end - 1] == '\n' || source_[end - 1] == '\r')) --end;
  return source_.substr(start, end - start);
}

}  // namespace tarn
