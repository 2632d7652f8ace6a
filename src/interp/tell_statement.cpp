/*
 * Builds the statement's text: TELL, then each item's text after a single space.
 */
#include "interp/tell_statement.h"

#include "interp/expression.h"

namespace tarn {

std::string TellStatement::bodyText() const {
  std::string text = "TELL";
  for (const Expression* item : items()) {
    text += ' ';
    text += item->toString();
  }
  return text;
}

}  // namespace tarn
