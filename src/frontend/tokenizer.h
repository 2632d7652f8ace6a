#pragma once

// Splits Tarn source text into tokens.

#include <string_view>
#include <vector>

#include "frontend/token.h"

namespace tarn {

// The character class of one source byte. Only ASCII letters and digits count as such; no
// locale is consulted, and every byte from 128 to 255 is a symbol.
TokenKind characterClass(unsigned char c) noexcept;

// The tokens of `source` in order, followed by exactly one end marker. The tokens view `source`,
// which must outlive them. Any bytes are accepted; the only error is a string still open at the
// end of the source, a ProgramParseException "Unterminated string".
std::vector<Token> tokenize(std::string_view source);

}  // namespace tarn
