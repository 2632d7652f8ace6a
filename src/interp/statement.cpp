/*
 * Answers by kind_ what virtual functions would otherwise dispatch: each case casts this to the
 * class its Kind stands for. A cast is valid only if the constructor received the Kind of the real
 * class. toString puts the label, when there is one, before the body text.
 */
#include "interp/statement.h"

#include "interp/ask_statement.h"
#include "interp/call_statement.h"
#include "interp/come_from_statement.h"
#include "interp/note_statement.h"
#include "interp/tell_statement.h"

namespace tarn {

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
  const Int* own = label();
  if (own == nullptr) return bodyText();
  return own->toString() + " " + bodyText();
}

std::string Statement::bodyText() const {
  switch (kind_) {
    case Kind::note:
      return "NOTE.";
    case Kind::comeFrom:
      return static_cast<const ComeFromStatement*>(this)->bodyText();
    case Kind::ask:
      return static_cast<const AskStatement*>(this)->bodyText();
    case Kind::tell:
      // The cast selects TellStatement's own bodyText; without it this function would call itself
      // forever.
      return static_cast<const TellStatement*>(this)->bodyText();
    case Kind::call:
      return static_cast<const CallStatement*>(this)->bodyText();
  }
  return {};
}

}  // namespace tarn
