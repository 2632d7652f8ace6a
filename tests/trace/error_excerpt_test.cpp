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

}  // namespace
}  // namespace tarn
