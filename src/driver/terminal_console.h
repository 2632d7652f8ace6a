#pragma once

#include <string>

#include "driver/console.h"

namespace tarn {

// The console of a terminal described by terminfo (the TERM environment variable). A terminal
// without an entry gets the ANSI sequences ESC "[H" and ESC "[J", which nearly all emulators
// understand. The bytes go straight to the terminal's descriptor, so whoever buffers program
// output must flush it before calling home or clearToEnd.
class TerminalConsole final : public Console {
 public:
  explicit TerminalConsole(int fd) : fd_(fd) {}
  ~TerminalConsole() override { close(); }

  void open() override;
  void home() override;
  void clearToEnd() override;
  void close() noexcept override;

 private:
  void send(const std::string& sequence);

  int fd_;
  bool open_ = false;
  std::string home_;
  std::string clearToEnd_;
  // Terminfo cannot tell whether the cursor is visible, so closing makes it visible again, as it
  // is in a fresh shell; a program that hid it with its own escape codes gets it back.
  std::string cursorNormal_;
};

}  // namespace tarn
