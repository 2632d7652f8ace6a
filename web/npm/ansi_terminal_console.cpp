// The terminal console of the tarn command for Node. Native tarn asks terminfo for the
// sequences; terminfo has no WebAssembly build, so this one sends what native tarn sends on a
// terminal without a terminfo entry, ESC "[H" and ESC "[J", which the emulators people use
// understand, and makes the cursor visible again on the way out as their cnorm does.

#include <unistd.h>

#include <cerrno>

#include "bigint/exception.h"
#include "driver/terminal_console.h"

namespace tarn {

void TerminalConsole::open() {
  if (open_) return;
  open_ = true;
  home_ = "\x1b[H";
  clearToEnd_ = "\x1b[J";
  cursorNormal_ = "\x1b[?25h";
}

void TerminalConsole::home() {
  send(home_);
}

void TerminalConsole::clearToEnd() {
  send(clearToEnd_);
}

void TerminalConsole::close() noexcept {
  if (!open_) return;
  open_ = false;
  try {
    send(cursorNormal_);
  } catch (const Exception&) {
    // Nothing more can be done for a terminal that no longer takes output.
  }
}

void TerminalConsole::send(const std::string& sequence) {
  const char* bytes = sequence.data();
  std::size_t count = sequence.size();
  while (count > 0) {
    ssize_t written = ::write(fd_, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw Exception("unable to write to stream");
    }
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
}

}  // namespace tarn
