#pragma once

// How the trace writes statements and values.
//
// A statement is written as the interpreter reads it, with every operation in brackets so that
// precedence shows, but closer to its source than the interpreter's own text form: a string
// literal whose bytes are all printable is written as the string, BLANK, NEXT and QUOTE as
// those words, and a NOTE with its comment (white space run together), since the comment
// usually says what a label means:
//
//   5:3 TELL "sum: " (a + b) NEXT
//   8:1 20 NOTE foot of the loop

#include <string>
#include <string_view>
#include <vector>

#include "bigint/int.h"
#include "frontend/source_map.h"
#include "interp/program.h"

namespace tarn {

// The text of every statement of `program`, in order, from the map that parsing `source` filled.
std::vector<std::string> statementTexts(const Program& program, std::string_view source,
                                        const SourceMap& map);

// A value as the trace shows what CALL and ASK store: in decimal, with the text it stands for
// after it when its bytes are printable characters (6382913 "Ada"); a long text alone, and
// cut after 57 characters; a decimal of more than 60 digits by its ends and its length.
std::string valueText(const Int& value);

}  // namespace tarn
