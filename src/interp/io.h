#pragma once

// What a running program is connected to. The interpreter reads standard input, writes standard
// output and carries out BLANK only through this interface, so that tests and embedders can run
// programs on in-memory streams; the driver wires in the real standard streams and the console.

#include <cstddef>

namespace tarn {

class ProgramIo {
 public:
  virtual ~ProgramIo() = default;

  // Reads up to `capacity` bytes of input into `buffer` and returns how many were read; 0 means
  // the end of input (a closed or failing input counts as the end). An implementation connected
  // to a terminal flushes pending output first, so a prompt shows before the program waits.
  virtual std::size_t readInput(char* buffer, std::size_t capacity) = 0;
  // Writes program output. A write that fails throws the failure "unable to write to stream".
  virtual void writeOutput(const char* bytes, std::size_t count) = 0;
  // Carries out BLANK once in the selected mode.
  virtual void performBlank() = 0;
};

}  // namespace tarn
