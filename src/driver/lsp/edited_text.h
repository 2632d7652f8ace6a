#pragma once

// A document's text while a didChange applies its ranged edits one after another, each to the
// text the one before left. Positions are the protocol's (see line_index.h) and are resolved
// exactly as LineIndex::offset resolves them; a range whose end comes before its start changes
// nothing.
//
// The text is held in blocks of a few kilobytes, kept in order in a balanced tree (a treap)
// whose nodes also hold the byte, line-end and UTF-16 counts of their subtrees. An edit finds
// its line and character by descending the tree, reads and rewrites only the blocks it touches,
// and splits and joins the tree around them: its work is the logarithm of the number of blocks,
// a few blocks' bytes and its own text, however many edits a message holds and wherever they
// are. The text is never copied or indexed again as a whole until the last edit is applied.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "driver/lsp/line_index.h"

namespace tarn {

class EditedText {
 public:
  explicit EditedText(std::string_view text);
  ~EditedText();
  EditedText(EditedText&&) noexcept;
  EditedText& operator=(EditedText&&) noexcept;

  void replace(LspPosition start, LspPosition end, std::string_view replacement);
  // The text with every edit applied.
  std::string text() const;

  // A block of the tree; defined and used in the implementation only.
  struct Node;

 private:
  using Tree = std::unique_ptr<Node>;

  // The byte offset of a position, as LineIndex::offset gives it.
  std::size_t offsetOf(LspPosition position) const;
  // The offset just after the `count`-th line end (a CR LF pair counts once), or the size of
  // the text when it has fewer.
  std::size_t afterLineEnd(std::size_t count) const;
  // The first byte whose character would take the count of UTF-16 units in text[0, byte] past
  // `units`; the size of the text when there is none.
  std::size_t passingUnits(std::size_t units) const;
  std::size_t unitsBefore(std::size_t offset) const;
  char byteAt(std::size_t offset) const;

  Tree root_;
  std::uint64_t seed_ = 0x9E3779B97F4A7C15u;
};

}  // namespace tarn
