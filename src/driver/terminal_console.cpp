#include "driver/terminal_console.h"

#include <unistd.h>

#include <cerrno>

#include "bigint/exception.h"

// Last: term.h defines macros with common names (lines, columns, ...).
#include <term.h>

namespace tarn {

namespace {

// tputs hands over the bytes one at a time, with no context; the console collects them here while
// one capability is expanded.
std::string* expansion = nullptr;

int collectByte(int byte) {
  expansion->push_back(static_cast<char>(byte));
  return byte;
}

bool present(const char* capability) {
  return capability != nullptr && capability != reinterpret_cast<const char*>(-1);
}

// The capability's bytes with its padding expanded, or empty when the terminal lacks it.
std::string expand(const char* capability) {
  std::string bytes;
  if (!present(capability)) return bytes;
  expansion = &bytes;
  ::tputs(capability, 1, collectByte);
  expansion = nullptr;
  return bytes;
}

std::string capability(const char* name) {
  return expand(::tigetstr(name));
}

}  // namespace

void TerminalConsole::open() {
  if (open_) return;
  open_ = true;
  int error = 0;
  if (::setupterm(nullptr, fd_, &error) == 0) {  // OK, which only curses.h names
    home_ = capability("home");
    if (home_.empty()) {
      const char* cursorAddress = ::tigetstr("cup");
      if (present(cursorAddress)) home_ = expand(::tiparm(cursorAddress, 0, 0));
    }
    clearToEnd_ = capability("ed");
    // Right after home, clearing the whole screen is the same as clearing to its end.
    if (clearToEnd_.empty()) clearToEnd_ = capability("clear");
    cursorNormal_ = capability("cnorm");
    // The sequences are copied out; the description itself is no longer needed.
    TERMINAL* description = ::set_curterm(nullptr);
    ::del_curterm(description);
  }
  if (home_.empty()) home_ = "\x1b[H";
  if (clearToEnd_.empty()) clearToEnd_ = "\x1b[J";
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
