/*
 * Owns the new program while a parser fills it, so a throw frees it.
 */
#include "frontend/parse_program.h"

#include "frontend/parser.h"

namespace tarn {

std::unique_ptr<Program> parseProgram(std::string_view source, SourceMap* map) {
  auto program = std::make_unique<Program>();
  Parser(source, *program, map).parse();
  return program;
}

}  // namespace tarn
