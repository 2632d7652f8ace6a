#pragma once

// The run observer behind tarn-trace: writes where control goes to the trace stream.
//
// For each statement performed, one line: its position and its text (see trace_text.h),
//   3:1 10 TELL x 5
// and after a labelled statement from which a COME FROM takes control, one more:
//   "  -> " then the COME FROM's text, " at " and its position.
// With jumps only, just one line per jump: the labelled statement's position and label, then
// " -> " and the COME FROM as above:
//   3:1 10 -> COME FROM 10 at 5:1
// With values, after each CALL and ASK the value it stored:
//   "  a = 18"
// When the run fails, the statement that failed, and for a failure of a label expression the
// COME FROM whose expression it was, with the value it had:
//   7:3 CALL b a  <- fails here
//     because COME FROM (19 + SGN((10 - a))) at 5:1 has the value 18
// and for two COME FROMs that take control after one label, both:
//   9:1 30 TELL "in"  <- fails here: two COME FROMs take control after it
//     because COME FROM 30 at 10:1 has the value 30
//     and COME FROM (10 + 20) at 11:1 has the value 30
// A failure in the check before the first statement names the COME FROM that failed it:
//   12:1 COME FROM 77  <- fails the check before the first statement
// Positions are "line:column" of the statement's first token (its label, if it has one).
//
// Program output and the trace stay in order when both reach one terminal or file: the
// program's pending output is flushed before each trace line, and TracingIo flushes the trace
// before the program writes, reads or clears the screen. When they share one, a trace line
// after program output that ended inside a line starts with a line end of its own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "driver/output_stream.h"
#include "driver/trace/tracing_io.h"
#include "frontend/source_map.h"
#include "interp/program.h"
#include "interp/run_observer.h"

namespace tarn {

// Thrown by TraceObserver when the step limit has been reached; not a failure of the program,
// so it is no Exception and the driver's error line does not report it.
struct StepLimitReached {
  std::uint64_t steps;
};

class TraceObserver final : public RunObserver {
 public:
  struct Options {
    bool jumpsOnly = false;
    bool values = false;
    std::optional<std::uint64_t> stepLimit;
    // Whether program output and trace reach the same terminal or file.
    bool sharedOutput = false;
  };

  // Prepares every statement's trace text from the map that parsing `source` into `program`
  // filled.
  TraceObserver(const Program& program, std::string_view source, const SourceMap& map,
                OutputStream& programOutput, OutputStream& trace, TracingIo& io, Options options);

  void runStarted(const Run& run) override { run_ = &run; }
  void statementPerformed(const Statement& statement) override;
  void comeFromTaken(const Statement& labelled, const ComeFromStatement& comeFrom) override;
  void runFailed(const Statement* failing, const ComeFromStatement* culprit,
                 const Exception& failure) override;
  // Writes a line of tarn-trace's own (the note of a stop) as trace lines are written.
  void writeNote(std::string_view text) { writeLine(text); }

 private:
  struct StatementTrace {
    std::string position;  // "3:1"
    std::string text;      // "10 TELL x 5"
  };

  // Writes one whole trace line (given without its line feed).
  void writeLine(std::string_view text);
  std::string storedValue(const Statement& statement) const;
  const StatementTrace& traceOf(const Statement& statement) const {
    return statements_.at(&statement);
  }

  const Program& program_;
  const Run* run_ = nullptr;
  std::unordered_map<const Statement*, StatementTrace> statements_;
  OutputStream& programOutput_;
  OutputStream& trace_;
  TracingIo& io_;
  Options options_;
  std::uint64_t steps_ = 0;
};

}  // namespace tarn
