#include "frontend/tokenizer.h"

#include <array>
#include <cstring>

#include "interp/exceptions.h"

namespace tarn {
namespace {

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

std::vector<Token> tokenize(std::string_view source) {
  std::vector<Token> tokens;
  // Generated and hand-written sources run at three to four bytes a token; sized once, the
  // vector of a large source is not copied and faulted in again at every doubling.
  tokens.reserve(source.size() / 3 + 2);
  const char* const text = source.data();
  const std::size_t size = source.size();
  std::size_t i = 0;
  while (i < size) {
    const TokenKind cls = classTable[static_cast<unsigned char>(text[i])];
    switch (cls) {
      case TokenKind::none:
        ++i;
        break;
      case TokenKind::quoted: {
        // No escapes: the string runs to the next double quote, across line ends and keywords.
        const std::size_t start = i + 1;
        const void* close = start < size ? std::memchr(text + start, '"', size - start) : nullptr;
        if (close == nullptr) throw ProgramParseException("Unterminated string");
        const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(close) - text);
        tokens.emplace_back(TokenKind::quoted, source.substr(start, end - start));
        i = end + 1;  // the closing quote is used up
        break;
      }
      case TokenKind::symbol: {
        // Every symbol is one byte except "//"; a third slash starts a new token.
        const std::size_t length = text[i] == '/' && i + 1 < size && text[i + 1] == '/' ? 2 : 1;
        tokens.emplace_back(TokenKind::symbol, source.substr(i, length));
        i += length;
        break;
      }
      default: {
        // Words and numbers run while the class stays the same: "10TELL" is 10 then TELL.
        std::size_t end = i + 1;
        while (end < size && classTable[static_cast<unsigned char>(text[end])] == cls) ++end;
        tokens.emplace_back(cls, source.substr(i, end - i));
        i = end;
        break;
      }
    }
  }
  tokens.emplace_back();
  return tokens;
}

}  // namespace tarn
