// The Program constructor from source text, and the entry point that also maps positions. They
// live in the front end because parsing is the front end's work and this library sits above the
// interpreter's.

#include "frontend/parse_program.h"
#include "frontend/parser.h"
#include "interp/program.h"

namespace tarn {

Program::Program(std::string_view source) : Program() {
  Parser parser(*this);
  parser.parse(source);
}

std::unique_ptr<Program> parseProgram(std::string_view source, SourceMap* map) {
  auto program = std::make_unique<Program>();
  Parser parser(*program, map);
  parser.parse(source);
  return program;
}

}  // namespace tarn
