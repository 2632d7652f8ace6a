#include "driver/lsp/server_start.h"

#include <csignal>
#include <cstdio>
#include <string>

namespace tarn {

namespace {

constexpr int usageStatus = 113;

// The options this reader takes, as the usage text lists them.
constexpr std::string_view options =
    "  --stdio    talk on standard input and output (the only way, and the default)\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

}  // namespace

std::optional<int> startServer(int argc, char** argv, std::string_view name,
                               std::string_view summary) {
  const std::string usage = std::string(summary) + "Usage: " + std::string(name) +
                            " [--stdio]\n\n" + std::string(options);
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--stdio") continue;
    if (argument == "--help") {
      std::fwrite(usage.data(), 1, usage.size(), stdout);
      return 0;
    }
    if (argument == "--version") {
      std::fwrite(name.data(), 1, name.size(), stdout);
      std::fputs(" 1.0\n", stdout);
      return 0;
    }
    std::fwrite(usage.data(), 1, usage.size(), stderr);
    return usageStatus;
  }
  // A client that goes away must end the server through a failed write, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  return std::nullopt;
}

}  // namespace tarn
