/*
 * Feeds source text to tokenize and checks the kind, text and position of the tokens that come
 * back. A run of digits or of letters of one case makes one token, a quoted string makes one whose
 * text leaves out the quotes, and other bytes become symbols, singly except for //. White space
 * separates tokens and is dropped, and an end marker closes the list. Tokens are views into the
 * source, so the string given to tokenize must outlive them.
 */
#include "frontend/tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "frontend/parse_exception.h"

namespace tarn {
namespace {

using namespace std::string_literals;
using Kind = TokenKind;
using Expected = std::vector<std::pair<TokenKind, std::string>>;

struct StreamCase {
  std::string source;
  Expected tokens;  // without the end marker
};

// A failed ASSERT returns from this helper only, so the remaining rows of the table still run. The
// size check comes first because it keeps the loop in range and makes sure there is a last token
// for back().
void expectStream(const StreamCase& c) {
  const std::vector<Token> tokens = tokenize(c.source);
  ASSERT_EQ(tokens.size(), c.tokens.size() + 1) << "source: " << c.source;
  for (std::size_t i = 0; i < c.tokens.size(); ++i) {
    EXPECT_EQ(tokens[i].kind(), c.tokens[i].first) << "token " << i << " of: " << c.source;
    EXPECT_EQ(tokens[i].text(), c.tokens[i].second) << "token " << i << " of: " << c.source;
  }
  EXPECT_TRUE(tokens.back().isEnd()) << "source: " << c.source;
}

TEST(TokenizerTest, TokenStreams) {
  // Rows with a NUL byte need the s suffix, since a string built from a plain literal would stop
  // at the NUL. Quotes have no escapes: a backslash is ordinary text, and four quotes in a row are
  // two empty strings.
  const StreamCase cases[] = {
      {"", {}},
      {" \t\n\v\f\r ", {}},
      {"TELL", {{Kind::upperWord, "TELL"}}},
      {"x", {{Kind::lowerWord, "x"}}},
      {"(", {{Kind::symbol, "("}}},
      {"12", {{Kind::number, "12"}}},
      {"10 TELL x\n", {{Kind::number, "10"}, {Kind::upperWord, "TELL"}, {Kind::lowerWord, "x"}}},
      {"10TELL", {{Kind::number, "10"}, {Kind::upperWord, "TELL"}}},
      {"Abc", {{Kind::upperWord, "A"}, {Kind::lowerWord, "bc"}}},
      {"abc12de", {{Kind::lowerWord, "abc"}, {Kind::number, "12"}, {Kind::lowerWord, "de"}}},
      {"0x1F",
       {{Kind::number, "0"}, {Kind::lowerWord, "x"}, {Kind::number, "1"}, {Kind::upperWord, "F"}}},
      {"a_b", {{Kind::lowerWord, "a"}, {Kind::symbol, "_"}, {Kind::lowerWord, "b"}}},
      {"/", {{Kind::symbol, "/"}}},
      {"//", {{Kind::symbol, "//"}}},
      {"///", {{Kind::symbol, "//"}, {Kind::symbol, "/"}}},
      {"////", {{Kind::symbol, "//"}, {Kind::symbol, "//"}}},
      {"/ /", {{Kind::symbol, "/"}, {Kind::symbol, "/"}}},
      {"(-", {{Kind::symbol, "("}, {Kind::symbol, "-"}}},
      {"5 -3", {{Kind::number, "5"}, {Kind::symbol, "-"}, {Kind::number, "3"}}},
      {"*/", {{Kind::symbol, "*"}, {Kind::symbol, "/"}}},
      {"\" a\n\"", {{Kind::quoted, " a\n"}}},
      {"\"\"", {{Kind::quoted, ""}}},
      {"\"\"\"\"", {{Kind::quoted, ""}, {Kind::quoted, ""}}},
      {"\"TELL x NOTE\"", {{Kind::quoted, "TELL x NOTE"}}},
      {"ab\"cd\"ef", {{Kind::lowerWord, "ab"}, {Kind::quoted, "cd"}, {Kind::lowerWord, "ef"}}},
      {"\"a\"12", {{Kind::quoted, "a"}, {Kind::number, "12"}}},
      {"\"\\\"", {{Kind::quoted, "\\"}}},
      {"\xc3\xa9x", {{Kind::symbol, "\xc3"}, {Kind::symbol, "\xa9"}, {Kind::lowerWord, "x"}}},
      {"\xff\x80", {{Kind::symbol, "\xff"}, {Kind::symbol, "\x80"}}},
      {"a\0b"s, {{Kind::lowerWord, "a"}, {Kind::symbol, "\0"s}, {Kind::lowerWord, "b"}}},
      {"\"\0\x01\"x"s, {{Kind::quoted, "\0\x01"s}, {Kind::lowerWord, "x"}}},
      {"\x7f\x1b", {{Kind::symbol, "\x7f"}, {Kind::symbol, "\x1b"}}},
      {"TELL\"hi\"NEXT",
       {{Kind::upperWord, "TELL"}, {Kind::quoted, "hi"}, {Kind::upperWord, "NEXT"}}},
  };
  for (const auto& c : cases) expectStream(c);
}

TEST(TokenizerTest, CharacterClassesFollowAsciiOnly) {
  // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
  // loop.
  for (int c = 0; c < 256; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes that match no test below, 128 and up included, stay symbols.
    TokenKind expected = TokenKind::symbol;
    if (c == 9 || c == 10 || c == 11 || c == 12 || c == 13 || c == 32) expected = TokenKind::none;
    if (c >= 'A' && c <= 'Z') expected = TokenKind::upperWord;
    if (c >= 'a' && c <= 'z') expected = TokenKind::lowerWord;
    if (c >= '0' && c <= '9') expected = TokenKind::number;
    if (c == '"') expected = TokenKind::quoted;
    EXPECT_EQ(characterClass(byte), expected) << "byte " << c;
  }
}

TEST(TokenizerTest, TokensViewTheSource) {
  const std::string source = "TELL \"hi\" x";
  const std::vector<Token> tokens = tokenize(source);
  ASSERT_EQ(tokens.size(), 4u);
  // The opening quote is at 5, so the text starts at 6; comparing addresses shows that it was not
  // copied.
  EXPECT_EQ(tokens[1].text().data(), source.data() + 6);
}

TEST(TokenizerTest, EachTokenKnowsWhereItBeginsAndEnds) {
  const std::string source = " 10TELL \"a b\"//x\n";
  const std::vector<Token> tokens = tokenize(source);
  struct Expected {
    std::size_t offset, end;
  };
  // The string spans 8 to 13 with both quotes, although its text is only the three characters
  // between them. The end marker is empty and sits at the source's length, 17, after the final
  // newline.
  const Expected expected[] = {{1, 3}, {3, 7}, {8, 13}, {13, 15}, {15, 16}, {17, 17}};
  ASSERT_EQ(tokens.size(), std::size(expected));
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    EXPECT_EQ(tokens[i].offset(), expected[i].offset) << i;
    EXPECT_EQ(tokens[i].end(), expected[i].end) << i;
  }
  EXPECT_TRUE(tokens.back().isEnd());
}

TEST(TokenizerTest, StringOpenAtTheEndIsAnError) {
  for (const std::string source : {"", "TELL x", "\"\"", "TELL \"a\" \"b\"\n"}) {
    EXPECT_EQ(unterminatedStringOffset(source), noUnterminatedString) << source;
  }
  for (const std::string source : {"\"", "TELL \"abc", "TELL ) \"abc", "\"a\" \"b", "x\"\n"}) {
    try {
      tokenize(source);
      ADD_FAILURE() << "no exception for: " << source;
    } catch (const ProgramParseException& e) {
      EXPECT_EQ(e.message(), "Unterminated string") << source;
      // An open string runs to the end of the source, so its opening quote is the last quote
      // there: in "a" "b it is at 4.
      EXPECT_EQ(e.offset(), source.rfind('"')) << source;
      EXPECT_EQ(unterminatedStringOffset(source), source.rfind('"')) << source;
    }
  }
}

}  // namespace
}  // namespace tarn
