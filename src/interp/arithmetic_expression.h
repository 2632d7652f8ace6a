#pragma once

#include "interp/binary_operation.h"
#include "interp/expression.h"

namespace tarn {

// A binary operation. + - * evaluate the right operand first, // and MOD the left one first;
// // and MOD round the quotient toward minus infinity. The operands are not owned (see Program).
class ArithmeticExpression final : public Expression {
 public:
  // Holds nothing that needs destroying (see NodeArena).
  static constexpr bool destroyedWithArena = true;

  ArithmeticExpression(const Expression& left, BinaryOperation operation,
                       const Expression& right) noexcept
      : Expression(Node::arithmetic), operation_(operation), left_(&left), right_(&right) {}

  const Expression& left() const noexcept { return *left_; }
  BinaryOperation operation() const noexcept { return operation_; }
  const Expression& right() const noexcept { return *right_; }

 private:
  // The operation first, beside the node kind, so that the node is three words.
  BinaryOperation operation_;
  const Expression* left_;
  const Expression* right_;
};

}  // namespace tarn
