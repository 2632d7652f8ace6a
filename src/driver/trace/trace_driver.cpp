#include "driver/trace/trace_driver.h"

#include <unistd.h>

#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bigint/exception.h"
#include "driver/output_stream.h"
#include "driver/source_file.h"
#include "driver/standard_io.h"
#include "driver/terminal_console.h"
#include "driver/trace/error_excerpt.h"
#include "driver/trace/trace_command_line.h"
#include "driver/trace/trace_observer.h"
#include "driver/trace/trace_usage.h"
#include "driver/trace/tracing_io.h"
#include "driver/usage.h"
#include "frontend/parse_program.h"
#include "frontend/source_map.h"

namespace tarn {

namespace {

constexpr int stoppedStatus = 1;

// Parses as tarn does; a parse error keeps its message and gains the lines that show where it
// stands, so the driver's one error line is followed by them.
std::unique_ptr<Program> parseShowingErrors(const std::string& source, SourceMap& map) {
  try {
    return parseProgram(source, &map);
  } catch (const Exception& failure) {
    if (!map.errorOffset) throw;
    throw Exception(failure.message() + "\n" + errorExcerpt(source, *map.errorOffset));
  }
}

int traceSteps(std::span<const std::string_view> arguments, const ProcessStreams& streams,
               OutputStream& output, Console& console) {
  std::optional<TraceInvocation> invocation = parseTraceCommandLine(arguments, streams.output);
  if (!invocation) {
    const std::string_view usage = traceUsageText();
    output.write(usage.data(), usage.size());
    return usageStatus;
  }
  // The source outlives the map, which views it.
  const std::string source = readSourceFile(withDefaultExtension(invocation->fileName));
  SourceMap map;
  const std::unique_ptr<Program> program = parseShowingErrors(source, map);

  OutputStream trace(streams.error);
  TraceObserver observer(*program, source, map, output, trace,
                         {invocation->jumpsOnly, invocation->stepLimit});
  StandardIo standardIo(streams.input, output, console, invocation->blankMode);
  TracingIo io(standardIo, trace);
  if (invocation->blankMode.kind == BlankMode::Kind::console) console.open();
  try {
    program->run(io, &observer);
  } catch (const StepLimitReached& stop) {
    output.flush();
    const std::string note =
        "tarn-trace: stopped after " + std::to_string(stop.steps) + " statements\n";
    trace.write(note.data(), note.size());
    trace.flush();
    return stoppedStatus;
  } catch (...) {
    // The trace up to the failure goes out before the driver's error line. The program's own
    // output is already flushed whenever trace is pending, so the order holds.
    try {
      trace.flush();
    } catch (const Exception&) {
      // The failure being reported matters more than the trace lost with it.
    }
    throw;
  }
  trace.flush();
  return 0;
}

}  // namespace

int runTrace(std::span<const std::string_view> arguments, const ProcessStreams& streams,
             Console& console) {
  return runReporting(streams, console, [&](OutputStream& output) {
    return traceSteps(arguments, streams, output, console);
  });
}

int runTraceMain(int argc, char** argv) {
  // A reader that closes a pipe early must give the error line, not kill the process.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  TerminalConsole console(STDOUT_FILENO);
  return runTrace(arguments, ProcessStreams{}, console);
}

}  // namespace tarn
