#pragma once

#include "interp/statement.h"

namespace tarn {

class Expression;
class Variable;

// CALL: evaluates the expression and assigns the value to the variable.
class CallStatement final : public Statement {
 public:
  // The expression must outlive the statement.
  CallStatement(bool labelled, const Expression& expression, Variable& variable) noexcept
      : Statement(Kind::call, labelled), expression_(&expression), variable_(&variable) {}

  const Expression& expression() const noexcept { return *expression_; }
  Variable& variable() const noexcept { return *variable_; }

  std::string bodyText() const;

 private:
  const Expression* expression_;
  Variable* variable_;
};

}  // namespace tarn
