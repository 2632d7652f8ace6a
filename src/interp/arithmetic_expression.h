#pragma once

#include "interp/expression.h"
#include "interp/operator.h"

namespace tarn {

// A binary operation. + - * evaluate the right operand first, // and MOD the left one first;
// // and MOD round the quotient toward minus infinity. The operands are not owned (see Program).
class ArithmeticExpression final : public Expression {
 public:
  // `op` is one of the binary kinds (plus, minus, times, floorDivide, modulo).
  ArithmeticExpression(const Expression& left, Operator op, const Expression& right) noexcept
      : Expression(Node::arithmetic), left_(&left), operator_(op), right_(&right) {}

  const Expression& left() const noexcept { return *left_; }
  const Operator& op() const noexcept { return operator_; }
  const Expression& right() const noexcept { return *right_; }

 private:
  const Expression* left_;
  Operator operator_;
  const Expression* right_;
};

}  // namespace tarn
