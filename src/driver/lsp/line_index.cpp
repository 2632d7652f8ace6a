/*
 * Converts between byte offsets and line and character positions. The constructor reads the text
 * once and fills two ascending tables, the line starts and the unit counts at the checkpoints. The
 * lookups search those tables, walk a short stretch of text and change nothing.
 */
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
  unitsBefore_.reserve(text.size() / checkpointBytes + 1);
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i % checkpointBytes == 0) unitsBefore_.push_back(units);
    units += unitsOf(static_cast<unsigned char>(text[i]));
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
      lineStarts_.push_back(i + 1);
    }
  }
  // Gives the end offset an entry to read: a text of 128 bytes gets entries 0 and 1 in the loop
  // and entry 2 here, an empty text its only one.
  if (text.size() % checkpointBytes == 0) unitsBefore_.push_back(units);
}

std::size_t LineIndex::lineEnd(std::size_t line) const {
  std::size_t end = line + 1 < lineStarts_.size() ? lineStarts_[line + 1] : text_.size();
  while (end > lineStarts_[line] && (text_[end - 1] == '\n' || text_[end - 1] == '\r')) --end;
  return end;
}

std::size_t LineIndex::unitsUpTo(std::size_t offset) const {
  std::size_t from = offset / checkpointBytes * checkpointBytes;
  std::size_t units = unitsBefore_[offset / checkpointBytes];
  for (; from < offset; ++from) units += unitsOf(static_cast<unsigned char>(text_[from]));
  return units;
}

LspPosition LineIndex::position(std::size_t offset) const {
  offset = std::min(offset, text_.size());
  // The first start is 0, so the result is never begin() and the subtraction cannot wrap.
  const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
  const auto line = static_cast<std::size_t>(after - lineStarts_.begin()) - 1;
  return {line, unitsUpTo(offset) - unitsUpTo(lineStarts_[line])};
}

std::size_t LineIndex::offset(LspPosition position) const {
  if (position.line >= lineStarts_.size()) return text_.size();
  const std::size_t start = lineStarts_[position.line];
  const std::size_t end = lineEnd(position.line);
  // The clamp keeps a huge character from overflowing the sum. Valid UTF-8 has no more units than
  // bytes, so it cuts off no real position.
  const std::size_t wanted = unitsUpTo(start) + std::min(position.character, end - start);
  // Every byte before a checkpoint whose count does not pass the one wanted is taken, so the
  // walk starts at the last such checkpoint in the line and covers at most one stretch.
  std::size_t i = start;
  // Rounded up to stay inside the line: for bytes 70 to 200 the candidates are checkpoints 2 and
  // 3, at 128 and 192.
  const std::size_t firstCheckpoint = (start + checkpointBytes - 1) / checkpointBytes;
  const std::size_t lastCheckpoint = end / checkpointBytes;
  if (firstCheckpoint <= lastCheckpoint) {
    const auto begin = unitsBefore_.begin() + static_cast<std::ptrdiff_t>(firstCheckpoint);
    const auto stop = unitsBefore_.begin() + static_cast<std::ptrdiff_t>(lastCheckpoint + 1);
    const auto past = std::upper_bound(begin, stop, wanted);
    if (past != begin) {
      i = static_cast<std::size_t>(past - unitsBefore_.begin() - 1) * checkpointBytes;
    }
  }
  std::size_t units = unitsUpTo(i);
  while (i < end) {
    const std::size_t width = unitsOf(static_cast<unsigned char>(text_[i]));
    // Continuation bytes have width 0 and are always taken, so the walk never stops inside a
    // character.
    if (width > 0 && units + width > wanted) break;
    units += width;
    ++i;
  }
  return i;
}

}  // namespace tarn
