// Ranged edits applied block by block give the text that applying each to the whole text with a
// fresh line index gives, for random edits over texts with long lines, every kind of line end
// (CR LF pairs cut by edits and by block boundaries included) and characters of every width.

#include "driver/lsp/edited_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tarn {
namespace {

std::string plainlyEdited(std::string text, LspPosition start, LspPosition end,
                          const std::string& replacement) {
  const LineIndex lines(text);
  const std::size_t from = lines.offset(start);
  const std::size_t to = lines.offset(end);
  if (from <= to) text.replace(from, to - from, replacement);
  return text;
}

TEST(EditedText, AgreesWithEditingTheWholeText) {
  const char* pieces[] = {"a", "\r", "\n", "\r\n", "\xc3\xa9", "\xf0\x9f\x98\x80", "TELL 1 "};
  std::mt19937 random(7);
  auto piece = [&] { return std::string(pieces[random() % 7]); };
  for (int round = 0; round < 40; ++round) {
    std::string expected;
    // Some texts of a few lines, some of lines longer than several blocks.
    const int size = round % 2 ? 3000 : 40;
    for (int i = 0; i < size; ++i) expected += random() % 8 == 0 ? piece() : std::string("x");
    EditedText text(expected);
    for (int edit = 0; edit < 60; ++edit) {
      const std::size_t lines =
          1 + static_cast<std::size_t>(std::count(expected.begin(), expected.end(), '\n')) +
          static_cast<std::size_t>(std::count(expected.begin(), expected.end(), '\r'));
      const LspPosition start{random() % (lines + 1), random() % (size + 10)};
      const LspPosition end = random() % 3 == 0
                                  ? LspPosition{start.line, start.character + random() % 20}
                                  : LspPosition{random() % (lines + 1), random() % (size + 10)};
      std::string replacement;
      for (std::size_t n = random() % (edit % 10 == 0 ? 5000 : 6); n > 0; --n)
        replacement += piece();
      expected = plainlyEdited(expected, start, end, replacement);
      text.replace(start, end, replacement);
      ASSERT_EQ(text.text(), expected) << "round " << round << " edit " << edit;
    }
  }
}

TEST(EditedText, EmptiesAndRefills) {
  EditedText text("one\r\ntwo");
  text.replace({0, 0}, {9, 0}, "");
  EXPECT_EQ(text.text(), "");
  text.replace({0, 0}, {0, 0}, "a\r");
  text.replace({1, 0}, {1, 0}, "\nb");
  EXPECT_EQ(text.text(), "a\r\nb");
  text.replace({1, 1}, {0, 1}, "x");  // the end before the start: nothing
  text.replace({1, 1}, {1, 1}, "c");  // "\r\n" is one line end: line 1 is "b"
  EXPECT_EQ(text.text(), "a\r\nbc");
}

}  // namespace
}  // namespace tarn
