/*
 * Parses short programs with parseProgram and compares the result with what the source should
 * mean. Splitting into statements is checked through the text forms from statementTexts and
 * labelTexts, while variables and COME FROMs are compared by address to show that the parts of a
 * program share them. Two tests go past parsing: one compiles the program to look at its reader
 * table, the other runs it on in-memory output to see which jumps are taken.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/parse_program.h"
#include "frontend/program_text.h"
#include "interp/ask_statement.h"
#include "interp/call_statement.h"
#include "interp/come_from_statement.h"
#include "interp/compile.h"
#include "interp/memory_io.h"
#include "interp/program.h"
#include "interp/tell_statement.h"
#include "interp/variable.h"

namespace tarn {
namespace {

using namespace std::string_literals;

struct BoundaryCase {
  std::string source;
  // Text forms rather than slices of the source: a NOTE drops its comment and an operation gains
  // brackets, so TELL 5 -3 is expected as TELL (5 - 3).
  std::vector<std::string> statements;
};

TEST(ParserTest, StatementBoundaries) {
  // The token right after NOTE belongs to its comment whatever it is, so NOTE 10 ASK y leaves the
  // ASK without a label, while NOTE see 10 ASK y labels it 10. After that token a statement
  // keyword ends the comment, or a number directly before one; FROM, SGN and MOD do not, nor does
  // a keyword inside quotes. In a TELL only the last number before a keyword is a label: TELL 1 20
  // 20 TELL 2 splits into TELL 1 20 and 20 TELL 2.
  const BoundaryCase cases[] = {
      {"", {}},
      {" \t\r\n\f", {}},
      {"NOTE", {"NOTE."}},
      {"5 NOTE", {"5 NOTE."}},
      {"NOTE TELL x", {"NOTE."}},
      {"NOTE we TELL x", {"NOTE.", "TELL x"}},
      {"NOTE hello TELL x", {"NOTE.", "TELL x"}},
      {"NOTE see 10 ASK y", {"NOTE.", "10 ASK y"}},
      {"NOTE 10 ASK y", {"NOTE.", "ASK y"}},
      {"NOTE a FROM SGN BLANK NEXT QUOTE MOD 12 x", {"NOTE."}},
      {"NOTE a \"TELL x\nCALL\" TELL y", {"NOTE.", "TELL y"}},
      {"NOTE TELL NOTE ASK x", {"NOTE.", "NOTE."}},
      {"NOTE a 5", {"NOTE."}},
      {"5 NOTE 5 x", {"5 NOTE."}},
      {"TELL x 20 y", {"TELL x 20 y"}},
      {"TELL x 20 TELL y", {"TELL x", "20 TELL y"}},
      {"TELL x 20", {"TELL x 20"}},
      {"TELL 1 20 20 TELL 2", {"TELL 1 20", "20 TELL 2"}},
      {"10TELL x", {"10 TELL x"}},
      {"TELL x y", {"TELL x y"}},
      {"TELL 5 -3", {"TELL (5 - 3)"}},
      {"TELL (1) (2)", {"TELL 1 2"}},
      {"TELL x mod 2", {"TELL x mod 2"}},
      {"TELL BLANK NEXT QUOTE", {"TELL 12 10 34"}},
      {"TELL \"a\"\"b\"", {"TELL 97 98"}},
      {"TELL \"\" 0", {"TELL 0 0"}},
      {"TELL 1 NOTE x", {"TELL 1", "NOTE."}},
      {"COME FROM 10 TELL y", {"COME FROM 10", "TELL y"}},
      {"COME FROM x 10 NOTE", {"COME FROM x", "10 NOTE."}},
      {"ASK x CALL x + 1 y", {"ASK x", "CALL (x + 1) y"}},
      {"CALL (1) x", {"CALL 1 x"}},
      {"05 TELL 07 00", {"5 TELL 7 0"}},
      {"TELL 123456789012345678901234567890", {"TELL 123456789012345678901234567890"}},
      {"4294967296 NOTE", {"4294967296 NOTE."}},
  };
  for (const auto& c : cases) {
    const auto program = parseProgram(c.source);
    EXPECT_EQ(statementTexts(*program), c.statements) << "source: " << c.source;
  }
}

TEST(ParserTest, StatementsFollowSourceOrder) {
  // The a after NOTE is needed: without it the comment would take TELL as its first token and that
  // statement would vanish.
  const auto program = parseProgram("NOTE a TELL 1 ASK x CALL 2 y COME FROM 3 NOTE");
  const auto& statements = program->statements();
  ASSERT_EQ(statements.size(), 6u);
  EXPECT_EQ(statements[0]->kind(), Statement::Kind::note);
  EXPECT_EQ(statements[1]->kind(), Statement::Kind::tell);
  EXPECT_EQ(statements[2]->kind(), Statement::Kind::ask);
  EXPECT_EQ(statements[3]->kind(), Statement::Kind::call);
  EXPECT_EQ(statements[4]->kind(), Statement::Kind::comeFrom);
  EXPECT_EQ(statements[5]->kind(), Statement::Kind::note);
}

TEST(ParserTest, LabelsAreSortedWhileStatementsKeepSourceOrder) {
  const auto program =
      parseProgram("30 NOTE a 10 TELL 1 NOTE b 4294967296 NOTE c 20 ASK x 05 NOTE");
  // Ordered by number, not as text, where 5 would come last.
  EXPECT_EQ(labelTexts(*program), (std::vector<std::string>{"5", "10", "20", "30", "4294967296"}));
  EXPECT_EQ(statementTexts(*program),
            (std::vector<std::string>{"30 NOTE.", "10 TELL 1", "NOTE.", "4294967296 NOTE.",
                                      "20 ASK x", "5 NOTE."}));
}

TEST(ParserTest, OneVariablePerNameInOrderOfFirstUse) {
  // The CALL's expression names its variables before the receiving one.
  const auto program = parseProgram("TELL b CALL c + a b ASK d TELL a b c d");
  const auto& variables = program->variables();
  ASSERT_EQ(variables.size(), 4u);
  EXPECT_EQ(variables[0]->name(), "b");
  EXPECT_EQ(variables[1]->name(), "c");
  EXPECT_EQ(variables[2]->name(), "a");
  EXPECT_EQ(variables[3]->name(), "d");

  const auto& statements = program->statements();
  // These casts are unchecked and rely on the source giving TELL, CALL, ASK and TELL in that
  // order, so a change to the source text must keep the indices in step.
  const auto& firstTell = static_cast<const TellStatement&>(*statements[0]);
  const auto& call = static_cast<const CallStatement&>(*statements[1]);
  const auto& ask = static_cast<const AskStatement&>(*statements[2]);
  const auto& lastTell = static_cast<const TellStatement&>(*statements[3]);
  EXPECT_EQ(firstTell.items()[0], variables[0].get());
  EXPECT_EQ(&call.variable(), variables[0].get());
  EXPECT_EQ(&ask.variable(), variables[3].get());
  ASSERT_EQ(lastTell.items().size(), 4u);
  EXPECT_EQ(lastTell.items()[0], variables[2].get());
  EXPECT_EQ(lastTell.items()[1], variables[0].get());
  EXPECT_EQ(lastTell.items()[2], variables[1].get());
  EXPECT_EQ(lastTell.items()[3], variables[3].get());
}

TEST(ParserTest, ComeFromIsCheckedOnceForEachVariableItNames) {
  const auto program = parseProgram(
      "COME FROM x + x COME FROM y NOTE z CALL 1 z COME FROM SGN (y * (x - x)) COME FROM 7");
  const auto& comeFroms = program->comeFroms();
  ASSERT_EQ(comeFroms.size(), 4u);
  const auto& statements = program->statements();
  EXPECT_EQ(comeFroms[0], statements[0]);
  EXPECT_EQ(comeFroms[1], statements[1]);
  EXPECT_EQ(comeFroms[2], statements[4]);
  EXPECT_EQ(comeFroms[3], statements[5]);
  EXPECT_EQ(comeFroms[2]->labelExpression().toString(), "SGN((y * (x - x)))");

  const auto& variables = program->variables();
  ASSERT_EQ(variables.size(), 3u);
  // The COME FROMs that read each variable, by number in source order.
  const Image image = compile(*program, false);
  // readerStarts holds where each variable's run begins in readers, and a run ends where the next
  // one begins, so the last variable needs one more entry after its own.
  auto readers = [&image](const Variable& variable) {
    return std::vector<std::uint32_t>(
        image.readers.begin() + image.readerStarts[variable.index()],
        image.readers.begin() + image.readerStarts[variable.index() + 1]);
  };
  // x occurs twice in COME FROM 0 and twice in COME FROM 2, yet each is listed once. COME FROM 7
  // names no variable and so is in no list, and z is only set by the CALL, which leaves its list
  // empty.
  EXPECT_EQ(readers(*variables[0]), (std::vector<std::uint32_t>{0, 2}));
  EXPECT_EQ(readers(*variables[1]), (std::vector<std::uint32_t>{1, 2}));
  EXPECT_TRUE(readers(*variables[2]).empty());
}

TEST(ParserTest, ItemsAndStatementsEndWhereTheNextOneBegins) {
  // A number followed by a keyword is the next statement's label, otherwise another item; an
  // expression ends at its last token, and the next item starts right after it.
  const BoundaryCase cases[] = {
      {"TELL x 5 y 5 TELL x 6", {"TELL x 5 y", "5 TELL x 6"}},
      {"TELL (a + 1) * 2 b", {"TELL ((a + 1) * 2) b"}},
      {"TELL 1 2 NOTE 3 4 5 TELL 6", {"TELL 1", "2 NOTE.", "5 TELL 6"}},
  };
  for (const BoundaryCase& c : cases) {
    EXPECT_EQ(statementTexts(*parseProgram(c.source)), c.statements) << "source: " << c.source;
  }
}

// The first label is 2^64 + 7, so cutting it to 64 bits would give 7 and confuse it with the
// second label. Multiplying by k, which the CALL sets to 1, makes that COME FROM depend on a
// variable's value.
TEST(ParserTest, LabelsBeyondAnyMachineIntegerAndSmallOnesFindTheirStatements) {
  // Statements find their label's index through the small-label table when the label fits a
  // machine integer and by search otherwise; both kinds in one program must land on the right
  // COME FROM (a wrong index takes another jump or none).
  const auto program = parseProgram(
      "CALL 1 k\n"
      "18446744073709551623 TELL \"a\" NEXT\n"
      "TELL \"skipped\" NEXT\n"
      "COME FROM 18446744073709551623 * k\n"
      "7 TELL \"b\" NEXT\n"
      "TELL \"skipped\" NEXT\n"
      "COME FROM 7\n"
      "100000000000000000000000 TELL \"c\" NEXT\n"
      "TELL \"skipped\" NEXT\n"
      "COME FROM 100000000000000000000000\n");
  test::MemoryIo io;
  program->run(io);
  // Each jump leads from a labelled TELL past the TELL after it, so a missed jump would print
  // "skipped".
  EXPECT_EQ(io.output, "a\nb\nc\n");
}

}  // namespace
}  // namespace tarn
