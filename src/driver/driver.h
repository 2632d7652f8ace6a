#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "driver/console.h"
#include "driver/output_stream.h"

namespace tarn {

// The descriptors a run is connected to.
struct ProcessStreams {
  int input = 0;
  int output = 1;
  int error = 2;
};

// The whole command: reads the arguments (the user's, without the program's own name), reads
// and parses the source file, runs it, and reports any failure as one "Error: " line on the error
// stream. Returns the exit status: 0 after a complete run, 1 after a reported failure, 113 after
// the usage text. The console is used only in the console BLANK mode and is closed on every way
// out.
int runDriver(std::span<const std::string_view> arguments, const ProcessStreams& streams,
              Console& console);

// What runDriver does around the command itself, for every executable built on this driver:
// runs `steps` with a buffered stream over the output descriptor, flushes it, and turns any
// failure that leaves `steps` into one "Error: " line on the error stream, after what the program
// wrote. The console is closed on every way out. Returns the status from `steps`, or 1 after a
// reported failure.
int runReporting(const ProcessStreams& streams, Console& console,
                 const std::function<int(OutputStream& output)>& steps);

// The process entry point over the real standard streams and terminal.
int runMain(int argc, char** argv);

}  // namespace tarn
