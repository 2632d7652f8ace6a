#pragma once

// The frame of every program built on the driver, terminal or not: a buffered stream over the
// output descriptor, and any failure turned into one "Error: " line after what was written.

#include <functional>

#include "driver/console.h"
#include "driver/output_stream.h"

namespace tarn {

// The descriptors a run is connected to.
struct ProcessStreams {
  int input = 0;
  int output = 1;
  int error = 2;
};

// What runDriver does around the command itself, for every program built on this driver:
// runs `steps` with a buffered stream over the output descriptor, flushes it, and turns any
// failure that leaves `steps` into one "Error: " line on the error stream, after what the program
// wrote. The console is closed on every way out. Returns the status from `steps`, or 1 after a
// reported failure.
int runReporting(const ProcessStreams& streams, Console& console,
                 const std::function<int(OutputStream& output)>& steps);

}  // namespace tarn
