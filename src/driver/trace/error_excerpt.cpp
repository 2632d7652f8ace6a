/*
 * Builds a two-line picture of a source position: the line behind its "line:column: " prefix, and
 * a caret line padded to match. SourceLines supplies the position and the text.
 */
#include "driver/trace/error_excerpt.h"

#include "driver/trace/source_lines.h"

namespace tarn {

std::string errorExcerpt(std::string_view source, std::size_t offset) {
  const bool atEnd = offset >= source.size();
  if (atEnd) {
    // White space as the tokenizer has it: the end is where the last token stops.
    const std::size_t last = source.find_last_not_of("\t\n\v\f\r ");
    offset = last == std::string_view::npos ? 0 : last + 1;
  }
  const SourceLines lines(source);
  const SourcePosition position = lines.position(offset);
  const std::string_view text = lines.lineText(position.line);

  std::string excerpt = position.toString() + ": ";
  // Starts as wide as the prefix: for "3:6: " that is 5 spaces, and the 5 bytes before column 6
  // add 5 more.
  std::string caret(excerpt.size(), ' ');
  excerpt += text;
  for (char c : text.substr(0, position.column - 1)) {
    if (c == '\t') {
      caret += '\t';
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      caret += ' ';
    }
  }
  caret += '^';
  if (atEnd) caret += " at end of program";
  return excerpt + "\n" + caret;
}

}  // namespace tarn
