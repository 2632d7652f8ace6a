#pragma once

// Splits Tarn source text into tokens, one at a time, so that reading a source needs no memory
// in proportion to it.

#include <cstddef>
#include <string_view>
#include <vector>

#include "frontend/token.h"

namespace tarn {

// The character class of one source byte. Only ASCII letters and digits count as such; no
// locale is consulted, and every byte from 128 to 255 is a symbol.
TokenKind characterClass(unsigned char c) noexcept;

class Tokenizer {
 public:
  // The tokens view `source`, which must outlive them.
  explicit Tokenizer(std::string_view source) noexcept : source_(source) {}

  // The next token; once the source is used up, the end marker, again on every call. Any bytes
  // are accepted; the only error is a string still open at the end of the source, a
  // ProgramParseException "Unterminated string" at its opening quote.
  Token next();

 private:
  std::string_view source_;
  std::size_t position_ = 0;
};

// The offset of the opening quote of a string that the source leaves open, if it does: every
// double quote outside a string opens one, so it is the last quote when their count is odd.
// Found without tokenizing, so a parser can report this error first, wherever it stands.
std::size_t unterminatedStringOffset(std::string_view source) noexcept;
inline constexpr std::size_t noUnterminatedString = static_cast<std::size_t>(-1);

// All the tokens of `source` in order, followed by exactly one end marker; throws as next().
std::vector<Token> tokenize(std::string_view source);

}  // namespace tarn
