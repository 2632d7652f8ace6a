/*
 * Renders a COME FROM as text from its label expression, omitting the statement's own label.
 */
#include "interp/come_from_statement.h"

#include "interp/expression.h"

namespace tarn {

std::string ComeFromStatement::bodyText() const {
  return "COME FROM " + labelExpression_->toString();
}

}  // namespace tarn
