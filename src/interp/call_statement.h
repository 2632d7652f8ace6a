#pragma once

#include "interp/node_link.h"
#include "interp/statement.h"

namespace tarn {

class Expression;
class Variable;

// CALL: evaluates the expression and assigns the value to the variable.
class CallStatement final : public Statement {
 public:
  // The expression must outlive the statement. Built in `arena` (see ArithmeticExpression).
  CallStatement(NodeArena& arena, bool labelled, const Expression& expression, Variable& variable)
      : Statement(Kind::call, labelled),
        expression_(expression, arena),
        variable_(variable, arena) {}

  const Expression& expression() const noexcept { return expression_.get(); }
  Variable& variable() const noexcept { return variable_.get(); }

  std::string bodyText() const;

 private:
  NodeLink<const Expression> expression_;
  NodeLink<Variable> variable_;
};

}  // namespace tarn
