#include "driver/lsp/edited_text.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tarn {

namespace {

// UTF-16 units of the character that begins with byte `b`; 0 for a byte that continues one.
std::size_t unitsOf(unsigned char b) {
  if ((b & 0xC0) == 0x80) return 0;
  return (b & 0xF8) == 0xF0 ? 2 : 1;
}

// Blocks are cut to this size, and a block grown by edits is cut again past twice it.
constexpr std::size_t blockBytes = 4096;

}  // namespace

// One block and the counts of its subtree. A CR and the LF after it are never in two blocks, so
// that the counts of line ends add up.
struct EditedText::Node {
  std::string bytes;
  std::size_t lineEnds = 0;
  std::size_t units = 0;
  std::size_t treeBytes = 0;
  std::size_t treeLineEnds = 0;
  std::size_t treeUnits = 0;
  std::uint64_t priority = 0;
  Tree left;
  Tree right;
};

namespace {

using Node = EditedText::Node;
using Tree = std::unique_ptr<Node>;

std::size_t bytesOf(const Tree& t) {
  return t ? t->treeBytes : 0;
}
std::size_t lineEndsOf(const Tree& t) {
  return t ? t->treeLineEnds : 0;
}
std::size_t unitsOfTree(const Tree& t) {
  return t ? t->treeUnits : 0;
}

void recount(Node& n) {
  n.treeBytes = bytesOf(n.left) + n.bytes.size() + bytesOf(n.right);
  n.treeLineEnds = lineEndsOf(n.left) + n.lineEnds + lineEndsOf(n.right);
  n.treeUnits = unitsOfTree(n.left) + n.units + unitsOfTree(n.right);
}

bool isLineEnd(std::string_view bytes, std::size_t i) {
  return bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'));
}

Tree merge(Tree a, Tree b) {
  if (!a) return b;
  if (!b) return a;
  if (a->priority > b->priority) {
    a->right = merge(std::move(a->right), std::move(b));
    recount(*a);
    return a;
  }
  b->left = merge(std::move(a), std::move(b->left));
  recount(*b);
  return b;
}

// Blocks that begin before `offset` to the left, the others to the right.
std::pair<Tree, Tree> splitBefore(Tree t, std::size_t offset) {
  if (!t) return {nullptr, nullptr};
  const std::size_t start = bytesOf(t->left);
  if (start < offset) {
    const std::size_t rightStart = start + t->bytes.size();
    auto [middle, right] =
        splitBefore(std::move(t->right), offset > rightStart ? offset - rightStart : 0);
    t->right = std::move(middle);
    recount(*t);
    return {std::move(t), std::move(right)};
  }
  auto [left, middle] = splitBefore(std::move(t->left), offset);
  t->left = std::move(middle);
  recount(*t);
  return {std::move(left), std::move(t)};
}

const Node* leftmost(const Tree& t) {
  const Node* n = t.get();
  while (n && n->left) n = n->left.get();
  return n;
}

const Node* rightmost(const Tree& t) {
  const Node* n = t.get();
  while (n && n->right) n = n->right.get();
  return n;
}

void appendAll(const Tree& t, std::string& out) {
  if (!t) return;
  appendAll(t->left, out);
  out += t->bytes;
  appendAll(t->right, out);
}

}  // namespace

EditedText::EditedText(std::string_view text) {
  replace({0, 0}, {0, 0}, text);
}

EditedText::~EditedText() = default;
EditedText::EditedText(EditedText&&) noexcept = default;
EditedText& EditedText::operator=(EditedText&&) noexcept = default;

namespace {

// The place where a count over the text (of line ends, or of UTF-16 units) first passes
// `wanted`: the descent follows the subtrees' counts `inTree` and the blocks' own `inBlock`, and
// `scan(block, rest)` finds the byte in the block where the rest is passed. The size of the text
// when the whole count does not pass it.
template <typename InTree, typename InBlock, typename Scan>
std::size_t passing(const Tree& root, std::size_t wanted, InTree inTree, InBlock inBlock,
                    Scan scan) {
  std::size_t offset = 0;
  const Node* n = root.get();
  while (n) {
    if (inTree(n->left) > wanted) {
      n = n->left.get();
      continue;
    }
    wanted -= inTree(n->left);
    offset += bytesOf(n->left);
    if (inBlock(*n) > wanted) return offset + scan(*n, wanted);
    wanted -= inBlock(*n);
    offset += n->bytes.size();
    n = n->right.get();
  }
  return bytesOf(root);
}

// The block holding byte `offset`, the offset within it and the units before the block; a null
// block past the end.
struct BytePlace {
  const Node* block = nullptr;
  std::size_t at = 0;
  std::size_t unitsBefore = 0;
};

BytePlace placeOf(const Tree& root, std::size_t offset) {
  BytePlace place;
  const Node* n = root.get();
  while (n) {
    if (offset < bytesOf(n->left)) {
      n = n->left.get();
      continue;
    }
    offset -= bytesOf(n->left);
    place.unitsBefore += unitsOfTree(n->left);
    if (offset < n->bytes.size()) {
      place.block = n;
      place.at = offset;
      return place;
    }
    offset -= n->bytes.size();
    place.unitsBefore += n->units;
    n = n->right.get();
  }
  return place;
}

}  // namespace

std::size_t EditedText::afterLineEnd(std::size_t count) const {
  // The count-th line end is where the count of line ends passes count - 1.
  return passing(
      root_, count - 1, lineEndsOf, [](const Node& n) { return n.lineEnds; },
      [](const Node& n, std::size_t rest) {
        for (std::size_t i = 0;; ++i) {
          if (isLineEnd(n.bytes, i) && rest-- == 0) return i + 1;
        }
      });
}

std::size_t EditedText::passingUnits(std::size_t units) const {
  return passing(
      root_, units, unitsOfTree, [](const Node& n) { return n.units; },
      [](const Node& n, std::size_t rest) {
        std::size_t counted = 0;
        for (std::size_t i = 0;; ++i) {
          const std::size_t width = unitsOf(static_cast<unsigned char>(n.bytes[i]));
          if (width > 0 && counted + width > rest) return i;
          counted += width;
        }
      });
}

std::size_t EditedText::unitsBefore(std::size_t offset) const {
  const BytePlace place = placeOf(root_, offset);
  std::size_t units = place.unitsBefore;
  for (std::size_t i = 0; place.block && i < place.at; ++i) {
    units += unitsOf(static_cast<unsigned char>(place.block->bytes[i]));
  }
  return units;
}

char EditedText::byteAt(std::size_t offset) const {
  const BytePlace place = placeOf(root_, offset);
  return place.block ? place.block->bytes[place.at] : '\0';
}

std::size_t EditedText::offsetOf(LspPosition position) const {
  const std::size_t size = bytesOf(root_);
  const std::size_t lines = lineEndsOf(root_);
  if (position.line > lines) return size;
  const std::size_t start = position.line == 0 ? 0 : afterLineEnd(position.line);
  // Where the line's end begins: at its CR when it ends with CR LF.
  std::size_t end = size;
  if (position.line < lines) {
    end = afterLineEnd(position.line + 1) - 1;
    if (end > start && byteAt(end) == '\n' && byteAt(end - 1) == '\r') --end;
  }
  const std::size_t wanted = unitsBefore(start) + std::min(position.character, end - start);
  return std::min(passingUnits(wanted), end);
}

void EditedText::replace(LspPosition start, LspPosition end, std::string_view replacement) {
  const std::size_t from = offsetOf(start);
  const std::size_t to = offsetOf(end);
  if (from > to) return;
  // The blocks the edit touches: from the one holding `from` to the one holding `to`, and a
  // neighbour that would leave a CR and its LF in two blocks.
  auto [before, rest] = splitBefore(std::move(root_), from + 1);
  if (bytesOf(before) > from) {
    // The block holding `from` began before it: it is touched.
    const std::size_t last = bytesOf(before) - rightmost(before)->bytes.size();
    auto [kept, touched] = splitBefore(std::move(before), last);
    before = std::move(kept);
    rest = merge(std::move(touched), std::move(rest));
  }
  if (const Node* previous = rightmost(before); previous && previous->bytes.back() == '\r') {
    const std::size_t last = bytesOf(before) - previous->bytes.size();
    auto [kept, touched] = splitBefore(std::move(before), last);
    before = std::move(kept);
    rest = merge(std::move(touched), std::move(rest));
  }
  const std::size_t first = bytesOf(before);
  // `to` is within the touched blocks, or at their end: take blocks up to the one holding it.
  auto [touched, after] = splitBefore(std::move(rest), to - first + 1);
  if (const Node* next = leftmost(after); next && next->bytes.front() == '\n') {
    auto [pulled, others] = splitBefore(std::move(after), 1);
    touched = merge(std::move(touched), std::move(pulled));
    after = std::move(others);
  }
  std::string bytes;
  bytes.reserve(bytesOf(touched) + replacement.size());
  appendAll(touched, bytes);
  bytes.replace(from - first, to - from, replacement);
  touched.reset();

  Tree made;
  std::size_t at = 0;
  const std::size_t pieceBytes = bytes.size() <= 2 * blockBytes ? bytes.size() : blockBytes;
  while (at < bytes.size()) {
    std::size_t size = std::min(pieceBytes, bytes.size() - at);
    if (at + size < bytes.size() && bytes[at + size - 1] == '\r' && bytes[at + size] == '\n') {
      ++size;
    }
    auto node = std::make_unique<Node>();
    node->bytes = bytes.substr(at, size);
    for (std::size_t i = 0; i < size; ++i) {
      node->units += unitsOf(static_cast<unsigned char>(node->bytes[i]));
      if (isLineEnd(node->bytes, i)) ++node->lineEnds;
    }
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 7;
    seed_ ^= seed_ << 17;
    node->priority = seed_;
    recount(*node);
    made = merge(std::move(made), std::move(node));
    at += size;
  }
  root_ = merge(merge(std::move(before), std::move(made)), std::move(after));
}

std::string EditedText::text() const {
  std::string text;
  text.reserve(bytesOf(root_));
  appendAll(root_, text);
  return text;
}

}  // namespace tarn
