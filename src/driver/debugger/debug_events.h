#pragma once

// What the debugger tells its client, from whichever thread it is on at the time: the run's own
// thread for stops found by running and for program output, the caller's for stops found by
// moving through the history. A client serialises its writes itself.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

enum class StopReason : std::uint8_t {
  entry,            // before the first statement
  step,             // a step or step-over finished, or a move through the history
  breakpoint,       // a line breakpoint
  labelBreakpoint,  // a breakpoint on a label
  dataBreakpoint,   // a watched variable, or the label a COME FROM names, changed
  pause,            // asked for
  failure,          // the statement about to end the run with a failure
  end,              // control ran off the end (only when asked to stop there)
};

struct DebugStop {
  StopReason reason;
  // One line for the user: why it stopped.
  std::string description;
  // More, where there is more to say (what a failure is about).
  std::string text;
  std::vector<int> breakpoints;
};

enum class OutputKind : std::uint8_t { program, note, error };

class DebugEvents {
 public:
  virtual ~DebugEvents() = default;
  virtual void stopped(const DebugStop& stop) = 0;
  virtual void output(OutputKind kind, std::string_view text) = 0;
  // The run is over: 0 after a complete run, 1 after a failure, -1 when it was terminated.
  virtual void ended(int status) = 0;
};

}  // namespace tarn
