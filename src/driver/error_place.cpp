#include "driver/error_place.h"

#include <vector>

#include "bigint/exception.h"
#include "frontend/tokenizer.h"

namespace tarn {

std::size_t errorPlace(std::string_view source, std::string_view message, std::size_t offset) {
  if (message != "Unterminated bracket" || offset > source.size()) return offset;
  // The tokens before the error are those of the whole source: the error offset is where a token
  // begins (or the end), so cutting the text there splits no token.
  std::vector<std::size_t> openBrackets;
  try {
    Tokenizer tokens(source.substr(0, offset));
    for (Token token = tokens.next(); !token.isEnd(); token = tokens.next()) {
      if (token.kind() != TokenKind::symbol) continue;
      if (token.text() == "(") {
        openBrackets.push_back(token.offset());
      } else if (token.text() == ")" && !openBrackets.empty()) {
        openBrackets.pop_back();
      }
    }
  } catch (const Exception&) {
    return offset;  // an open string would have been reported instead; keep the front end's place
  }
  return openBrackets.empty() ? offset : openBrackets.back();
}

}  // namespace tarn
