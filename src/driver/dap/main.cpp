#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "driver/dap/dap_session.h"
#include "driver/lsp/message_stream.h"

namespace {

constexpr std::string_view usage =
    "tarn-dap: the Tarn debugger, speaking the Debug Adapter Protocol on standard input and "
    "output\n"
    "Usage: tarn-dap [--stdio]\n"
    "\n"
    "  --stdio    talk on standard input and output (the only way, and the default)\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

constexpr int usageStatus = 113;

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--stdio") continue;
    if (argument == "--help") {
      std::fwrite(usage.data(), 1, usage.size(), stdout);
      return 0;
    }
    if (argument == "--version") {
      std::fputs("tarn-dap 1.0\n", stdout);
      return 0;
    }
    std::fwrite(usage.data(), 1, usage.size(), stderr);
    return usageStatus;
  }
  // A client that goes away must end the adapter through a failed write, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  auto session = std::make_unique<tarn::DapSession>(STDOUT_FILENO);
  tarn::MessageReader reader(STDIN_FILENO);
  while (!session->finished()) {
    std::optional<tarn::MessageReader::Message> message = reader.next();
    if (!message) break;  // the client has gone
    if (!message->problem.empty()) {
      session->reportBadFrame(message->problem);
    } else {
      session->handle(message->body);
    }
  }
  // A run still inside one long statement cannot be stopped between statements; the process
  // ends without it.
  if (!session->shutDown(2.0)) std::_Exit(0);
  session.reset();
  return 0;
}
