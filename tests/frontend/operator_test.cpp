/*
 * Checks how token text becomes an operator, which arithmetic operation it stands for and how
 * operators rank. Recognition depends on position as well as text: the flag given to tryMake says
 * whether an operand is still awaited, and the same token can be an operator in one position and
 * nothing in the other.
 */
#include "frontend/operator.h"

#include <gtest/gtest.h>

#include <optional>

namespace tarn {
namespace {

using Kind = Operator::Kind;

TEST(OperatorTest, RecognisedOnlyWhereItsPositionAllowsIt) {
  struct Case {
    const char* text;
    bool unary;
    std::optional<Kind> kind;  // nothing: not an operator there
  };
  // Matching is exact in case and length, so "mod" and "MOD " with its trailing space are refused.
  const Case cases[] = {
      {"(", true, Kind::bracket},
      {"SGN", true, Kind::sgn},
      {")", false, Kind::bracket},
      {"+", false, Kind::plus},
      {"-", false, Kind::minus},
      {"*", false, Kind::times},
      {"//", false, Kind::floorDivide},
      {"MOD", false, Kind::modulo},
      {"sgn", true, {}},
      {"mod", false, {}},
      {"(", false, {}},
      {")", true, {}},
      {"+", true, {}},
      {"SGN", false, {}},
      {"/", false, {}},
      {"MOD ", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    const std::optional<Operator> made = Operator::tryMake(c.text, c.unary);
    // Both must agree on being empty before either is dereferenced below.
    ASSERT_EQ(made.has_value(), c.kind.has_value()) << c.text;
    if (made) {
      EXPECT_EQ(made->kind(), *c.kind) << c.text;
    }
  }
}

TEST(OperatorTest, BinaryOperatorsCarryTheirOperation) {
  EXPECT_EQ(Operator::tryMake("+", false)->binaryOperation(), BinaryOperation::add);
  EXPECT_EQ(Operator::tryMake("-", false)->binaryOperation(), BinaryOperation::subtract);
  EXPECT_EQ(Operator::tryMake("*", false)->binaryOperation(), BinaryOperation::multiply);
  EXPECT_EQ(Operator::tryMake("//", false)->binaryOperation(), BinaryOperation::floorDivide);
  EXPECT_EQ(Operator::tryMake("MOD", false)->binaryOperation(), BinaryOperation::modulo);
}

// From lowest to highest the levels run: close bracket, then + and -, then * // and MOD, then SGN.
// lowerThan is strict, so operators of one level are not lower than each other, which is tested
// for + against - and MOD against //.
TEST(OperatorTest, PrecedenceLevels) {
  const Operator plus = *Operator::tryMake("+", false);
  const Operator minus = *Operator::tryMake("-", false);
  const Operator times = *Operator::tryMake("*", false);
  const Operator close = *Operator::tryMake(")", false);
  const Operator sgn = *Operator::tryMake("SGN", true);
  EXPECT_TRUE(plus.lowerThan(times));
  EXPECT_FALSE(times.lowerThan(plus));
  EXPECT_FALSE(plus.lowerThan(minus));
  EXPECT_TRUE(close.lowerThan(plus));
  EXPECT_TRUE(times.lowerThan(sgn));
  EXPECT_FALSE(Operator::tryMake("MOD", false)->lowerThan(*Operator::tryMake("//", false)));
}

}  // namespace
}  // namespace tarn
