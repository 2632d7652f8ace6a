#include <unistd.h>

#include <csignal>

#include "driver/lsp/language_server.h"

int main() {
  // A client that goes away must end the server through a failed write, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  return tarn::LanguageServer(STDIN_FILENO, STDOUT_FILENO).run();
}
