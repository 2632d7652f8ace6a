#pragma once

// The program's standard input and output under the debugger. Output is gathered and handed to
// the client in pieces (at most every 50 ms or 16 KiB, and whenever the run stops), so that a
// program that writes a byte at a time does not become a message a byte; BLANK is a form feed
// in the output. Input comes from a text given at launch or, without one, from the debug
// console through `console`, which may wait for the user.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "driver/debugger/debug_events.h"
#include "driver/debugger/run_history.h"
#include "interp/io.h"

namespace tarn {

class DebugIo final : public ProgramIo {
 public:
  using ConsoleReader = std::function<std::size_t(char* buffer, std::size_t capacity)>;

  DebugIo(DebugEvents& events, std::optional<std::string> input, ConsoleReader console)
      : events_(events), input_(std::move(input)), console_(std::move(console)) {}

  std::size_t readInput(char* buffer, std::size_t capacity) override;
  void writeOutput(const char* bytes, std::size_t count) override;
  void performBlank() override { writeOutput("\f", 1); }

  // Hands what is gathered to the client.
  void flush();
  IoOffsets offsets() const noexcept { return {inputBytes_, outputBytes_}; }

 private:
  static constexpr std::size_t pieceBytes = 16 * 1024;
  static constexpr std::chrono::milliseconds pieceTime{50};

  DebugEvents& events_;
  std::optional<std::string> input_;
  std::size_t inputAt_ = 0;
  ConsoleReader console_;
  std::string pending_;
  std::chrono::steady_clock::time_point lastFlush_ = std::chrono::steady_clock::now();
  std::uint64_t inputBytes_ = 0;
  std::uint64_t outputBytes_ = 0;
};

}  // namespace tarn
