/*
 * Turns the argument list into a TraceInvocation in three passes: a search for --help, a scan that
 * settles which argument is the file name, and a reading of the rest as options. The last two
 * passes must step over the count of -s alike, or a count could be taken for a name or an option.
 */
#include "driver/trace/trace_command_line.h"

#include <vector>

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
    // Tests value * 10 + digit before computing it, since unsigned arithmetic would wrap silently.
    // With value 1844674407370955161 the digit 5 still fits and gives 2^64 - 1; the digit 6 is
    // refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (value == 0) return std::nullopt;
  return value;
}

}  // namespace

std::optional<TraceInvocation> parseTraceCommandLine(std::span<const std::string_view> arguments,
                                                     int outputFd) {
  TraceInvocation invocation;
  for (std::string_view argument : arguments) {
    if (argument == "--help") {
      invocation.help = true;
      return invocation;
    }
  }
  // Without this, arguments.size() - 1 below would wrap around.
  if (arguments.empty()) return std::nullopt;

  // Which argument is the file name: the one that is neither an option nor the count of -s.
  std::vector<std::size_t> names;
  bool lastIsCount = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    lastIsCount = false;
    if (arguments[i] == "-s") {
      if (++i == arguments.size()) return std::nullopt;
      lastIsCount = true;
    } else if (!arguments[i].starts_with('-')) {
      names.push_back(i);
    }
  }
  if (names.size() > 1) return std::nullopt;
  if (names.empty()) {
    // `-q -s 5` ends in a count, so no argument is left to be the name.
    if (lastIsCount) return std::nullopt;
    names.push_back(arguments.size() - 1);
  }
  invocation.fileName = std::string(arguments[names[0]]);

  bool blankGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i == names[0]) continue;
    const std::string_view option = arguments[i];
    if (option == "-q") {
      if (invocation.jumpsOnly) return std::nullopt;
      invocation.jumpsOnly = true;
    } else if (option == "-v") {
      if (invocation.values) return std::nullopt;
      invocation.values = true;
    } else if (option == "-s") {
      if (invocation.stepLimit) return std::nullopt;
      // The increment stays in range: the scan above has already refused an -s with nothing after
      // it.
      invocation.stepLimit = parseStepCount(arguments[++i]);
      if (!invocation.stepLimit) return std::nullopt;
    } else {
      // The one BLANK option, read exactly as tarn reads it, with tarn's failures.
      if (blankGiven) return std::nullopt;
      blankGiven = true;
      const std::optional<BlankMode> mode = parseOption(option, outputFd);
      if (!mode) return std::nullopt;
      invocation.blankMode = *mode;
    }
  }
  return invocation;
}

}  // namespace tarn
