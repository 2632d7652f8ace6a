#pragma once

#include "interp/binary_operation.h"
#include "interp/expression.h"
#include "interp/node_link.h"

namespace tarn {

// A binary operation. + - * evaluate the right operand first, // and MOD the left one first;
// // and MOD round the quotient toward minus infinity. The operands are not owned (see Program).
class ArithmeticExpression final : public Expression {
 public:
  // Holds nothing that needs destroying (see NodeArena).
  static constexpr bool destroyedWithArena = true;

  // Built in `arena` (the program's, see Program::make), which holds any pointer cell a link
  // needs.
  ArithmeticExpression(NodeArena& arena, const Expression& left, BinaryOperation operation,
                       const Expression& right)
      : Expression(Node::arithmetic),
        operation_(operation),
        left_(left, arena),
        right_(right, arena) {}

  const Expression& left() const noexcept { return left_.get(); }
  BinaryOperation operation() const noexcept { return operation_; }
  const Expression& right() const noexcept { return right_.get(); }

 private:
  // The operation first, beside the node kind, so that the node is 12 bytes.
  BinaryOperation operation_;
  NodeLink<const Expression> left_;
  NodeLink<const Expression> right_;
};

}  // namespace tarn
