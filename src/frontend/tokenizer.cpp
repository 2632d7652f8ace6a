/*
 * Cuts source bytes into tokens by looking each one up in a class table built at compile time: the
 * class of the first byte after white space decides how the token is read. A Tokenizer keeps just
 * a view of the source and a position, and each successful next() moves that position past the
 * token it returns. tokenize() drives next() up to the end marker, while
 * unterminatedStringOffset() works from the quotes alone and needs no Tokenizer.
 */
#include "frontend/tokenizer.h"

#include <array>
#include <cstring>

#include "frontend/parse_exception.h"

namespace tarn {
namespace {

// The symbol fill has to come first because the later lines overwrite it; a byte that none of them
// names, such as '+' or 0, stays a symbol.
constexpr std::array<TokenKind, 256> makeClassTable() {
  std::array<TokenKind, 256> table{};
  for (auto& cls : table) cls = TokenKind::symbol;
  for (unsigned char c : {9, 10, 11, 12, 13, 32}) table[c] = TokenKind::none;
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = TokenKind::upperWord;
  for (int c = 'a'; c <= 'z'; ++c) table[c] = TokenKind::lowerWord;
  for (int c = '0'; c <= '9'; ++c) table[c] = TokenKind::number;
  table['"'] = TokenKind::quoted;
  return table;
}

constexpr std::array<TokenKind, 256> classTable = makeClassTable();

}  // namespace

TokenKind characterClass(unsigned char c) noexcept {
  return classTable[c];
}

Token Tokenizer::next() {
  const char* const text = source_.data();
  const std::size_t size = source_.size();
  std::size_t i = position_;
  while (i < size && classTable[static_cast<unsigned char>(text[i])] == TokenKind::none) ++i;
  if (i == size) {
    // Moving to the end spares later calls from scanning trailing white space again.
    position_ = size;
    return Token(size);
  }
  const TokenKind cls = classTable[static_cast<unsigned char>(text[i])];
  switch (cls) {
    case TokenKind::quoted: {
      // No escapes: the string runs to the next double quote, across line ends and keywords.
      const std::size_t start = i + 1;
      // A quote that is the last byte leaves start equal to size, with nothing to search.
      const void* close = start < size ? std::memchr(text + start, '"', size - start) : nullptr;
      // position_ has not moved, so calling again fails at the same quote.
      if (close == nullptr) throw ProgramParseException("Unterminated string", i);
      const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(close) - text);
      position_ = end + 1;  // the closing quote is used up
      return Token(TokenKind::quoted, source_.substr(start, end - start), i);
    }
    case TokenKind::symbol: {
      // Every symbol is one byte except "//"; a third slash starts a new token.
      const std::size_t length = text[i] == '/' && i + 1 < size && text[i + 1] == '/' ? 2 : 1;
      position_ = i + length;
      return Token(TokenKind::symbol, source_.substr(i, length), i);
    }
    default: {
      // Words and numbers run while the class stays the same: "10TELL" is 10 then TELL.
      std::size_t end = i + 1;
      while (end < size && classTable[static_cast<unsigned char>(text[end])] == cls) ++end;
      position_ = end;
      return Token(cls, source_.substr(i, end - i), i);
    }
  }
}

std::size_t unterminatedStringOffset(std::string_view source) noexcept {
  std::size_t count = 0;
  std::size_t last = noUnterminatedString;
  for (std::size_t at = source.find('"'); at != std::string_view::npos;
       at = source.find('"', at + 1)) {
    ++count;
    last = at;
  }
  // In "a" "b the quotes stand at 0, 2 and 4: three is odd, so the string opened at 4 is the open
  // one.
  return count % 2 == 1 ? last : noUnterminatedString;
}

std::vector<Token> tokenize(std::string_view source) {
  std::vector<Token> tokens;
  Tokenizer tokenizer(source);
  do {
    tokens.push_back(tokenizer.next());
  } while (!tokens.back().isEnd());
  return tokens;
}

}  // namespace tarn
