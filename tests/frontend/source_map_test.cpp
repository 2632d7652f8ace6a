#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "bigint/exception.h"
#include "frontend/parse_program.h"
#include "frontend/source_map.h"
#include "interp/program.h"

namespace tarn {
namespace {

TEST(SourceMapTest, EachStatementStartsAtItsLabelOrKeyword) {
  struct Case {
    std::string source;
    std::vector<std::size_t> offsets;
  };
  // In the fourth case the label 10 follows two spaces and so starts at 2, and the newline at 11
  // puts COME at 12.
  const Case cases[] = {
      {"", {}},
      {"  \n\t ", {}},
      {"TELL 1", {0}},
      {"  10 TELL x\nCOME FROM 10", {2, 12}},
      // A label directly before its keyword, a string that spans lines, a NOTE running on.
      {"10TELL \"a\nb\" NEXT 20 NOTE x y\r\n  ASK q", {0, 18, 33}},
      {"CALL (1 + 2) * 3 x COME FROM x TELL x x", {0, 19, 31}},
  };
  for (const Case& c : cases) {
    // A fresh map for each case, so offsets from one source cannot be mistaken for those of the
    // next.
    SourceMap map;
    try {
      parseProgram(c.source, &map);
    } catch (const Exception& e) {
      ADD_FAILURE() << c.source << ": " << e.message();
      // The offsets mean nothing after a failed parse, so the comparisons are skipped and the
      // remaining cases still run.
      continue;
    }
    EXPECT_EQ(map.statementOffsets, c.offsets) << c.source;
    EXPECT_FALSE(map.errorOffset.has_value()) << c.source;
  }
}

TEST(SourceMapTest, MappedAndUnmappedParsesAgree) {
  const std::string source = "10 CALL 1 i\nTELL i NEXT\nCOME FROM 10 + SGN(i - 3)\n";
  SourceMap map;
  const auto mapped = parseProgram(source, &map);
  const auto unmapped = parseProgram(source);
  ASSERT_EQ(mapped->statements().size(), map.statementOffsets.size());
  ASSERT_EQ(mapped->statements().size(), unmapped->statements().size());
  for (std::size_t i = 0; i < unmapped->statements().size(); ++i) {
    EXPECT_EQ(mapped->statements()[i]->toString(), unmapped->statements()[i]->toString());
  }
  EXPECT_EQ(map.statementOffsets, (std::vector<std::size_t>{0, 12, 24}));
}

// Each statement ends after its last token, a closing quote included; a NOTE's comment runs
// from its first token to its last.
TEST(SourceMapTest, StatementEndsAndComments) {
  // A NOTE runs on to the next statement's label, so "5" begins the TELL.
  const std::string source = "10 NOTE a  \"b c\" 5 TELL \"x\"\nNOTE\n";
  SourceMap map;
  parseProgram(source, &map);
  EXPECT_EQ(map.statementOffsets, (std::vector<std::size_t>{0, 17, 28}));
  EXPECT_EQ(map.statementEnds, (std::vector<std::size_t>{16, 27, 32}));
  EXPECT_EQ(map.comments, (std::vector<std::string_view>{"a  \"b c\"", "", ""}));
}

// Every parse error records the offset of the token it is about; `at` is the text that begins
// there, found from the right, and empty for the end of the program. The exception carries the
// same offset.
TEST(SourceMapTest, ParseErrorsRecordTheOffendingToken) {
  struct Case {
    std::string source;
    std::string message;
    std::string at;
  };
  const Case cases[] = {
      {"ASK y\n  x", "Expected statement keyword, but found x", "x"},
      {"10 20 TELL x", "Expected statement keyword, but found 20", "20"},
      {"ASK a\n\"ab\" TELL x", "Expected statement keyword, but found \"ab\"", "\"ab\""},
      {"ASK X", "Expected identifier, but found X", "X"},
      {"CALL 5", "Expected identifier, but found end of program", ""},
      {"COME 10", "Expected FROM, but found 10", "10"},
      {"5 NOTE a\n5 NOTE b", "Duplicate label 5", "5"},
      {"6 NOTE x\n5 NOTE a\n6 NOTE b\n5 ASK 1", "Duplicate label 6", "6 NOTE b\n5 ASK 1"},
      {"TELL 1 + MOD", "Expected operand, but found MOD", "MOD"},
      {"TELL 1\nTELL -1", "Expected operand", "-1"},
      {"TELL (1 + 2))", "Unopened close bracket", ")"},
      {"TELL (1 + 2 TELL 3", "Unterminated bracket", "TELL 3"},
      {"TELL (1 + 2", "Unterminated bracket", ""},
      {"TELL (1 +  \n", "Expected operand, but found end of program", ""},
      {"TELL 1 +\n\n", "Expected operand, but found end of program", ""},
      {"TELL \"a\" \"b\nc", "Unterminated string", "\"b"},
      {"TELL 1 007", "Leading zero not permitted if radix unspecified", "007"},
      {"007 TELL 1", "Leading zero not permitted if radix unspecified", "007"},
  };
  for (const Case& c : cases) {
    SourceMap map;
    std::string message = "<no exception>";
    std::size_t offset = 0;
    try {
      parseProgram(c.source, &map);
    } catch (const ProgramParseException& e) {
      message = e.message();
      offset = e.offset();
    }
    EXPECT_EQ(message, c.message) << c.source;
    const std::size_t expected = c.at.empty() ? c.source.size() : c.source.rfind(c.at);
    EXPECT_EQ(map.errorOffset, expected) << c.source;
    EXPECT_EQ(offset, expected) << c.source;
  }
}

}  // namespace
}  // namespace tarn
