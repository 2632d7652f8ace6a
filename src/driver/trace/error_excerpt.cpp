#include "driver/trace/error_excerpt.h"

#include <algorithm>

namespace tarn {

namespace {

bool continues(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

bool endsLine(char c) {
  return c == '\n' || c == '\r';
}

}  // namespace

std::string errorExcerpt(std::string_view source, std::size_t offset) {
  const bool atEnd = offset >= source.size();
  if (atEnd) {
    // White space as the tokenizer has it: the end is where the last token stops.
    const std::size_t last = source.find_last_not_of("\t\n\v\f\r ");
    offset = last == std::string_view::npos ? 0 : last + 1;
  }
  // One pass over the text before the error for its line number; nothing is kept per line.
  std::size_t line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (source[i] == '\r' && i + 1 < source.size() && source[i + 1] == '\n') ++i;
    if (endsLine(source[i]) && i < offset) {
      ++line;
      lineStart = i + 1;
    }
  }
  lineStart = std::min(lineStart, offset);
  // The window: up to excerptContext bytes each side of the error, cut between characters.
  // A UTF-8 character continues for at most three bytes; bytes that are no UTF-8 are cut
  // anywhere, and the byte at the error is always shown.
  std::size_t from = offset - std::min(offset - lineStart, excerptContext);
  for (int i = 0; i < 3 && from < offset && continues(source[from]); ++i) ++from;
  std::size_t to = offset;
  while (to < source.size() && to - offset < excerptContext && !endsLine(source[to])) ++to;
  for (int i = 0; i < 3 && to > offset + 1 && to < source.size() && continues(source[to]); ++i) {
    --to;
  }
  const bool cutBefore = from > lineStart;
  const bool cutAfter = to < source.size() && !endsLine(source[to]);

  std::string excerpt = std::to_string(line) + ":" + std::to_string(offset - lineStart + 1) + ": ";
  std::string caret(excerpt.size(), ' ');
  if (cutBefore) {
    excerpt += "...";
    caret += "   ";
  }
  excerpt += source.substr(from, to - from);
  if (cutAfter) excerpt += "...";
  for (char c : source.substr(from, offset - from)) {
    if (c == '\t') {
      caret += '\t';
    } else if (!continues(c)) {
      caret += ' ';
    }
  }
  caret += '^';
  if (atEnd) caret += " at end of program";
  return excerpt + "\n" + caret;
}

}  // namespace tarn
