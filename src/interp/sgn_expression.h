#pragma once

#include "interp/expression.h"

namespace tarn {

// The sign of the operand: the shared constants -1, 0 or 1. The operand is not owned.
class SgnExpression final : public Expression {
 public:
  // Holds nothing that needs destroying (see NodeArena).
  static constexpr bool destroyedWithArena = true;

  explicit SgnExpression(const Expression& operand) noexcept
      : Expression(Node::sgn), operand_(&operand) {}

  const Expression& operand() const noexcept { return *operand_; }

 private:
  const Expression* operand_;
};

}  // namespace tarn
