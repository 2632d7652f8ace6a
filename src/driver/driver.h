#pragma once

#include <span>
#include <string_view>

#include "driver/console.h"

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

// The process entry point over the real standard streams and terminal.
int runMain(int argc, char** argv);

}  // namespace tarn
