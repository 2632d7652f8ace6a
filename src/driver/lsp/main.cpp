/*
 * Runs the language server on standard input and output.
 */
#include <unistd.h>

#include <optional>
#include <string_view>

#include "driver/lsp/language_server.h"
#include "driver/lsp/server_start.h"

namespace {

constexpr std::string_view summary =
    "tarn-lsp: the Tarn language server, on standard input and output\n";

}  // namespace

int main(int argc, char** argv) {
  // Comes first because it also ignores SIGPIPE, which must be done before the server writes.
  if (std::optional<int> status = tarn::startServer(argc, argv, "tarn-lsp", summary))
    return *status;
  return tarn::LanguageServer(STDIN_FILENO, STDOUT_FILENO).run();
}
