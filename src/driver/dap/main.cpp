#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "driver/dap/dap_session.h"
#include "driver/lsp/message_stream.h"
#include "driver/lsp/server_start.h"

namespace {

constexpr std::string_view summary =
    "tarn-dap: the Tarn debugger, speaking the Debug Adapter Protocol on standard input and "
    "output\n";

}  // namespace

int main(int argc, char** argv) {
  if (std::optional<int> status = tarn::startServer(argc, argv, "tarn-dap", summary))
    return *status;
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
