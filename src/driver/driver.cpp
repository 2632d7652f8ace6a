#include "driver/driver.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "bigint/exception.h"
#include "driver/command_line.h"
#include "driver/output_stream.h"
#include "driver/source_file.h"
#include "driver/standard_io.h"
#include "driver/terminal_console.h"
#include "driver/usage.h"
#include "frontend/parse_program.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARN_DRIVER_ASAN 1
#endif
#endif
#ifndef TARN_DRIVER_ASAN
#define TARN_DRIVER_ASAN 0
#endif

namespace tarn {

namespace {

constexpr int successStatus = 0;

int runSteps(std::span<const std::string_view> arguments, const ProcessStreams& streams,
             OutputStream& output, Console& console) {
  std::optional<Invocation> invocation = parseCommandLine(arguments, streams.output);
  if (!invocation) {
    std::string_view usage = usageText();
    output.write(usage.data(), usage.size());
    return usageStatus;
  }
  std::unique_ptr<Program> program =
      parseProgram(readSourceFile(withDefaultExtension(invocation->fileName)));
  StandardIo io(streams.input, output, console, invocation->blankMode);
  // Only after parsing: a program with a syntax error never touches the screen.
  if (invocation->blankMode.kind == BlankMode::Kind::console) console.open();
  program->releaseTreeOnRun();
  program->run(io);
#if !defined(__SANITIZE_ADDRESS__) && !TARN_DRIVER_ASAN
  // Freeing a large program piece by piece was a fifth of its whole run, just before the
  // process ends and the system takes the memory back anyway. (Under the address sanitizer,
  // whose leak check would report it, it is freed as usual.)
  static_cast<void>(program.release());
#endif
  return successStatus;
}

}  // namespace

int runDriver(std::span<const std::string_view> arguments, const ProcessStreams& streams,
              Console& console) {
  return runReporting(streams, console, [&](OutputStream& output) {
    return runSteps(arguments, streams, output, console);
  });
}

int runMain(int argc, char** argv) {
  // A reader that closes the pipe early must give the error line, not kill the process.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  TerminalConsole console(STDOUT_FILENO);
  return runDriver(arguments, ProcessStreams{}, console);
}

}  // namespace tarn
