/*
 * Checks what single statements write, read and look like as text, and how a program stores them.
 * The TELL and ASK tests build a program, run it against a MemoryIo, and compare the bytes
 * written, the values left in the run, or the number of reads and writes. The remaining tests work
 * mostly on the built program: the order and labels of its statements, the links between its
 * nodes, and its sorted list of labels. Text and numbers share one form throughout, with the first
 * character in the lowest byte.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "interp/exceptions.h"
#include "interp/execution_context.h"
#include "interp/run.h"
#include "memory_io.h"
#include "program_builder.h"

namespace tarn::test {
namespace {

// What one TELL of the value writes (BLANK shows as a form feed).
std::string toldBytes(ProgramBuilder& b, const Expression& value) {
  MemoryIo io;
  b.tell({}, {&value});
  b.finish().run(io);
  return io.output;
}

TEST(Tell, WritesTwosComplementBytesWithoutTrailingZeros) {
  struct Case {
    const char* name;
    std::int32_t base;  // value = base * 2^(32 * shifts) - subtract
    int shifts;
    std::int32_t subtract;
    std::string bytes;
  };
  using namespace std::string_literals;
  // Bytes come lowest first: minus 256 is FFFFFF00 in 32 bits, so 00 FF FF FF. Zeros below a
  // nonzero byte stay, as in 2^32, which is four zero bytes and then 1. Expected strings with a
  // zero byte inside need the s suffix, or they would end at that byte.
  for (const Case& c : {
           Case{"zero", 0, 0, 0, ""},
           Case{"H", 72, 0, 0, "H"},
           Case{"Hi", 72 + 105 * 256, 0, 0, "Hi"},
           Case{"minus one", 0, 0, 1, "\xFF\xFF\xFF\xFF"},
           Case{"minus 256", 0, 0, 256, "\x00\xFF\xFF\xFF"s},
           Case{"2^32", 1, 1, 0, "\x00\x00\x00\x00\x01"s},
           Case{"minus 2^32", -1, 1, 0, ""},
           Case{"minus 2^64", -1, 2, 0, ""},
           Case{"minus 2^32 - 1", -1, 1, 1, "\xFF\xFF\xFF\xFF\xFE\xFF\xFF\xFF"},
           Case{"2^64 - 1", 1, 2, 1, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"},
       }) {
    ProgramBuilder b;
    const Expression* value = &b.num(c.base);
    // 2^32 does not fit the 32-bit base, so each shift multiplies by 65536 twice; base 1 with two
    // shifts gives 2^64.
    for (int i = 0; i < c.shifts; ++i) {
      value = &b.op(b.op(*value, "*", b.num(65536)), "*", b.num(65536));
    }
    value = &b.op(*value, "-", b.num(c.subtract));
    EXPECT_EQ(toldBytes(b, *value), c.bytes) << c.name;
  }
}

TEST(Tell, TextItemsAndFormFeeds) {
  using namespace std::string_literals;
  struct Case {
    std::string literal;
    std::string written;
    int blanks;
  };
  // Zeros at the end of a literal are dropped, but one before a form feed is kept. The long
  // literal is split after each \x0C that precedes b or c, because those are hex digits and would
  // be taken into the escape.
  for (const Case& c : {Case{"Hello", "Hello", 0}, Case{"ab\0\0"s, "ab", 0},
                        Case{"\x0C", "\x0C", 1}, Case{"H\x0C", "H\x0C", 1},
                        Case{"a\x0C\x0C"
                             "b\x0C"
                             "cd",
                             "a\x0C\x0C"
                             "b\x0C"
                             "cd",
                             3},
                        Case{"\0\x0C"s, "\0\x0C"s, 1}}) {
    ProgramBuilder b;
    MemoryIo io;
    b.tell({}, {&b.text(c.literal)});
    b.finish().run(io);
    EXPECT_EQ(io.output, c.written);
    EXPECT_EQ(io.blanks, c.blanks);
  }
  // 72 + 12 * 256 is "H" then BLANK; NEXT and QUOTE are plain bytes.
  ProgramBuilder b;
  EXPECT_EQ(toldBytes(b, b.num(3144)), "H\x0C");
  ProgramBuilder items;
  MemoryIo io;
  // 0 writes nothing and 12 becomes the form feed, which leaves 72, 10 and 34 as the three items
  // behind the expected three writes.
  items.tell({}, {&items.num(0), &items.num(72), &items.num(12), &items.num(10), &items.num(34)});
  items.finish().run(io);
  EXPECT_EQ(io.output, "H\x0C\n\"");
  EXPECT_EQ(io.writes, 3);  // one write per piece, not per byte; nothing for 0
}

TEST(Tell, ItemsBeforeAFailingItemAreWritten) {
  ProgramBuilder b;
  MemoryIo io;
  // Items are evaluated and written one at a time: 65 is out before x fails, and 66 is never
  // reached.
  b.tell({}, {&b.num(65), &b.var("x"), &b.num(66)});
  try {
    b.finish().run(io);
    ADD_FAILURE() << "ran without x";
  } catch (const UninitialisedVariableException& failure) {
    EXPECT_EQ(failure.message(), "Variable x not initialised");
  }
  EXPECT_EQ(io.output, "A");
}

TEST(Ask, LineEndingsAcrossBlockBoundaries) {
  using namespace std::string_literals;
  // Each input is read by five ASKs; every chunk size puts CR LF across a boundary somewhere.
  struct Case {
    std::string input;
    std::vector<std::string> lines;
  };
  // CR, LF, CR LF and the byte FF each end a line, while a zero byte is part of it. Once the input
  // is used up, further reads give empty lines, which is why each case lists five.
  for (const Case& c : {
           Case{"Hi\nthere\n", {"Hi", "there", "", "", ""}},
           Case{"A\r\nB", {"A", "B", "", "", ""}},
           Case{"A\r\rB\n\r\n", {"A", "", "B", "", ""}},
           Case{"x\xFFy\n\nz", {"x", "y", "", "z", ""}},
           Case{"\r\n\r\n\n", {"", "", "", "", ""}},
           Case{"a\0b\r"s, {"a\0b"s, "", "", "", ""}},
           Case{"", {"", "", "", "", ""}},
       }) {
    for (std::size_t chunk : {1u, 2u, 3u, 1000u}) {
      MemoryIo io(c.input, chunk);
      LineReader reader(io, chunk == 1000 ? 4 : 64);  // small blocks split lines too
      // One string serves all reads, so readLine has to replace the old content; an expected empty
      // line after "there" would show leftovers.
      std::string line;
      for (const std::string& expected : c.lines) {
        reader.readLine(line);
        EXPECT_EQ(line, expected) << "chunk " << chunk;
      }
    }
  }
}

TEST(Ask, StoresTheLineAsANumberAndZeroAtTheEnd) {
  ProgramBuilder b;
  MemoryIo io("Hi\r\n\nB");
  // Four ASKs meet three lines: "Hi", an empty one and "B", which has no line end. Both the empty
  // line and the end of input store 0, so b and d cannot be told apart.
  for (const char* name : {"a", "b", "c", "d"}) b.ask({}, name);
  b.tell({}, {&b.var("a"), &b.var("c")});
  Program& program = b.finish();
  program.run(io);
  // The values belong to the run, not to the variables, so they are read through lastRun() after
  // run has returned.
  const tarn::Run& run = *program.lastRun();
  EXPECT_EQ(run.value(b.var("a")), Int(72 + 105 * 256));
  EXPECT_EQ(run.value(b.var("b")), Int(0));
  EXPECT_EQ(run.value(b.var("c")), Int(66));
  EXPECT_EQ(run.value(b.var("d")), Int(0));
  EXPECT_EQ(io.output, "HiB");
  EXPECT_EQ(io.reads, 2);  // once the input has ended it is not asked again
}

TEST(Statement, TextForms) {
  ProgramBuilder b;
  Variable& x = b.var("x");
  // Operations print in parentheses, plain names and numbers do not, and a label goes in front
  // only when there is one.
  EXPECT_EQ(b.tell(10, {&x, &b.num(5)}).toString(), "10 TELL x 5");
  EXPECT_EQ(b.call({}, b.op(b.num(1), "+", x), "y").toString(), "CALL (1 + x) y");
  EXPECT_EQ(b.note({}).toString(), "NOTE.");
  EXPECT_EQ(b.note(7).toString(), "7 NOTE.");
  EXPECT_EQ(b.ask({}, "x").toString(), "ASK x");
  EXPECT_EQ(b.comeFrom(20, b.op(x, "MOD", b.num(3))).toString(), "20 COME FROM (x MOD 3)");
  EXPECT_EQ(b.comeFrom({}, b.sgn(x)).bodyText(), "COME FROM SGN(x)");
}

TEST(Statement, StatementsFollowInTheOrderAddedWithTheirLabels) {
  ProgramBuilder b;
  Statement& first = b.note({});
  Statement& second = b.tell(5, {&b.num(1)});
  Statement& third = b.comeFrom({}, b.num(5));
  const std::vector<Statement*> expected{&first, &second, &third};
  const StatementList& statements = b.program().statements();
  EXPECT_EQ(std::vector<Statement*>(statements.begin(), statements.end()), expected);
  ASSERT_TRUE(second.label());
  EXPECT_TRUE(second.label()->equals(Int(5)));
  EXPECT_FALSE(first.label());
  EXPECT_EQ(b.program().statements().size(), 3u);
  EXPECT_EQ(b.program().comeFroms().front(), &third);
}

TEST(NodeLinks, ReachTargetsFarFromTheArena) {
  // A variable on the stack lies terabytes away from the heap that holds the program's nodes,
  // beyond what a link's distance can hold, so links to it go through cells beside the nodes.
  // It stands for the program's one variable, whose register it shares.
  Program program;
  Variable far(program.addVariable("far").name(), 0);
  const auto& fortyOne = program.make<NumberExpression>(Int(41));
  const auto& one = program.make<NumberExpression>(Int(1));
  const auto& sum = program.make<ArithmeticExpression>(far, BinaryOperation::add, one);
  const auto& sign = program.make<SgnExpression>(far);
  // The subtraction is unsigned and may wrap. Taking the smaller of distance and 0 - distance
  // gives the gap whichever address is higher, and it must exceed 2^33 bytes for the test to mean
  // anything.
  const auto distance =
      reinterpret_cast<std::uintptr_t>(&far) - reinterpret_cast<std::uintptr_t>(&sum);
  ASSERT_GT(std::min(distance, 0 - distance), std::uintptr_t{1} << 33) << "not far enough to test";
  program.addStatement<CallStatement>(std::nullopt, fortyOne, far);
  // far is 41 from the CALL before, so this stores 42, which TELL writes as "*"; SGN(42) is 1, the
  // second byte.
  const auto& call = program.addStatement<CallStatement>(Int(5), sum, far);
  program.addStatement<TellStatement>(std::nullopt, std::vector<const Expression*>{&far, &sign});
  // Comparing addresses shows that a link leads to far itself, not to a cell or a copy.
  EXPECT_EQ(&sum.left(), &far);
  EXPECT_EQ(&sum.right(), &one);
  EXPECT_EQ(&sign.operand(), &far);
  EXPECT_EQ(&call.variable(), &far);
  EXPECT_EQ(&call.expression(), &sum);
  EXPECT_EQ(call.toString(), "5 CALL (far + 1) far");
  MemoryIo io;
  program.run(io);
  EXPECT_EQ(io.output, "*\x01");
}

TEST(Statement, ListedInOrderAcrossTheArenasChunks) {
  // Enough statements, with expressions between them, to fill many of the arena's chunks.
  ProgramBuilder b;
  std::vector<Statement*> expected;
  for (std::int32_t i = 0; i < 4000; ++i) {
    // Labels fall on every third statement and NOTEs on every fourth, so both kinds occur with and
    // without a label. Index 3 is a CALL with label 3.
    const Label label = i % 3 == 0 ? Label(i) : std::nullopt;
    if (i % 4 == 0) {
      expected.push_back(&b.note(label));
    } else {
      expected.push_back(&b.call(label, b.op(b.var("x"), "+", b.num(i)), "x"));
    }
  }
  const StatementList& statements = b.program().statements();
  ASSERT_EQ(statements.size(), expected.size());
  EXPECT_EQ(std::vector<Statement*>(statements.begin(), statements.end()), expected);
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(statements[i], expected[i]) << i;
  EXPECT_EQ(statements.at(3999), expected.back());
  EXPECT_EQ(statements.back(), expected.back());
  // The last index is 3999, so 4000 is the first that at() must refuse.
  EXPECT_THROW(statements.at(4000), std::out_of_range);
  EXPECT_EQ(expected[3]->toString(), "3 CALL (x + 3) x");
}

TEST(Statement, KeepTheirLabelsWhenTheProgramSortsThem) {
  ProgramBuilder b;
  const std::vector<std::int32_t> labels{30, 10, 20, 5, 40, 35, 1};
  std::vector<Statement*> statements;
  for (const std::int32_t label : labels) {
    statements.push_back(&b.note(label));
    // Labelled notes land on even positions and unlabelled ones on odd, which the checks use as 2
    // * i and 2 * i + 1.
    statements.push_back(&b.note({}));
  }
  // 2^70 is wider than 64 bits, so sorting has to compare whole big integers.
  statements.push_back(&b.labelledNote(Int(1) << 70));
  b.finish();
  for (std::size_t i = 0; i < labels.size(); ++i) {
    ASSERT_TRUE(statements[2 * i]->label());
    EXPECT_EQ(statements[2 * i]->label()->toString(), std::to_string(labels[i]));
    EXPECT_FALSE(statements[2 * i + 1]->label());
  }
  EXPECT_EQ(statements.back()->toString(), "1180591620717411303424 NOTE.");
  std::vector<std::string> sorted;
  for (const Int& label : b.program().labels()) sorted.push_back(label.toString());
  // The order is by value: as text, "10" would come before "5".
  EXPECT_EQ(sorted, (std::vector<std::string>{"1", "5", "10", "20", "30", "35", "40",
                                              "1180591620717411303424"}));
}

}  // namespace
}  // namespace tarn::test
