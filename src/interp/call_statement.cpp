/*
 * Runs CALL from code built once in the constructor; the expression tree itself is kept for
 * bodyText().
 */
#include "interp/call_statement.h"

#include "interp/exceptions.h"
#include "interp/expression.h"
#include "interp/variable.h"

namespace tarn {

CallStatement::CallStatement(Statement* previous, std::optional<Int> label,
                             const Expression& expression, Variable& variable)
    : Statement(Kind::call, previous, std::move(label)),
      expression_(&expression),
      variable_(&variable),
      code_(expression) {}

void CallStatement::execute(ExecutionContext&) {
  std::int64_t small;
  // A false return means no small result was produced, so the general Int evaluation below
  // decides.
  if (code_.evaluateSmall(small)) [[likely]] {
    variable_->assignSmall(small);
    return;
  }
  Int value;
  // Evaluation stops at a variable without a value; throwing here leaves the receiving variable
  // unassigned.
  if (const Variable* missing = code_.evaluate(value)) [[unlikely]] {
    throw UninitialisedVariableException(missing->name());
  }
  variable_->assign(std::move(value));
}

std::string CallStatement::bodyText() const {
  return "CALL " + expression_->toString() + " " + variable_->name();
}

}  // namespace tarn
