#pragma once

#include <memory>
#include <string_view>

#include "frontend/parse_exception.h"
#include "frontend/source_map.h"
#include "interp/program.h"

namespace tarn {

// The one way to turn Tarn source text (bytes) into a program: parses the whole text and, when
// `map` is given, records in it where each statement stands, each NOTE's comment and, on a
// failure, where the error stands. The map is filled as far as parsing got. Throws
// ProgramParseException (syntax errors and number literals the integer text rules reject) with
// the offset of the token it is about. The program keeps no views into `source`; the map does.
std::unique_ptr<Program> parseProgram(std::string_view source, SourceMap* map = nullptr);

}  // namespace tarn
