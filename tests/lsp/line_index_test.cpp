// Byte offsets and the protocol's positions (line, UTF-16 unit) in both directions.

#include "driver/lsp/line_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarn {
namespace {

TEST(LineIndex, PositionsCountUtf16UnitsAndEveryKindOfLineEnd) {
  // "é" is two bytes and one unit, "😀" four bytes and two units; lines end at LF, CR LF and CR.
  const std::string text = "ab\r\né😀x\rz\n";
  const LineIndex lines(text);
  const struct {
    std::size_t offset;
    std::size_t line;
    std::size_t character;
  } cases[] = {
      {0, 0, 0},  {2, 0, 2},  {4, 1, 0},  {6, 1, 1},  {10, 1, 3},
      {11, 1, 4}, {12, 2, 0}, {13, 2, 1}, {14, 3, 0},
  };
  for (const auto& c : cases) {
    const LspPosition p = lines.position(c.offset);
    EXPECT_EQ(p.line, c.line) << c.offset;
    EXPECT_EQ(p.character, c.character) << c.offset;
    EXPECT_EQ(lines.offset(p), c.offset) << c.offset;
  }
  // Out of range: the end of the line, the end of the text; inside a character: its start.
  EXPECT_EQ(lines.offset({0, 99}), 2u);
  EXPECT_EQ(lines.offset({9, 0}), text.size());
  EXPECT_EQ(lines.offset({1, 2}), 6u);
  // Going back along a line after going forward gives the same answers.
  EXPECT_EQ(lines.position(11).character, 4u);
  EXPECT_EQ(lines.position(6).character, 1u);
}

TEST(LineIndex, BytesThatAreNoUtf8CountOneUnitEach) {
  const std::string text =
      "\xff\xfe"
      "a";
  const LineIndex lines(text);
  EXPECT_EQ(lines.position(2).character, 2u);
  EXPECT_EQ(lines.offset({0, 2}), 2u);
}

// Over lines many times longer than the stretch between the index's counts, with characters of
// every width across its boundaries: every offset, asked for backwards, against a plain count.
TEST(LineIndex, LongLinesAgreeWithCountingFromTheLineStart) {
  std::string text;
  const char* pieces[] = {"a", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\x80"};
  for (int i = 0; i < 3000; ++i) {
    text += pieces[(i * 7 + i / 13) % 5];
    if (i % 997 == 996) text += i % 2 ? "\r\n" : "\n";
  }
  const LineIndex lines(text);
  std::vector<LspPosition> expected;
  LspPosition at;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    expected.push_back(at);
    if (i == text.size()) break;
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b == '\n' || (b == '\r' && text[i + 1] != '\n')) {
      at = {at.line + 1, 0};
    } else {
      at.character += (b & 0xC0) == 0x80 ? 0 : ((b & 0xF8) == 0xF0 ? 2 : 1);
    }
  }
  for (std::size_t i = text.size() + 1; i-- > 0;) {
    const LspPosition p = lines.position(i);
    ASSERT_EQ(p.line, expected[i].line) << i;
    ASSERT_EQ(p.character, expected[i].character) << i;
    // A character's first byte maps back to itself; a byte inside one to the next character.
    const std::size_t back = lines.offset(p);
    const bool continues = i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    const bool insideLineEnd = i > 0 && text[i - 1] == '\r' && text[i] == '\n';
    if (insideLineEnd) continue;  // past the line's end: its end
    if (!continues) {
      ASSERT_EQ(back, i);
    }
    ASSERT_EQ(lines.position(back).character, p.character) << i;
  }
  EXPECT_EQ(lines.offset({0, std::size_t{1} << 62}), text.find('\n'));
}

}  // namespace
}  // namespace tarn
