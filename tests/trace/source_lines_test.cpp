#include "driver/trace/source_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarn {
namespace {

TEST(SourceLinesTest, PositionsCountLinesAndBytesFromOne) {
  struct Case {
    std::string source;
    std::size_t offset;
    std::string position;
  };
  const Case cases[] = {
      {"", 0, "1:1"},
      {"TELL 1", 0, "1:1"},
      {"TELL 1", 5, "1:6"},
      {"TELL 1", 6, "1:7"},  // the end of the source, after its last byte
      {"a\nb", 1, "1:2"},    // the line feed belongs to the line it ends
      {"a\nb", 2, "2:1"},
      {"a\r\nb", 2, "1:3"},  // carriage return and line feed end one line
      {"a\r\nb", 3, "2:1"},
      {"a\rb", 2, "2:1"},  // a carriage return alone ends a line
      {"a\n\r\nb", 4, "3:1"},
      {"a\n\n\n", 3, "3:1"},
      {"a\n\n\n", 4, "4:1"},
      {"\t\xc3\xa9x", 3, "1:4"},  // tabs and the bytes of a character are a column each
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SourceLines(c.source).position(c.offset).toString(), c.position)
        << c.source << " @" << c.offset;
  }
}

TEST(SourceLinesTest, LineTextLeavesOutTheLineEnd) {
  const std::string source = "first\r\nsecond\n\rfourth\n";
  const SourceLines lines(source);
  const std::vector<std::string> expected{"first", "second", "", "fourth", ""};
  for (std::size_t line = 1; line <= expected.size(); ++line) {
    EXPECT_EQ(lines.lineText(line), expected[line - 1]) << line;
  }
}

}  // namespace
}  // namespace tarn
