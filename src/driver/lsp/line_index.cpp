#include "driver/lsp/line_index.h"

#include <algorithm>

namespace tarn {

namespace {

// UTF-16 units of the character that begins with byte `b`; 0 for a byte that continues one.
std::size_t unitsOf(unsigned char b) {
  if ((b & 0xC0) == 0x80) return 0;
  return (b & 0xF8) == 0xF0 ? 2 : 1;
}

}  // namespace

LineIndex::LineIndex(std::string_view text) : text_(text), lineStarts_{0} {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    if (text[i] == '\n' || text[i] == '\r') lineStarts_.push_back(i + 1);
  }
}

std::size_t LineIndex::lineEnd(std::size_t line) const {
  std::size_t end = line + 1 < lineStarts_.size() ? lineStarts_[line + 1] : text_.size();
  while (end > lineStarts_[line] && (text_[end - 1] == '\n' || text_[end - 1] == '\r')) --end;
  return end;
}

LspPosition LineIndex::position(std::size_t offset) const {
  offset = std::min(offset, text_.size());
  const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
  const auto line = static_cast<std::size_t>(after - lineStarts_.begin()) - 1;
  std::size_t from = lineStarts_[line];
  LspPosition result{line, 0};
  if (cachedPosition_.line == line && cachedOffset_ >= from && cachedOffset_ <= offset) {
    from = cachedOffset_;
    result.character = cachedPosition_.character;
  }
  for (std::size_t i = from; i < offset; ++i) {
    result.character += unitsOf(static_cast<unsigned char>(text_[i]));
  }
  cachedOffset_ = offset;
  cachedPosition_ = result;
  return result;
}

std::size_t LineIndex::offset(LspPosition position) const {
  if (position.line >= lineStarts_.size()) return text_.size();
  const std::size_t end = lineEnd(position.line);
  std::size_t units = 0;
  std::size_t i = lineStarts_[position.line];
  while (i < end) {
    const std::size_t width = unitsOf(static_cast<unsigned char>(text_[i]));
    if (width > 0 && units + width > position.character) break;
    units += width;
    ++i;
  }
  return i;
}

}  // namespace tarn
