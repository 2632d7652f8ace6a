#pragma once

#include "interp/expression.h"
#include "interp/node_link.h"

namespace tarn {

// The sign of the operand: the shared constants -1, 0 or 1. The operand is not owned.
class SgnExpression final : public Expression {
 public:
  // Holds nothing that needs destroying (see NodeArena).
  static constexpr bool destroyedWithArena = true;

  // Built in `arena` (see ArithmeticExpression).
  SgnExpression(NodeArena& arena, const Expression& operand)
      : Expression(Node::sgn), operand_(operand, arena) {}

  const Expression& operand() const noexcept { return operand_.get(); }

 private:
  NodeLink<const Expression> operand_;
};

}  // namespace tarn
