#pragma once

#include <span>
#include <string_view>

#include "driver/console.h"
#include "driver/driver.h"

namespace tarn {

// The whole tarn-trace command: reads the arguments (without the program's own name), reads,
// parses and runs the source file as tarn does, with the program's output on the output stream,
// and writes the trace to the error stream. A parse error is reported as tarn reports it, then
// the source line with a caret under the offending token (under the open bracket left open for
// "Unterminated bracket"). Returns the exit status: tarn's, 0 after --help, or 1
// when the step limit stopped the run.
int runTrace(std::span<const std::string_view> arguments, const ProcessStreams& streams,
             Console& console);

// The process entry point over the real standard streams and terminal.
int runTraceMain(int argc, char** argv);

}  // namespace tarn
