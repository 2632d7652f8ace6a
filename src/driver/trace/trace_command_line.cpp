/*
 * Turns tarn-trace's arguments into a TraceInvocation in one pass from left to right. The last
 * argument is set aside as the file name before the options are read, so it is not examined as an
 * option. Usage errors come back as an empty result, while exceptions from parseOption pass
 * through to the caller.
 */
#include "driver/trace/trace_command_line.h"

#include "driver/command_line.h"

namespace tarn {

namespace {

// A step count: decimal digits only, from 1 to 2^64 - 1.
std::optional<std::uint64_t> parseStepCount(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests value * 10 + digit against the maximum without overflowing: after 1844674407370955161,
    // a 5 is still accepted and a 6 is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (value == 0) return std::nullopt;
  return value;
}

}  // namespace

std::optional<TraceInvocation> parseTraceCommandLine(std::span<const std::string_view> arguments,
                                                     int outputFd) {
  if (arguments.empty()) return std::nullopt;
  TraceInvocation invocation;
  invocation.fileName = std::string(arguments.back());
  const std::span<const std::string_view> options = arguments.first(arguments.size() - 1);
  bool blankGiven = false;
  for (std::size_t i = 0; i < options.size(); ++i) {
    const std::string_view option = options[i];
    if (option == "-q") {
      if (invocation.jumpsOnly) return std::nullopt;
      invocation.jumpsOnly = true;
    } else if (option == "-s") {
      // Moves on to the count, which must come before the file name: in "-s 5" alone, 5 is the
      // file name and the count is missing.
      if (invocation.stepLimit || ++i == options.size()) return std::nullopt;
      invocation.stepLimit = parseStepCount(options[i]);
      if (!invocation.stepLimit) return std::nullopt;
    } else if (option.starts_with('-')) {
      // The one BLANK option, read exactly as tarn reads it, with tarn's failures.
      if (blankGiven) return std::nullopt;
      blankGiven = true;
      const std::optional<BlankMode> mode = parseOption(option, outputFd);
      if (!mode) return std::nullopt;
      invocation.blankMode = *mode;
    } else {
      return std::nullopt;
    }
  }
  return invocation;
}

}  // namespace tarn
