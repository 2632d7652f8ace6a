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
  // --help: show the usage text and end with status 0; nothing else applies.
  bool help = false;
  std::string fileName;  // as typed, before the default extension
  BlankMode blankMode;
  // Stop after this many statements have been performed (none: run to the end).
  std::optional<std::uint64_t> stepLimit;
  // Trace only the COME FROMs that take control, not every statement.
  bool jumpsOnly = false;
  // Show the value each CALL and ASK stores.
  bool values = false;
};

// Reads tarn-trace's arguments (without the program's own name). Options and the file name come
// in any order. The file name is the one argument that does not begin with "-" (other than the
// count after -s); when every argument begins with "-", it is the last one, so that, as for tarn,
// `-a -r` runs the file -r.tn. The options are -q, -v, -s with a count of at least 1 in the next
// argument, at most one BLANK option as tarn reads it (parseOption), and --help anywhere.
// Returns no invocation when the usage text is the answer: no file name or two, an option given
// twice, a bad count, or a BLANK option tarn would answer with its usage text. Throws what
// parseOption throws.
std::optional<TraceInvocation> parseTraceCommandLine(std::span<const std::string_view> arguments,
                                                     int outputFd);

}  // namespace tarn
