#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string_view>

#include "driver/lsp/language_server.h"

namespace {

constexpr std::string_view usage =
    "tarn-lsp: the Tarn language server, on standard input and output\n"
    "Usage: tarn-lsp [--stdio]\n"
    "\n"
    "  --stdio    talk on standard input and output (the only way, and the default)\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

constexpr int usageStatus = 113;

}  // namespace

int main(int argc, char** argv) {
  // Editors start servers with --stdio; it is what the server does anyway.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--stdio") continue;
    if (argument == "--help") {
      std::fwrite(usage.data(), 1, usage.size(), stdout);
      return 0;
    }
    if (argument == "--version") {
      std::fputs("tarn-lsp 1.0\n", stdout);
      return 0;
    }
    std::fwrite(usage.data(), 1, usage.size(), stderr);
    return usageStatus;
  }
  // A client that goes away must end the server through a failed write, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  return tarn::LanguageServer(STDIN_FILENO, STDOUT_FILENO).run();
}
