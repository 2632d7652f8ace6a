#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarn {

// The lines that show where a parse error stands, without a final line feed: the position and
// the source line, then a caret under the byte at `offset`:
//
//   3:6: TELL -1
//             ^
//
// An offset at the end of the source (the program ended too soon) puts the caret just after the
// last token, on that token's line, followed by the words "at end of program". Tabs are kept in
// the caret's indentation and the bytes that continue a UTF-8 character are skipped, so that the
// caret stands under its byte on a terminal.
//
// Of a long line only a window is shown: at most `excerptContext` bytes each side of the error
// (cut between characters), with "..." where the line goes on. The cost is one pass over the
// text up to the error, and the excerpt's size is bounded whatever the line's length.
inline constexpr std::size_t excerptContext = 60;
std::string errorExcerpt(std::string_view source, std::size_t offset);

}  // namespace tarn
