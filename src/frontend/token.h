#pragma once

// One lexical token of Tarn source text.
//
// A token is a kind, a text and the offset where it begins. The text of a quoted string is the
// bytes between its quotes; for every other kind it is the token's bytes as they stand in the
// source. A token does not own its text: it views the source, which must outlive it.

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
  // The end marker of a source of `size` bytes.
  constexpr explicit Token(std::size_t size = 0) noexcept : offset_(size) {}
  constexpr Token(TokenKind kind, std::string_view text, std::size_t offset = 0) noexcept
      : kind_(kind), text_(text), offset_(offset) {}

  TokenKind kind() const noexcept { return kind_; }
  std::string_view text() const noexcept { return text_; }
  bool isEnd() const noexcept { return kind_ == TokenKind::none; }
  // Where the token begins in its source: its first byte (the opening quote for a string), or
  // the source's size for the end marker.
  std::size_t offset() const noexcept { return offset_; }
  // One past its last byte (the closing quote for a string).
  std::size_t end() const noexcept {
    return offset_ + text_.size() + (kind_ == TokenKind::quoted ? 2 : 0);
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
  std::size_t offset_;
};

}  // namespace tarn
