#pragma once

// The breakpoints of a debugging session: on the statements that start on a source line, on the
// statement with a label, each with an optional condition (a Tarn expression, true when not
// zero), a hit condition and a log message (a logpoint logs instead of stopping); and data
// breakpoints on a variable or on the label a COME FROM names, which stop when it changes.
//
// A hit condition is a number N, optionally after an operator: "N" or ">= N" stops from the
// Nth hit on, "== N" at the Nth only, "> N", "< N", "<= N", "% N" at every Nth.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "driver/debugger/expression_probe.h"
#include "driver/debugger/program_view.h"

namespace tarn {

struct BreakpointOptions {
  std::string condition;     // empty for none
  std::string hitCondition;  // empty for none
  std::string logMessage;    // empty for none: "{expression}" parts are replaced by values
};

struct LineBreakpoint {
  std::size_t line;
  BreakpointOptions options;
};

struct LabelBreakpoint {
  std::string label;
  BreakpointOptions options;
};

struct BreakpointAnswer {
  int id = 0;
  bool verified = false;
  // Where it stands (the line it was asked for, or the nearest line with a statement).
  std::optional<std::size_t> line;
  std::string message;
};

// A data breakpoint's target: a variable or a COME FROM, by its index among the program's.
struct DataTarget {
  enum class Kind : std::uint8_t { variable, comeFrom };
  Kind kind;
  std::uint32_t index;
};

class Breakpoints {
 public:
  enum class Verdict : std::uint8_t { pass, stop, log };
  struct Hit {
    Verdict verdict = Verdict::pass;
    std::vector<int> ids;
    bool byLabel = false;
    std::string log;  // the lines logpoints wrote
  };

  explicit Breakpoints(const ProgramView& view);

  // Each replaces the set of its kind.
  std::vector<BreakpointAnswer> setLines(const std::vector<LineBreakpoint>& lines);
  std::vector<BreakpointAnswer> setLabels(const std::vector<LabelBreakpoint>& labels);

  // An id for a breakpoint kept elsewhere (a data breakpoint), unique among all of them.
  int newId() noexcept { return nextId_++; }
  // Whether a breakpoint of either kind is set on statement `index`.
  bool at(std::uint32_t index) const noexcept { return !byStatement_[index].empty(); }
  // What the breakpoints on statement `index` say with these values; `counting` counts the hit
  // (a run going forwards) or not (a walk through the history, where hit conditions and
  // logpoints are left out).
  Hit evaluate(std::uint32_t index, const VariableValues& values, bool counting);

 private:
  enum class HitOperator : std::uint8_t { none, atLeast, exactly, greater, less, atMost, every };
  struct Breakpoint {
    int id;
    bool byLabel;
    std::vector<std::uint32_t> statements;
    std::optional<ExpressionProbe> condition;
    HitOperator hitOperator = HitOperator::none;
    std::uint64_t hitCount = 0;
    std::uint64_t hitTarget = 0;
    // The log message in pieces: text, then expression, then text, ...
    std::vector<std::string> logTexts;
    std::vector<ExpressionProbe> logProbes;
    bool logs = false;
  };

  // Prepares a breakpoint's options; a message for the user when one does not read.
  std::optional<std::string> prepare(Breakpoint& breakpoint, const BreakpointOptions& options);
  bool hitPasses(const Breakpoint& breakpoint) const;
  std::string logLine(Breakpoint& breakpoint, const VariableValues& values);
  void replace(bool byLabel, std::vector<Breakpoint> fresh);

  const ProgramView& view_;
  std::vector<Breakpoint> breakpoints_;
  // For each statement, the breakpoints (positions in breakpoints_) set on it.
  std::vector<std::vector<std::uint32_t>> byStatement_;
  int nextId_ = 1;
};

}  // namespace tarn
