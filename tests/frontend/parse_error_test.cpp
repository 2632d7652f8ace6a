/*
 * Pins the exact message for sources that must not parse, and which error is reported when a
 * source holds several. Tables pair a source with its message, and failureOf turns the outcome of
 * a parse into a string, so a missing exception shows up as an ordinary mismatch. Apart from an
 * unterminated string, which is found before anything else, the error met first in source order is
 * the one expected.
 */
#include <gtest/gtest.h>

#include <string>

#include "bigint/exception.h"
#include "frontend/parse_program.h"
#include "interp/program.h"

namespace tarn {
namespace {

using namespace std::string_literals;

// Both fields are std::string so that they can hold NUL bytes. Entries containing one need the s
// suffix, since conversion from a plain literal would stop at the NUL.
struct ErrorCase {
  std::string source;
  std::string message;
};

// The message of the exception that parsing `source` throws, or a note that none was thrown.
template <class E>
std::string failureOf(const std::string& source) {
  // An exception of a type other than E is not caught here and fails the calling test instead of
  // being reported as a message.
  try {
    const auto program = parseProgram(source);
  } catch (const E& e) {
    return e.message();
  }
  return "<no exception>";
}

TEST(ParseErrorTest, SyntaxErrors) {
  // What is expected depends on the position reached. In "10 20 TELL x" the 10 is taken as a
  // label, so a keyword must follow and 20 is the culprit. A close bracket where an operand is due
  // gives "Expected operand", but after a complete operand it is "Unopened close bracket". An open
  // bracket at the very end counts as unterminated, whereas "TELL ( 1 +" still lacks an operand.
  // Labels compare by value, so 05 repeats 5, and a repeat is reported before the rest of its
  // statement is parsed: "4 NOTE a 4 TELL 1 007" never gets to 007.
  const ErrorCase cases[] = {
      // Statements.
      {"x", "Expected statement keyword, but found x"},
      {"TELLS x", "Expected statement keyword, but found TELLS"},
      {"FROM", "Expected statement keyword, but found FROM"},
      {"\"ab\" TELL x", "Expected statement keyword, but found \"ab\""},
      {"10 20 TELL x", "Expected statement keyword, but found 20"},
      {"ASK x y", "Expected statement keyword, but found y"},
      {"COME FROM x y", "Expected statement keyword, but found y"},
      {"ASK X", "Expected identifier, but found X"},
      {"ASK 10 TELL x", "Expected identifier, but found 10"},
      {"ASK \"a\nb\"", "Expected identifier, but found \"a\nb\""},
      {"CALL 5 X", "Expected identifier, but found X"},
      {"CALL 5 6 x", "Expected identifier, but found 6"},
      {"CALL 1 + 2 TELL", "Expected identifier, but found TELL"},
      {"COME from 10", "Expected FROM, but found from"},
      {"COME 10", "Expected FROM, but found 10"},
      {"COME FROMS 10", "Expected FROM, but found FROMS"},
      {"5 NOTE a 5 NOTE b", "Duplicate label 5"},
      {"05 NOTE a 5 NOTE b", "Duplicate label 5"},
      {"5 NOTE a 6 NOTE b 6 NOTE c 5 NOTE", "Duplicate label 6"},
      {"5 NOTE a 5 TELL", "Duplicate label 5"},
      {"4294967296 NOTE a 4294967296 NOTE", "Duplicate label 4294967296"},
      // The first repeat in source order, whatever the order of values, and before any later
      // failure; a failure before the repeat comes first.
      {"9 NOTE a 3 NOTE b 3 NOTE c 9 NOTE", "Duplicate label 3"},
      {"9 NOTE a 3 NOTE b 9 NOTE c 3 NOTE", "Duplicate label 9"},
      {"7 NOTE a 5 NOTE b 7 NOTE c 6 ASK 1", "Duplicate label 7"},
      {"4 NOTE a 4 CALL x", "Duplicate label 4"},
      {"4 NOTE a 4 TELL 1 007", "Duplicate label 4"},
      // Labels past 32 and 64 bits among small ones, out of order, found by value.
      {"4294967296 NOTE a 3 NOTE b 18446744073709551616 NOTE c 2 NOTE d 18446744073709551616 "
       "NOTE e 4294967296 NOTE",
       "Duplicate label 18446744073709551616"},
      {"1 NOTE a 2 NOTE b 3 NOTE c 20 NOTE d 10 NOTE e 11 NOTE f 2 NOTE", "Duplicate label 2"},
      {"8 NOTE 1 ASK 2 8 NOTE", "Expected identifier, but found 2"},
      // Expressions.
      {"TELL MOD", "Expected operand, but found MOD"},
      {"TELL FROM", "Expected operand, but found FROM"},
      {"TELL TELL", "Expected operand, but found TELL"},
      {"TELL Sgn x", "Expected operand, but found S"},
      {"CALL 1 + NEXTS x", "Expected operand, but found NEXTS"},
      {"TELL )", "Expected operand"},
      {"TELL - 3", "Expected operand"},
      {"TELL 1 + - 3", "Expected operand"},
      {"TELL 1 * * 2", "Expected operand"},
      {"TELL /", "Expected operand"},
      {"TELL 1 / 2", "Expected operand"},
      {"TELL (1) )", "Unopened close bracket"},
      {"TELL 1 )", "Unopened close bracket"},
      {"TELL (1)) + 2", "Unopened close bracket"},
      {"TELL ( 1 TELL x", "Unterminated bracket"},
      {"TELL ( 1 2", "Unterminated bracket"},
      {"TELL ((1) + 2", "Unterminated bracket"},
      {"COME FROM (x NOTE", "Unterminated bracket"},
      // The end of the program where a token is still required.
      {"10", "Expected statement keyword, but found end of program"},
      {"ASK x 10", "Expected statement keyword, but found end of program"},
      {"ASK", "Expected identifier, but found end of program"},
      {"CALL 5", "Expected identifier, but found end of program"},
      {"CALL (5 + x)", "Expected identifier, but found end of program"},
      {"COME", "Expected FROM, but found end of program"},
      {"TELL", "Expected operand, but found end of program"},
      {"CALL", "Expected operand, but found end of program"},
      {"COME FROM", "Expected operand, but found end of program"},
      {"TELL 1 +", "Expected operand, but found end of program"},
      {"TELL SGN", "Expected operand, but found end of program"},
      {"TELL ( 1 +", "Expected operand, but found end of program"},
      {"TELL 1 + ( SGN", "Expected operand, but found end of program"},
      {"TELL (", "Unterminated bracket"},
      {"TELL 1 * (", "Unterminated bracket"},
      {"TELL SGN (", "Unterminated bracket"},
      {"TELL ( 1", "Unterminated bracket"},
      // The tokenizer's one error comes before every other.
      {"TELL ) \"abc", "Unterminated string"},
      {"x \"", "Unterminated string"},
      // Tokens are shown whole, control bytes included.
      {"ASK \0"s, "Expected identifier, but found \0"s},
      {"\x01 TELL x", "Expected statement keyword, but found \x01"},
      {"ASK \xff", "Expected identifier, but found \xff"},
      {"COME \"\0\""s, "Expected FROM, but found \"\0\""s},
      {"TELL \x80", "Expected operand"},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the source is
  // printed to identify the row.
  for (const auto& c : cases) {
    EXPECT_EQ(failureOf<ProgramParseException>(c.source), c.message) << "source: " << c.source;
  }
}

TEST(ParseErrorTest, NumberConversionFailuresKeepTheirMessage) {
  // The conversion failure has to arrive as a ProgramParseException, both for a label and for an
  // operand. A leading zero is not refused in every case: SyntaxErrors has 05 accepted as label 5,
  // while 007 is rejected here. In the last row 007 would equal the existing label 7, yet no
  // duplicate is reported.
  const ErrorCase cases[] = {
      {"007 NOTE", "Leading zero not permitted if radix unspecified"},
      {"TELL 1 + 007", "Leading zero not permitted if radix unspecified"},
      {"TELL 0000000000000000000001", "Leading zero not permitted if radix unspecified"},
      // Converted before the duplicate test.
      {"7 NOTE a 007 NOTE", "Leading zero not permitted if radix unspecified"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failureOf<ProgramParseException>(c.source), c.message) << "source: " << c.source;
  }
}

TEST(ParseErrorTest, FirstErrorWins) {
  // An error in one statement ends the parse before a later one is reached.
  EXPECT_EQ(failureOf<ProgramParseException>("TELL ) TELL (x"), "Expected operand");
  // The repeated label 5 would be an error by itself, but parsing stops at X, so labels are not
  // checked in a pass ahead of the statements.
  EXPECT_EQ(failureOf<ProgramParseException>("ASK X 5 NOTE 5 NOTE"),
            "Expected identifier, but found X");
}

}  // namespace
}  // namespace tarn
