// The playground's way into the interpreter: runs one program for the page's worker.
//
// The worker hands over the source before it calls tarnPlaygroundRun; the module's few system
// calls (host_streams.js) read it as /program.tn, and standard input, output and the error line
// as descriptors 0, 1 and 2: a read asks the worker for bytes (which may wait for a line the
// user types), writes reach the page. From there on the driver's own pieces do the work: the
// option rules, the usage text, the whole-file read and StandardIo with its BLANK modes, so the
// page behaves as tarn does. The console BLANK mode clears the page's terminal.
//
// What tarn's entry point adds around this (the error line after what was written, and the
// exit statuses) is the driver's runReporting, which does not touch the terminal.

#include <emscripten.h>
#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bigint/exception.h"
#include "driver/blank_mode.h"
#include "driver/command_line.h"
#include "driver/console.h"
#include "driver/error_place.h"
#include "driver/output_stream.h"
#include "driver/run_reporting.h"
#include "driver/source_file.h"
#include "driver/standard_io.h"
#include "driver/trace/source_lines.h"
#include "driver/usage.h"
#include "frontend/parse_exception.h"
#include "frontend/parse_program.h"
#include "frontend/source_map.h"
#include "interp/come_from_statement.h"
#include "interp/program.h"
#include "interp/run_observer.h"

// The page's side of a run; Module.host is the object the worker passes in.
// clang-format off
EM_JS(void, hostClearOutput, (), { Module.host.clearOutput(); });
EM_JS(void, hostParseError, (double offset, double line, double column, bool atEnd), {
  Module.host.parseError(offset, line, column, atEnd);
});
// The steps so far and the jumps so far, in one call: for each jump its source lines and count
// (three numbers in `numbers`), and for those from `firstNew` on, which the page has not seen
// yet, the label and the COME FROM's text (two strings each, in `texts`, each ending with a 0).
EM_JS(void, hostProgress, (double steps, const double* numbers, double jumpCount,
                           const char* texts, double firstNew), {
  const fresh = [];
  for (let at = texts, i = firstNew; i < jumpCount; i++) {
    const label = UTF8ToString(at);
    at += lengthBytesUTF8(label) + 1;
    const comeFrom = UTF8ToString(at);
    at += lengthBytesUTF8(comeFrom) + 1;
    fresh.push({label, comeFrom});
  }
  Module.host.progress(steps, HEAPF64.slice(numbers >> 3, (numbers >> 3) + 3 * jumpCount), fresh);
});
EM_JS(void, hostRunFailed, (double failingLine, double culpritLine), {
  Module.host.runFailed(failingLine, culpritLine);
});
EM_JS(double, hostNow, (), { return performance.now(); });
// clang-format on

namespace tarn {

namespace {

constexpr int successStatus = 0;
// Not a status tarn has: the run was cut off by the step budget.
constexpr int budgetStatus = -1;

// The output pane, which BLANK clears in the console mode. StandardIo flushes the program's
// output before it clears, so the pane receives the bytes and the clear in order.
class PaneConsole final : public Console {
 public:
  void open() override {}
  void home() override {}
  void clearToEnd() override { hostClearOutput(); }
  void close() noexcept override {}
};

// Thrown by the observer when the budget is used up; no Exception, so nothing reports it as a
// failure of the program.
struct StepBudgetReached {};

// Counts steps against the budget, counts which COME FROM took control after which labelled
// statement, and keeps the page up to date during a long run: its output and the jumps so far,
// a few times a second, so that a run the user stops has shown what it did. All of it stays in
// the module between those moments: a statement costs one count down, a jump one comparison
// and one count; the page gets the jumps in one batch.
class PlaygroundObserver final : public RunObserver {
 public:
  PlaygroundObserver(std::uint64_t stepBudget, bool traceJumps, OutputStream& output,
                     const Program& program, const SourceMap& map, const SourceLines& lines)
      : stepBudget_(stepBudget), traceJumps_(traceJumps), output_(output), lastTick_(hostNow()) {
    const auto& statements = program.statements();
    for (std::size_t i = 0; i < statements.size() && i < map.statementOffsets.size(); ++i) {
      lineOf_.emplace(statements[i], lines.position(map.statementOffsets[i]).line);
    }
    startStretch();
  }

  void statementPerformed(const Statement&) override {
    if (--stretchLeft_ == 0) [[unlikely]]
      endStretch();
  }

  void comeFromTaken(const Statement& labelled, const ComeFromStatement& comeFrom) override {
    // A loop takes the same jump again and again: try the last one before the table.
    if (last_ != nullptr && lastLabelled_ == &labelled && lastComeFrom_ == &comeFrom) {
      ++*last_;
      return;
    }
    if (!traceJumps_) return;
    auto [found, added] = jumpIndex_.try_emplace(JumpKey{&labelled, &comeFrom}, jumps_.size());
    if (added) {
      const Statement& target = comeFrom;
      jumps_.push_back(Jump{lineOf(&labelled), lineOf(&target), 0});
      texts_ += labelled.label()->toString();
      texts_ += '\0';
      texts_ += target.toString();
      texts_ += '\0';
    }
    lastLabelled_ = &labelled;
    lastComeFrom_ = &comeFrom;
    last_ = &jumps_[found->second].count;
    ++*last_;
  }

  void runFailed(const Statement* failing, const ComeFromStatement* culprit,
                 const Exception&) override {
    hostRunFailed(lineOf(failing), lineOf(culprit));
  }

  // The jumps and the count of steps so far; the texts of the jumps are sent once.
  void report() {
    static_assert(sizeof(Jump) == 3 * sizeof(double));
    hostProgress(static_cast<double>(steps()), reinterpret_cast<const double*>(jumps_.data()),
                 static_cast<double>(jumps_.size()), texts_.c_str(), static_cast<double>(sent_));
    sent_ = jumps_.size();
    texts_.clear();
  }

 private:
  // Doubles, so that the page reads them as one array.
  struct Jump {
    double fromLine;
    double toLine;
    double count;
  };
  using JumpKey = std::pair<const Statement*, const ComeFromStatement*>;
  struct JumpKeyHash {
    std::size_t operator()(const JumpKey& key) const noexcept {
      return std::hash<const void*>()(key.first) * 31 + std::hash<const void*>()(key.second);
    }
  };
  // Steps are counted in stretches that end at the budget or at the next look at the clock.
  static constexpr std::uint64_t ticksEvery = 1 << 16;

  std::uint64_t steps() const { return stretchStart_ + (stretch_ - stretchLeft_); }

  void startStretch() {
    stretch_ = ticksEvery;
    if (stepBudget_ != 0) stretch_ = std::min(stretch_, stepBudget_ - stretchStart_);
    stretchLeft_ = stretch_;
  }

  void endStretch() {
    stretchStart_ += stretch_;
    stretchLeft_ = 0;
    stretch_ = 0;
    if (stretchStart_ == stepBudget_) throw StepBudgetReached{};
    startStretch();
    double now = hostNow();
    if (now - lastTick_ < 100) return;
    lastTick_ = now;
    output_.flush();
    report();
  }

  // The source line of a statement; 0 for none.
  double lineOf(const Statement* statement) const {
    auto found = lineOf_.find(statement);
    return found == lineOf_.end() ? 0 : static_cast<double>(found->second);
  }

  std::uint64_t stepBudget_;
  bool traceJumps_;
  OutputStream& output_;
  double lastTick_;
  std::uint64_t stretchStart_ = 0;
  std::uint64_t stretch_ = 0;
  std::uint64_t stretchLeft_ = 0;
  std::unordered_map<const Statement*, std::size_t> lineOf_;
  std::vector<Jump> jumps_;
  std::unordered_map<JumpKey, std::size_t, JumpKeyHash> jumpIndex_;
  // The texts of the jumps not yet reported, and how many jumps the page has.
  std::string texts_;
  std::size_t sent_ = 0;
  const Statement* lastLabelled_ = nullptr;
  const ComeFromStatement* lastComeFrom_ = nullptr;
  double* last_ = nullptr;
};

// The step budget is a count of statements performed; 0 means none. Without a budget and
// without the jumps the run goes unobserved, which makes a loop of small statements run in about
// half the time (one call fewer per statement).
int runSteps(std::string_view option, std::uint64_t stepBudget, bool traceJumps,
             OutputStream& output, Console& console) {
  BlankMode blankMode;
  if (!option.empty()) {
    std::optional<BlankMode> chosen = parseOption(option, output.fd());
    if (!chosen) {
      std::string_view usage = usageText();
      output.write(usage.data(), usage.size());
      return usageStatus;
    }
    blankMode = *chosen;
  }
  std::string source = readSourceFile("/program.tn");
  SourceLines lines(source);
  SourceMap map;
  std::unique_ptr<Program> program;
  try {
    program = parseProgram(source, &map);
  } catch (const ProgramParseException& failure) {
    // Pointed at where tarn-trace and the language server point: for an unterminated bracket,
    // the open bracket rather than where the close one was due.
    std::size_t offset = errorPlace(source, failure.message(), failure.offset());
    // A program that ends too soon has its error where the last token stops.
    bool atEnd = offset >= source.size();
    if (atEnd) {
      std::size_t last = source.find_last_not_of("\t\n\v\f\r ");
      offset = last == std::string::npos ? 0 : last + 1;
    }
    SourcePosition at = lines.position(offset);
    hostParseError(static_cast<double>(offset), static_cast<double>(at.line),
                   static_cast<double>(at.column), atEnd);
    throw;
  }

  StandardIo io(ProcessStreams{}.input, output, console, blankMode);
  if (blankMode.kind == BlankMode::Kind::console) console.open();
  if (stepBudget == 0 && !traceJumps) {
    program->run(io);
    return successStatus;
  }
  PlaygroundObserver observer(stepBudget, traceJumps, output, *program, map, lines);
  int status = successStatus;
  try {
    program->run(io, &observer);
  } catch (const StepBudgetReached&) {
    status = budgetStatus;
  } catch (...) {
    observer.report();
    throw;
  }
  observer.report();
  return status;
}

// Runs `steps` inside the driver's own frame: the error line after the output already
// written, and the exit statuses, as tarn's entry point gives them.
int reportFailures(const std::function<int(OutputStream&, Console&)>& steps) {
  PaneConsole console;
  return runReporting(ProcessStreams{}, console,
                      [&](OutputStream& stream) { return steps(stream, console); });
}

}  // namespace

}  // namespace tarn

// Runs /program.tn; standard input comes from the worker. `option` is a tarn option ("-r", "-5",
// ...) or empty; `stepBudget` counts statements, 0 for none; `traceJumps` asks for the jumps taken.
// Returns tarn's exit status (0, 1 or 113), or -1 when the budget ran out.
extern "C" EMSCRIPTEN_KEEPALIVE int tarnPlaygroundRun(const char* option, double stepBudget,
                                                      bool traceJumps) {
  auto budget = static_cast<std::uint64_t>(stepBudget);
  return tarn::reportFailures([&](tarn::OutputStream& output, tarn::Console& console) {
    return tarn::runSteps(option, budget, traceJumps, output, console);
  });
}
