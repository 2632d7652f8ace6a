#pragma once

#include <span>
#include <string_view>

#include "driver/console.h"
#include "driver/run_reporting.h"

namespace tarn {

// The whole command: reads the arguments (the user's, without the program's own name), reads
// and parses the source file, runs it, and reports any failure as one "Error: " line on the error
// stream. Returns the exit status: 0 after a complete run, 1 after a reported failure, 113 after
// the usage text. The console is used only in the console BLANK mode and is closed on every way
// out.
int runDriver(std::span<const std::string_view> arguments, const ProcessStreams& streams,
              Console& console);

// The process entry point over the real standard streams and terminal.
int runMain(int argc, char** argv);

}  // namespace tarn
