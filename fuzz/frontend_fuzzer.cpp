// Arbitrary bytes as a Tarn source: parsing either builds a program or throws one of tarn's
// exceptions. Anything else (another exception, a crash, a leak, a failed internal check) is a
// finding.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bigint/exception.h"
#include "frontend/parse_program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const auto program = tarn::parseProgram(text);
    // The statement texts are what error messages quote; they must be printable for any program.
    for (const auto& statement : program->statements()) static_cast<void>(statement->toString());
  } catch (const tarn::Exception&) {
  }
  return 0;
}
