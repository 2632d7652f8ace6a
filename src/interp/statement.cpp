/*
 * Chains statements in source order as they are constructed, and renders them as text.
 */
#include "interp/statement.h"

#include "interp/null_statement.h"

namespace tarn {

Statement::Statement(Kind kind, Statement* previous, std::optional<Int> label)
    : kind_(kind), label_(std::move(label)) {
  // The last statement keeps a null next_, which ends Program's run loop.
  if (previous != nullptr) previous->next_ = this;
}

std::string Statement::toString() const {
  if (!label_) return bodyText();
  return label_->toString() + " " + bodyText();
}

std::string NullStatement::bodyText() const {
  return "NOTE.";
}

}  // namespace tarn
