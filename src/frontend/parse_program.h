#pragma once

#include <memory>
#include <string_view>

#include "frontend/source_map.h"
#include "interp/program.h"

namespace tarn {

// Parses the whole source text into a new program, as Program(std::string_view) does, and, when
// `map` is given, records in it where each statement begins and where a parse error stands. The
// map is filled as far as parsing got, so after a ProgramParseException or IntException it holds
// the error's offset. The program may keep views into `source`, which must outlive it.
std::unique_ptr<Program> parseProgram(std::string_view source, SourceMap* map);

}  // namespace tarn
