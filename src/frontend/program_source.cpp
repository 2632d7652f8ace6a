// The Program constructor from source text. It lives in the front end because parsing is the
// front end's work and this library sits above the interpreter's.

#include "frontend/parser.h"
#include "interp/program.h"

namespace tarn {

Program::Program(std::string_view source) : Program() {
  Parser parser(*this);
  parser.parse(source);
}

}  // namespace tarn
