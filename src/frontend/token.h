#pragma once

// One lexical token of Tarn source text.
//
// A token is a kind and a text. The text of a quoted string is the bytes between its quotes; for
// every other kind it is the token's bytes as they stand in the source. Token does not own its
// text: it views the source buffer, which the parser keeps alive for as long as its tokens.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarn {

// The values are fixed: a character's class is compared directly with the kind of the token
// being built, so the same enumeration serves both.
enum class TokenKind : std::int32_t {
  none = 0,       // white space; as a token kind, the end marker
  upperWord = 1,  // A-Z run: keywords, FROM, SGN, BLANK, NEXT, QUOTE, MOD, other words
  lowerWord = 2,  // a-z run: a variable name
  number = 3,     // 0-9 run, held as text
  quoted = 4,     // the bytes between a pair of double quotes
  symbol = 5,     // any other byte, or the pair "//"
};

// The statement keywords; a keyword's position here is its keywordIndex.
inline constexpr std::array<std::string_view, 5> statementKeywords{"ASK", "CALL", "COME", "NOTE",
                                                                   "TELL"};

class Token {
 public:
  // The end marker that follows the last token of every token list.
  constexpr Token() noexcept = default;
  constexpr Token(TokenKind kind, std::string_view text) noexcept : kind_(kind), text_(text) {}

  TokenKind kind() const noexcept { return kind_; }
  std::string_view text() const noexcept { return text_; }
  bool isEnd() const noexcept { return kind_ == TokenKind::none; }
  // Where the token begins in `source`, the text it views: the offset of its first byte (of the
  // opening quote for a string), or source.size() for the end marker. Derived from the view, so
  // tokens carry no position of their own.
  std::size_t offsetIn(std::string_view source) const noexcept {
    if (isEnd()) return source.size();
    const auto start = static_cast<std::size_t>(text_.data() - source.data());
    return kind_ == TokenKind::quoted ? start - 1 : start;
  }

  // 0 to 4 for an upperWord spelled exactly as a statement keyword, -1 for anything else.
  std::int32_t keywordIndex() const noexcept;
  // The text, between double quotes for a quoted token.
  std::string toString() const;
  // prefix followed by toString(): the form of every "..., but found <token>" message.
  std::string message(std::string_view prefix) const;

 private:
  TokenKind kind_ = TokenKind::none;
  std::string_view text_;
};

}  // namespace tarn
