#include "driver/command_line.h"

#include <sys/stat.h>

#include <cstdint>

#include "bigint/exception.h"

namespace tarn {

namespace {

bool isCharacterDevice(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISCHR(status.st_mode);
}

bool isOption(std::string_view argument) {
  return argument.starts_with('-');
}

// The count of a numeric option: digits only, judged by value so that leading zeros never
// overflow. Every character is checked before the size, so "-99999999999x" is not a number at all
// rather than an overflow.
std::optional<BlankMode> parseLineFeedCount(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint64_t value = 0;
  for (char c : digits) {
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > UINT32_MAX) throw Exception("Error: overflow " + std::string(digits));
  }
  return BlankMode{BlankMode::Kind::lineFeeds, static_cast<std::uint32_t>(value)};
}

}  // namespace

std::optional<BlankMode> parseOption(std::string_view option, int outputFd) {
  std::string_view rest = option.substr(1);
  switch (rest.empty() ? '\0' : rest.front()) {
    case 'a':
      return BlankMode{BlankMode::Kind::ansiClear};
    case 'd':
      if (!isCharacterDevice(outputFd)) {
        throw Exception("Disp API cannot be used when output is redirected");
      }
      return BlankMode{BlankMode::Kind::console};
    case 'r':
      return BlankMode{BlankMode::Kind::formFeed};
    default:
      return parseLineFeedCount(rest);
  }
}

std::optional<Invocation> parseCommandLine(std::span<const std::string_view> arguments,
                                           int outputFd) {
  // A single argument is always the file name, even one that looks like an option.
  if (arguments.size() == 1) return Invocation{std::string(arguments[0]), BlankMode{}};
  if (arguments.size() != 2) return std::nullopt;

  // With two, the first decides if it is an option; otherwise the second must be one.
  std::string_view option;
  std::string_view fileName;
  if (isOption(arguments[0])) {
    option = arguments[0];
    fileName = arguments[1];
  } else if (isOption(arguments[1])) {
    option = arguments[1];
    fileName = arguments[0];
  } else {
    return std::nullopt;
  }
  std::optional<BlankMode> mode = parseOption(option, outputFd);
  if (!mode) return std::nullopt;
  return Invocation{std::string(fileName), *mode};
}

}  // namespace tarn
