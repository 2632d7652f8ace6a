#pragma once

#include "interp/code.h"
#include "interp/statement.h"

namespace tarn {

class Expression;
class Variable;

// CALL: evaluates the expression and assigns the value to the variable.
class CallStatement final : public Statement {
 public:
  // The expression must outlive the statement.
  CallStatement(Statement* previous, std::optional<Int> label, const Expression& expression,
                Variable& variable);

  const Expression& expression() const noexcept { return *expression_; }
  Variable& variable() const noexcept { return *variable_; }

  void execute(ExecutionContext& context) override;
  std::string bodyText() const override;

 private:
  const Expression* expression_;
  Variable* variable_;
  Code code_;
};

}  // namespace tarn
