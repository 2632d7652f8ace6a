#include "interp/statement.h"

#include "interp/ask_statement.h"
#include "interp/call_statement.h"
#include "interp/null_statement.h"

namespace tarn {

Statement::Statement(Kind kind, Statement* previous, std::optional<Int> label)
    : kind_(kind), label_(std::move(label)) {
  if (previous != nullptr) previous->next_ = this;
}

const Variable* Statement::assignedVariable() const noexcept {
  switch (kind_) {
    case Kind::call:
      return &static_cast<const CallStatement*>(this)->variable();
    case Kind::ask:
      return &static_cast<const AskStatement*>(this)->variable();
    default:
      return nullptr;
  }
}

std::string Statement::toString() const {
  if (!label_) return bodyText();
  return label_->toString() + " " + bodyText();
}

std::string NullStatement::bodyText() const {
  return "NOTE.";
}

}  // namespace tarn
