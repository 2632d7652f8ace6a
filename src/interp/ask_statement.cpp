/*
 * Renders the body of an ASK statement from its variable's name.
 */
#include "interp/ask_statement.h"

#include "interp/variable.h"

namespace tarn {

std::string AskStatement::bodyText() const {
  return "ASK " + variable_->name();
}

}  // namespace tarn
