/*
 * Builds single tokens by hand, without the tokenizer, and checks how they are recognised as
 * statement keywords and how they appear in text and in error messages. The kind given to the
 * constructor matters as much as the text, since it decides both keyword matching and quoting.
 */
#include "frontend/token.h"

#include <gtest/gtest.h>

#include <string>

namespace tarn {
namespace {

using namespace std::string_literals;

struct KeywordCase {
  TokenKind kind;
  std::string text;
  std::int32_t index;
};

TEST(TokenTest, KeywordIndexMatchesCapitalKeywordsExactly) {
  // The five statement keywords are numbered in alphabetical order, and everything else gives -1.
  // FROM, SGN, MOD and BLANK are no statement keywords, and a quoted "TELL" is just a string.
  const KeywordCase cases[] = {
      {TokenKind::upperWord, "ASK", 0},    {TokenKind::upperWord, "CALL", 1},
      {TokenKind::upperWord, "COME", 2},   {TokenKind::upperWord, "NOTE", 3},
      {TokenKind::upperWord, "TELL", 4},   {TokenKind::upperWord, "TELLS", -1},
      {TokenKind::upperWord, "TEL", -1},   {TokenKind::upperWord, "FROM", -1},
      {TokenKind::upperWord, "SGN", -1},   {TokenKind::upperWord, "MOD", -1},
      {TokenKind::upperWord, "BLANK", -1}, {TokenKind::lowerWord, "tell", -1},
      {TokenKind::quoted, "TELL", -1},     {TokenKind::symbol, "(", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Token(c.kind, c.text).keywordIndex(), c.index) << c.text;
  }
}

TEST(TokenTest, TextFormQuotesOnlyStrings) {
  EXPECT_EQ(Token(TokenKind::quoted, "ab").toString(), "\"ab\"");
  EXPECT_EQ(Token(TokenKind::quoted, "").toString(), "\"\"");
  EXPECT_EQ(Token(TokenKind::number, "12").toString(), "12");
  EXPECT_EQ(Token(TokenKind::symbol, "//").toString(), "//");
  EXPECT_EQ(Token(TokenKind::upperWord, "X").toString(), "X");
}

TEST(TokenTest, MessageAppendsTheWholeTokenControlBytesIncluded) {
  const std::string prefix = "Expected identifier, but found ";
  EXPECT_EQ(Token(TokenKind::number, "12").message(prefix), prefix + "12");
  EXPECT_EQ(Token(TokenKind::quoted, "ab").message(prefix), prefix + "\"ab\"");
  // The s suffix keeps the length of the literal; as a plain C string it would end at the NUL.
  const std::string withNul = "a\0b\nc"s;
  EXPECT_EQ(Token(TokenKind::quoted, withNul).message(prefix), prefix + "\"" + withNul + "\"");
  EXPECT_EQ(Token(TokenKind::symbol, "\0"s).message(prefix), prefix + "\0"s);
}

}  // namespace
}  // namespace tarn
