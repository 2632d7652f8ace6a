/*
 * Renders the body of a CALL statement from its expression and variable name.
 */
#include "interp/call_statement.h"

#include "interp/expression.h"
#include "interp/variable.h"

namespace tarn {

std::string CallStatement::bodyText() const {
  return "CALL " + expression().toString() + " " + variable().name();
}

}  // namespace tarn
