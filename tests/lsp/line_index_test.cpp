// Byte offsets and the protocol's positions (line, UTF-16 unit) in both directions.

#include "driver/lsp/line_index.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace tarn
