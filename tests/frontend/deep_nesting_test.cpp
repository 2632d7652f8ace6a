// Sources nested or chained a million deep parse without recursion, and the trees they give
// print, evaluate and are destroyed without overflowing the machine stack.

#include <gtest/gtest.h>

#include <string>

#include "frontend/parse_program.h"
#include "interp/program.h"
#include "interp/tell_statement.h"
#include "interp/variable.h"

namespace tarn {
namespace {

constexpr std::size_t depth = 1'000'000;

std::string repeated(std::string_view piece, std::size_t count) {
  std::string text;
  text.reserve(piece.size() * count);
  for (std::size_t i = 0; i < count; ++i) text += piece;
  return text;
}

const Expression& onlyItem(const Program& program) {
  const auto& tell = static_cast<const TellStatement&>(*program.statements().at(0));
  EXPECT_EQ(tell.items().size(), 1u);
  return *tell.items()[0];
}

TEST(DeepNestingTest, MillionBracketsAroundOneNumber) {
  const auto program = parseProgram("TELL " + repeated("(", depth) + "42" + repeated(")", depth));
  const Expression& item = onlyItem(*program);
  EXPECT_EQ(item.node(), Expression::Node::number);
  EXPECT_EQ(item.toString(), "42");
}

TEST(DeepNestingTest, MillionSgnPrefixes) {
  const auto program = parseProgram("TELL " + repeated("SGN ", depth) + "x");
  const Expression& item = onlyItem(*program);
  // Compared as a whole but not printed: the text is millions of bytes long.
  EXPECT_TRUE(item.toString() == repeated("SGN(", depth) + "x" + repeated(")", depth));
  EXPECT_EQ(item.node(), Expression::Node::sgn);
}

TEST(DeepNestingTest, MillionTermsChainedToTheLeft) {
  const auto program = parseProgram("TELL 1" + repeated(" + 1", depth - 1));
  EXPECT_EQ(onlyItem(*program).evaluate().toString(), "1000000");
}

TEST(DeepNestingTest, MillionTermsNestedToTheRight) {
  // 1 - (1 - (1 - ...)): every operator waits on the stack for the innermost operand.
  const auto program =
      parseProgram("TELL " + repeated("1 - (", depth - 1) + "1" + repeated(")", depth - 1));
  EXPECT_EQ(onlyItem(*program).evaluate().toString(), "0");
}

TEST(DeepNestingTest, MillionStatementsAndItems) {
  const auto program =
      parseProgram(repeated("TELL x ", depth / 2) + "TELL " + repeated("x ", depth / 2));
  ASSERT_EQ(program->statements().size(), depth / 2 + 1);
  EXPECT_EQ(program->variables().size(), 1u);
  const auto& last = static_cast<const TellStatement&>(*program->statements().back());
  EXPECT_EQ(last.items().size(), depth / 2);
}

}  // namespace
}  // namespace tarn
