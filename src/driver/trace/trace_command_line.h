#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "driver/blank_mode.h"

namespace tarn {

// What tarn-trace was asked for.
struct TraceInvocation {
  std::string fileName;  // as typed, before the default extension
  BlankMode blankMode;
  // Stop after this many statements have been performed (none: run to the end).
  std::optional<std::uint64_t> stepLimit;
  // Trace only the COME FROMs that take control, not every statement.
  bool jumpsOnly = false;
};

// Reads tarn-trace's arguments (without the program's own name): options, then the file name,
// which is always the last argument, even one that begins with "-". The options are -q, -s with
// a count of at least 1 in the next argument, and at most one BLANK option as tarn reads it
// (parseOption). Returns no invocation when the usage text is the answer: no file name, an
// argument before it that is no option, an option given twice, a bad count, or a BLANK option
// tarn would answer with its usage text. Throws what parseOption throws.
std::optional<TraceInvocation> parseTraceCommandLine(std::span<const std::string_view> arguments,
                                                     int outputFd);

}  // namespace tarn
