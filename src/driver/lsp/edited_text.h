#pragma once

// A document's text while a didChange applies its ranged edits one after another, each to the
// text the one before left. Positions are the protocol's (see line_index.h) and are resolved
// exactly as LineIndex::offset resolves them; a range whose end comes before its start changes
// nothing.
//
// The text is held in blocks of a few kilobytes, each with its count of line ends and of UTF-16
// units, so that an edit walks the blocks' counts and reads at most a few blocks: the work of an
// edit is the number of blocks plus a few blocks' bytes plus its own text, rather than the
// whole document, and a message of many edits never copies or re-indexes the text once an edit.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "driver/lsp/line_index.h"

namespace tarn {

class EditedText {
 public:
  explicit EditedText(std::string_view text);

  void replace(LspPosition start, LspPosition end, std::string_view replacement);
  // The text with every edit applied.
  std::string text() const;

 private:
  struct Block {
    std::string bytes;
    std::size_t lineEnds = 0;  // a CR LF pair counts once
    std::size_t units = 0;     // UTF-16 units
  };
  // A place in the text: a block, a byte in it, and the offset from the start of the text.
  struct Place {
    std::size_t block;
    std::size_t byte;
    std::size_t offset;
  };

  static constexpr std::size_t blockBytes = 4096;

  Place resolve(LspPosition position) const;
  // Replaces blocks [first, last] by `bytes`, cut into blocks again.
  void replaceBlocks(std::size_t first, std::size_t last, std::string bytes);
  // Keeps a CR and the LF after it in one block, so that counts stay additive.
  void joinLineEnd(std::size_t left);
  static Block counted(std::string bytes);

  std::vector<Block> blocks_;  // never empty; only the text "" has an empty block
};

}  // namespace tarn
