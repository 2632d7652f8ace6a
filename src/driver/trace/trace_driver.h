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
//
// Whatever the program, the work beyond tarn's is linear in the source and in the trace
// written, and what is shown of a huge line, constant, string or value is a bounded window: an
// excerpt of at most 60 bytes each side of a parse error, found in one pass that keeps nothing
// per line; a decimal of more than 60 digits by its first and last 25 digits and its length,
// worked out without converting it whole; a text cut after 57 characters.
int runTrace(std::span<const std::string_view> arguments, const ProcessStreams& streams,
             Console& console);

// The process entry point over the real standard streams and terminal.
int runTraceMain(int argc, char** argv);

}  // namespace tarn
