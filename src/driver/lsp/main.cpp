#include <unistd.h>

#include <optional>
#include <string_view>

#include "driver/lsp/language_server.h"
#include "driver/lsp/server_start.h"

namespace {

constexpr std::string_view usage =
    "tarn-lsp: the Tarn language server, on standard input and output\n"
    "Usage: tarn-lsp [--stdio]\n"
    "\n"
    "  --stdio    talk on standard input and output (the only way, and the default)\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

}  // namespace

int main(int argc, char** argv) {
  if (std::optional<int> status = tarn::startServer(argc, argv, "tarn-lsp", usage)) return *status;
  return tarn::LanguageServer(STDIN_FILENO, STDOUT_FILENO).run();
}
