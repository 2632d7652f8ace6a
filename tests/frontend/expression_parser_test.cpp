/*
 * Checks the trees that expressions parse into, by printing them, comparing node addresses and
 * evaluating them. Each test wraps its expressions in TELL, whose items sit side by side without
 * separators, so one statement can carry many expressions. The printed form brackets each
 * arithmetic operation, which makes grouping visible without walking the tree. Address comparisons
 * show where the parser reuses a node, and evaluation confirms that the grouping gives the right
 * values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/parse_program.h"
#include "interp/arithmetic_expression.h"
#include "interp/number_expression.h"
#include "interp/program.h"
#include "interp/tell_statement.h"
#include "interp/variable.h"

namespace tarn {
namespace {

// The single item of "TELL <expression>".
const Expression& onlyItem(const Program& program) {
  // The cast is unchecked, so the first statement must be a TELL. The returned reference points
  // into `program`, which has to outlive it.
  const auto& tell = static_cast<const TellStatement&>(*program.statements().at(0));
  EXPECT_EQ(tell.items().size(), 1u);
  return *tell.items()[0];
}

// `text` is what toString gives for the parsed `expression`, with the grouping spelt out in
// brackets.
struct GroupingCase {
  std::string expression;
  std::string text;
};

TEST(ExpressionParserTest, PrecedenceAndGrouping) {
  // SGN binds tighter than the binary operators; *, // and MOD share a level above + and -, and
  // equal levels group to the left. A string is a number whose first character is the lowest byte:
  // "AB" is 65 + 66 * 256 = 16961.
  const GroupingCase cases[] = {
      {"1 + 2 * 3", "(1 + (2 * 3))"},
      {"(1 + 2) * 3", "((1 + 2) * 3)"},
      {"8 - 3 - 2", "((8 - 3) - 2)"},
      {"8 - (3 - 2)", "(8 - (3 - 2))"},
      {"7 // 2 * 2", "((7 // 2) * 2)"},
      {"2 * 3 MOD 4", "((2 * 3) MOD 4)"},
      {"1 - 2 + 3", "((1 - 2) + 3)"},
      {"1 + 2 * 3 - 4 // 5", "((1 + (2 * 3)) - (4 // 5))"},
      {"a * b + c * d MOD e", "((a * b) + ((c * d) MOD e))"},
      {"SGN (a - 3) * 2", "(SGN((a - 3)) * 2)"},
      {"SGN x + 1", "(SGN(x) + 1)"},
      {"a + SGN b * c", "(a + (SGN(b) * c))"},
      {"SGN (x + 1)", "SGN((x + 1))"},
      {"SGN SGN x", "SGN(SGN(x))"},
      {"SGN SGN (1) - SGN 2", "(SGN(SGN(1)) - SGN(2))"},
      {"((1 + 2) * (3 - (4)))", "((1 + 2) * (3 - 4))"},
      {"5 -3", "(5 - 3)"},
      {"x//y", "(x // y)"},
      {"BLANK + NEXT * QUOTE", "(12 + (10 * 34))"},
      {"\"AB\"", "16961"},
      {"\"\"", "0"},
      {"00", "0"},
      {"07", "7"},
      {"999999999", "999999999"},
      {"1000000000", "1000000000"},
      {"18446744073709551616", "18446744073709551616"},
  };
  for (const auto& c : cases) {
    const auto program = parseProgram("TELL " + c.expression);
    EXPECT_EQ(onlyItem(*program).toString(), c.text) << c.expression;
  }
}

TEST(ExpressionParserTest, BracketsAddNoNode) {
  const auto program = parseProgram("TELL ((x))");
  ASSERT_EQ(program->variables().size(), 1u);
  // Comparing addresses shows that the item is the program's own variable object, not a wrapper or
  // a copy.
  EXPECT_EQ(&onlyItem(*program), program->variables()[0].get());
}

TEST(ExpressionParserTest, ConstantsAndStringsAreNumbers) {
  const auto program = parseProgram("TELL BLANK NEXT QUOTE \"Hi\" 42");
  const auto& tell = static_cast<const TellStatement&>(*program->statements().at(0));
  const char* expected[] = {"12", "10", "34", "26952", "42"};
  ASSERT_EQ(tell.items().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    // The node kind is asserted first because the static_cast below does not check it.
    ASSERT_EQ(tell.items()[i]->node(), Expression::Node::number) << i;
    EXPECT_EQ(static_cast<const NumberExpression&>(*tell.items()[i]).value().toString(),
              expected[i]);
  }
}

TEST(ExpressionParserTest, ConstantsOfOneValueShareANode) {
  // However it is spelt, a value of 64 bits written again shortly after shares the node;
  // other values and values beyond 64 bits have their own.
  const auto program = parseProgram(
      "TELL 9223372036854775807 9223372036854775807 NEXT 10 11 65 \"A\"\n"
      "TELL 18446744073709551616 18446744073709551616 10 + 10");
  // In the first statement NEXT and 10 are items 2 and 3, and 65 and "A" are items 5 and 6. The
  // numbers in the second are 2^64, one past the 64-bit range.
  const auto& first = static_cast<const TellStatement&>(*program->statements().at(0)).items();
  const auto& second = static_cast<const TellStatement&>(*program->statements().at(1)).items();
  ASSERT_EQ(first.size(), 7u);
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(first[0], first[1]);
  EXPECT_EQ(first[2], first[3]);
  EXPECT_NE(first[3], first[4]);
  EXPECT_EQ(first[5], first[6]);
  EXPECT_NE(second[0], second[1]);
  EXPECT_EQ(second[0]->toString(), "18446744073709551616");
  const auto& sum = static_cast<const ArithmeticExpression&>(*second[2]);
  EXPECT_EQ(&sum.left(), &sum.right());
  EXPECT_EQ(sum.evaluate().toString(), "20");
}

TEST(ExpressionParserTest, ManyConstantsKeepTheirValues) {
  // More distinct constants than the pool keeps, each written twice, far apart and close by.
  std::string source = "TELL";
  std::vector<std::int64_t> expected;
  // The first pass gives multiples of 7919 and the second counts down from 20000 to 1. The
  // neighbouring copies test quick reuse; 7919 itself, at i = 1 and again at i = 12081 of the
  // second pass, tests a return after many other values.
  for (const std::int64_t step : {1, -1}) {
    for (std::int64_t i = 0; i < 20000; ++i) {
      const std::int64_t value = step > 0 ? i * 7919 : 20000 - i;
      source += " " + std::to_string(value) + " " + std::to_string(value);
      expected.insert(expected.end(), {value, value});
    }
  }
  source += " NEXT";
  expected.push_back(10);
  const auto program = parseProgram(source);
  const auto& items = static_cast<const TellStatement&>(*program->statements().at(0)).items();
  ASSERT_EQ(items.size(), expected.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    ASSERT_EQ(static_cast<const NumberExpression&>(*items[i]).value().toLong(), expected[i]) << i;
  }
}

TEST(ExpressionParserTest, EvaluatesAsParsed) {
  // Grouping seen through values as well as text: left grouping and floor division.
  const auto program = parseProgram("TELL 100 - 10 - 1 (0 - 7) // 2 (0 - 7) MOD 2 2 * 3 MOD 4");
  // Grouping to the right would make the first item 100 - (10 - 1) = 91 instead of 89. Floor
  // division takes -7 // 2 down to -4, leaving the remainder -7 - 2 * -4 = 1. The last item is 6
  // MOD 4 = 2, not 2 * 3 = 6.
  const auto& items = static_cast<const TellStatement&>(*program->statements().at(0)).items();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0]->evaluate().toString(), "89");
  EXPECT_EQ(items[1]->evaluate().toString(), "-4");
  EXPECT_EQ(items[2]->evaluate().toString(), "1");
  EXPECT_EQ(items[3]->evaluate().toString(), "2");
}

}  // namespace
}  // namespace tarn
