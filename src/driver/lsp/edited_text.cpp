#include "driver/lsp/edited_text.h"

#include <algorithm>

namespace tarn {

namespace {

// UTF-16 units of the character that begins with byte `b`; 0 for a byte that continues one.
std::size_t unitsOf(unsigned char b) {
  if ((b & 0xC0) == 0x80) return 0;
  return (b & 0xF8) == 0xF0 ? 2 : 1;
}

bool endsLine(char c) {
  return c == '\n' || c == '\r';
}

}  // namespace

EditedText::EditedText(std::string_view text) {
  replaceBlocks(0, 0, std::string(text));
}

EditedText::Block EditedText::counted(std::string bytes) {
  Block block;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    block.units += unitsOf(static_cast<unsigned char>(c));
    if (c == '\n' || (c == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))) {
      ++block.lineEnds;
    }
  }
  block.bytes = std::move(bytes);
  return block;
}

void EditedText::replaceBlocks(std::size_t first, std::size_t last, std::string bytes) {
  std::vector<Block> pieces;
  std::size_t from = 0;
  while (from < bytes.size()) {
    std::size_t size = std::min(blockBytes, bytes.size() - from);
    // Not between a CR and its LF.
    if (from + size < bytes.size() && bytes[from + size - 1] == '\r' &&
        bytes[from + size] == '\n') {
      ++size;
    }
    pieces.push_back(counted(bytes.substr(from, size)));
    from += size;
  }
  const auto begin = blocks_.begin() + static_cast<std::ptrdiff_t>(first);
  if (!blocks_.empty())
    blocks_.erase(begin, blocks_.begin() + static_cast<std::ptrdiff_t>(last + 1));
  blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(first),
                 std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
  if (blocks_.empty()) blocks_.push_back(Block{});
  const std::size_t after = first + pieces.size();
  if (after < blocks_.size() && after > 0) joinLineEnd(after - 1);
  if (first > 0 && first < blocks_.size()) joinLineEnd(first - 1);
}

void EditedText::joinLineEnd(std::size_t left) {
  Block& a = blocks_[left];
  Block& b = blocks_[left + 1];
  if (a.bytes.empty() || a.bytes.back() != '\r' || b.bytes.empty() || b.bytes.front() != '\n') {
    return;
  }
  // The CR counted as a line end of its own; with its LF the pair is one, now in `a`.
  a.bytes += '\n';
  a.units += 1;
  b.bytes.erase(0, 1);
  b.units -= 1;
  b.lineEnds -= 1;
  if (b.bytes.empty()) blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(left + 1));
}

EditedText::Place EditedText::resolve(LspPosition position) const {
  // The block where the line starts, then the line start in it.
  std::size_t block = 0;
  std::size_t offset = 0;
  std::size_t linesLeft = position.line;
  while (block < blocks_.size() && blocks_[block].lineEnds < linesLeft) {
    linesLeft -= blocks_[block].lineEnds;
    offset += blocks_[block].bytes.size();
    ++block;
  }
  if (block == blocks_.size()) {
    // A line beyond the last: the end of the text.
    return {blocks_.size() - 1, blocks_.back().bytes.size(), offset};
  }
  std::size_t byte = 0;
  const std::string* bytes = &blocks_[block].bytes;
  for (; linesLeft > 0; ++byte) {
    const char c = (*bytes)[byte];
    if (c == '\n' || (c == '\r' && (byte + 1 == bytes->size() || (*bytes)[byte + 1] != '\n'))) {
      --linesLeft;
    }
  }
  // Along the line: whole blocks without a line end are passed by their counts.
  std::size_t units = 0;
  for (;;) {
    bytes = &blocks_[block].bytes;
    if (byte == 0 && blocks_[block].lineEnds == 0 &&
        units + blocks_[block].units <= position.character && block + 1 < blocks_.size()) {
      units += blocks_[block].units;
      offset += bytes->size();
      ++block;
      continue;
    }
    while (byte < bytes->size() && !endsLine((*bytes)[byte])) {
      const std::size_t width = unitsOf(static_cast<unsigned char>((*bytes)[byte]));
      if (width > 0 && units + width > position.character) {
        return {block, byte, offset + byte};
      }
      units += width;
      ++byte;
    }
    if (byte < bytes->size() || block + 1 == blocks_.size()) return {block, byte, offset + byte};
    offset += bytes->size();
    ++block;
    byte = 0;
  }
}

void EditedText::replace(LspPosition start, LspPosition end, std::string_view replacement) {
  const Place from = resolve(start);
  const Place to = resolve(end);
  if (from.offset > to.offset) return;
  // A place is at a block's end only in the last block, so `to` is never in a block before
  // `from`'s.
  std::string bytes = blocks_[from.block].bytes.substr(0, from.byte);
  bytes += replacement;
  bytes.append(blocks_[to.block].bytes, to.byte);
  std::size_t last = to.block;
  // An edit among small blocks gathers the next one in, so that deletions leave no trail of
  // tiny blocks behind them.
  if (bytes.size() < blockBytes / 2 && last + 1 < blocks_.size() &&
      bytes.size() + blocks_[last + 1].bytes.size() <= blockBytes) {
    bytes += blocks_[++last].bytes;
  }
  replaceBlocks(from.block, last, std::move(bytes));
}

std::string EditedText::text() const {
  std::size_t size = 0;
  for (const Block& block : blocks_) size += block.bytes.size();
  std::string text;
  text.reserve(size);
  for (const Block& block : blocks_) text += block.bytes;
  return text;
}

}  // namespace tarn
