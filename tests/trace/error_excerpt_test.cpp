#include "driver/trace/error_excerpt.h"

#include <gtest/gtest.h>

#include <string>

namespace tarn {
namespace {

TEST(ErrorExcerptTest, CaretStandsUnderTheOffendingByte) {
  struct Case {
    std::string source;
    std::size_t offset;
    std::string excerpt;
  };
  const Case cases[] = {
      {"TELL -1", 5, "1:6: TELL -1\n          ^"},
      {"TELL 1\r\nTELL 1 +) 2\r\nTELL 3", 15, "2:8: TELL 1 +) 2\n            ^"},
      // Tabs stay tabs under the line, so the caret lines up whatever the tab width.
      {"\tTELL\t-1", 6, "1:7: \tTELL\t-1\n     \t    \t^"},
      // The two bytes of e-acute are one character on the screen.
      {"TELL \"\xc3\xa9\" MOD", 10, "1:11: TELL \"\xc3\xa9\" MOD\n               ^"},
      {"x", 0, "1:1: x\n     ^"},
      // At the end of the source: just after the last token, white space after it skipped.
      {"TELL 1 +", 8, "1:9: TELL 1 +\n             ^ at end of program"},
      {"CALL (1 +\n\n  \t\n", 15, "1:10: CALL (1 +\n               ^ at end of program"},
      {"NOTE x\nCALL 5\r\n", 15, "2:7: CALL 5\n           ^ at end of program"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(errorExcerpt(c.source, c.offset), c.excerpt) << c.source;
  }
}

// A long line is shown by a window around the error, cut between characters, whatever its size.
TEST(ErrorExcerptTest, LongLinesShowAWindowAroundTheError) {
  const std::string a(100, 'a');
  const std::string b(100, 'b');
  struct Case {
    std::string source;
    std::size_t offset;
    std::string excerpt;
  };
  const Case cases[] = {
      {a + "ERR" + b, 100,
       "1:101: ..." + a.substr(40) + "ERR" + b.substr(0, 57) + "...\n" + std::string(70, ' ') +
           "^"},
      // The window's first byte would continue e-acute: it starts after it.
      {"x\n\xc3\xa9" + a.substr(41) + "X\n", 63,
       "2:62: ..." + a.substr(41) + "X\n" + std::string(9 + 59, ' ') + "^"},
      // The line ends within the window after the error: no cut there.
      {"TELL " + a + " +", 107,
       "1:108: ..." + a.substr(42) + " +\n" + std::string(70, ' ') + "^ at end of program"},
      // Bytes that are no UTF-8 at all: the window is cut anyway, and shows the error's byte.
      {std::string(100, '\xa4'), 50,
       "1:51: ..." + std::string(97, '\xa4') + "\n" + std::string(9, ' ') + "^"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(errorExcerpt(c.source, c.offset), c.excerpt) << c.source;
  }
  const std::string huge = std::string(4 << 20, '1') + ")";
  EXPECT_LT(errorExcerpt(huge, huge.size() - 1).size(), 4 * excerptContext);
}

}  // namespace
}  // namespace tarn
