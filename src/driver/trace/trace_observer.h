#pragma once

// The run observer behind tarn-trace: writes where control goes to the trace stream.
//
// For each statement performed, one line: its position and its text form,
//   3:1 10 TELL x 5
// and after a labelled statement from which a COME FROM takes control, one more:
//   "  -> " then the COME FROM's text form, " at " and its position.
// With jumps only, just one line per jump: the labelled statement's position and label, then
// " -> " and the COME FROM as above:
//   3:1 10 -> COME FROM 10 at 5:1
// Positions are "line:column" of the statement's first token (its label, if it has one).
//
// Program output and the trace stay in order when both reach one terminal or file: the
// program's pending output is flushed before each trace line, and TracingIo flushes the trace
// before the program writes, reads or clears the screen.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "driver/output_stream.h"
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
    std::optional<std::uint64_t> stepLimit;
  };

  // Prepares every statement's trace text from the map that parsing `source` into `program`
  // filled.
  TraceObserver(const Program& program, std::string_view source, const SourceMap& map,
                OutputStream& programOutput, OutputStream& trace, Options options);

  void statementPerformed(const Statement& statement) override;
  void comeFromTaken(const Statement& labelled, const ComeFromStatement& comeFrom) override;

 private:
  struct StatementTrace {
    std::string line;      // "3:1 10 TELL x 5\n"
    std::string jumpFrom;  // "3:1 10", for labelled statements
    std::string jumpTo;    // "COME FROM 10 at 5:1\n", for COME FROMs
  };

  void write(std::string_view text);

  std::unordered_map<const Statement*, StatementTrace> statements_;
  OutputStream& programOutput_;
  OutputStream& trace_;
  Options options_;
  std::uint64_t steps_ = 0;
};

}  // namespace tarn
