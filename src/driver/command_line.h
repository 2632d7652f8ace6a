#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "driver/blank_mode.h"

namespace tarn {

// What the user asked for: the source file (as typed, before the default extension) and the
// BLANK mode.
struct Invocation {
  std::string fileName;
  BlankMode blankMode;
};

// Applies one option argument (text that begins with "-"). Only the character after the "-"
// decides for the letters a, d and r; anything else is a count of line feeds written in decimal.
// Returns no mode when the count is not all digits (the caller then shows the usage text).
// Throws Exception for a count above 2^32 - 1, and for -d when `outputFd` is not a character
// device (the console cannot be cleared when output goes to a file or a pipe).
std::optional<BlankMode> parseOption(std::string_view option, int outputFd);

// Applies the argument rules to the user's arguments (without the program's own name). Returns
// no invocation when the usage text is the answer; throws what parseOption throws.
std::optional<Invocation> parseCommandLine(std::span<const std::string_view> arguments,
                                           int outputFd);

}  // namespace tarn
