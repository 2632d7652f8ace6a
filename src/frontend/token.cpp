/*
 * Recognises statement keywords and turns tokens back into source form for error messages.
 */
#include "frontend/token.h"

namespace tarn {

std::int32_t Token::keywordIndex() const noexcept {
  // A quoted "TELL" has the same text as the keyword, so the kind is tested first.
  if (kind_ != TokenKind::upperWord) return -1;
  for (std::size_t i = 0; i < statementKeywords.size(); ++i) {
    if (text_ == statementKeywords[i]) return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::string Token::toString() const {
  if (kind_ != TokenKind::quoted) return std::string(text_);
  std::string form;
  form.reserve(text_.size() + 2);
  form += '"';
  form += text_;
  form += '"';
  return form;
}

std::string Token::message(std::string_view prefix) const {
  std::string form(prefix);
  // text_ excludes the quotes, so they are put back here.
  if (kind_ == TokenKind::quoted) {
    form += '"';
    form += text_;
    form += '"';
  } else {
    form += text_;
  }
  return form;
}

}  // namespace tarn
