#pragma once

// A debugging session of one Tarn program: breakpoints, stepping forwards and backwards, the
// path of control that led to the current statement, and the variables at any step the
// history holds. The client (the Debug Adapter Protocol adapter, the playground) calls it from
// one thread; the program runs on a thread of its own, so that pause answers at once even in
// an endless loop, and the debugger reports through DebugEvents.
//
// Where the run stands is always "before a statement": the statement about to be performed
// (or the end of the program). A step performs one statement. Step over runs until the
// statement after the current one in source order is about to be performed: over a loop whose
// foot is the current statement, it stops after the loop. The history (RunHistory) holds the
// steps performed; the debugger shows any of them, and going forwards again from the past
// walks the history before the run itself goes on.
//
// The "stack" is the recent path of control, newest first: frame 0 is the current statement;
// each further frame is a jump, shown at the labelled statement that ended, with the COME FROM
// that took control and the label; its variables are those of that moment.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "driver/debugger/breakpoints.h"
#include "driver/debugger/debug_events.h"
#include "driver/debugger/debug_io.h"
#include "driver/debugger/program_view.h"
#include "driver/debugger/run_history.h"
#include "frontend/source_map.h"
#include "interp/image.h"
#include "interp/program.h"
#include "interp/run.h"
#include "interp/run_observer.h"

namespace tarn {

struct DebugOptions {
  // Memory the history may hold (steps and snapshots); the oldest steps go beyond it.
  std::size_t historyLimitBytes = std::size_t{128} << 20;
  bool stopOnEntry = false;
  // Stop when control runs off the end, so that the run can be looked at backwards.
  bool stopAtEnd = false;
  bool stopOnFailure = true;
  // The whole standard input; without it, input comes from provideInput.
  std::optional<std::string> input;
};

enum class DebugAction : std::uint8_t {
  continueForward,
  step,
  stepOver,
  stepBack,
  continueBackward
};

struct DebugFrame {
  std::string name;
  // The statement shown; none for the end of the program.
  std::optional<std::uint32_t> statement;
  // The step whose variables the frame shows.
  std::uint64_t step;
};

struct ShownValue {
  std::string name;
  std::string value;
  // The id that setDataBreakpoints takes to watch it.
  std::string dataId;
};

class Debugger {
 public:
  // Parses `source`; a ProgramParseException leaves the constructor.
  Debugger(std::string source, DebugEvents& events, DebugOptions options);
  Debugger(const Debugger&) = delete;
  Debugger& operator=(const Debugger&) = delete;
  // Ends the run (see terminate) and waits for its thread.
  ~Debugger();

  const ProgramView& view() const noexcept { return *view_; }
  const std::string& source() const noexcept { return source_; }

  // Breakpoints: each call replaces the set of its kind; allowed at any time.
  std::vector<BreakpointAnswer> setLineBreakpoints(const std::vector<LineBreakpoint>& lines);
  std::vector<BreakpointAnswer> setLabelBreakpoints(const std::vector<LabelBreakpoint>& labels);
  // Ids from ShownValue::dataId; an unknown id answers unverified.
  std::vector<BreakpointAnswer> setDataBreakpoints(const std::vector<std::string>& dataIds);
  void setStopOnFailure(bool stop);

  // Starts the run (once the client has set its breakpoints).
  void start();
  // Throws DebugError unless `action` can be carried out now.
  void checkResume(DebugAction action) const;
  // Carries out `action`; the stop it leads to comes as an event.
  void resume(DebugAction action);
  // Stops the run where it is; a no-op when it is not running.
  void pause();
  // Ends the run; its end comes as ended(-1).
  void terminate();
  bool running() const;
  bool ended() const;

  // Where the run stands, while it is stopped (DebugError otherwise).
  std::vector<DebugFrame> frames(std::size_t first, std::size_t count) const;
  std::vector<ShownValue> variables(std::uint64_t step) const;
  std::vector<ShownValue> comeFromValues(std::uint64_t step) const;
  // The value of a Tarn expression at a step, as variables show values.
  std::string evaluate(const std::string& text, std::uint64_t step) const;
  // Sets a variable to the value of an expression, at the newest step only; the new value.
  std::string setVariable(const std::string& name, const std::string& valueText);
  // Steps recorded, the earliest one still held and the memory the history holds, while the
  // run is stopped (DebugError otherwise): the run's thread writes the history without the lock.
  std::uint64_t stepsRecorded() const;
  std::uint64_t earliestStep() const;
  std::size_t historyBytes() const;
  // The bytes of output the program had written by a step.
  std::uint64_t outputAt(std::uint64_t step) const;
  std::size_t historyLimitBytes() const noexcept { return options_.historyLimitBytes; }

  // The stop at a failure, while the run is stopped there.
  std::optional<DebugStop> failureStop() const;

  // Standard input typed in the debug console: a line, given to the next ASK.
  void provideInput(const std::string& line);
  bool waitingForInput() const;

 private:
  class Observer;
  struct Terminated {};

  // Run-side: the run's thread.
  void runThread();
  void afterStatement(std::uint32_t index, bool dataChanged);
  void arriveAt(std::uint32_t pc, bool jumped, bool dataChanged);
  void failed(const Statement* failing, const ComeFromStatement* culprit, const Exception& failure);
  // Whether a watched variable or COME FROM label has just changed with the store into
  // variable `variable`; fills dataNews_.
  bool watchesChanged(std::uint32_t variable);
  // Stops the run here and waits for the client; returns when it resumes the run.
  void stopHere(std::unique_lock<std::mutex>& lock, DebugStop stop, std::uint32_t pc, bool jumped);
  // Waits while the client edits breakpoints; throws Terminated when asked to end.
  void serveInterrupt(std::unique_lock<std::mutex>& lock);
  std::size_t readConsole(char* buffer, std::size_t capacity);
  void setRunning(DebugAction action, std::uint32_t target);
  void updateInterrupt();
  // The statement a COME FROM takes control at after labelled statement `index`, none when no
  // COME FROM names its label, and nullopt when two do (the run fails right after).
  std::optional<std::uint32_t> nextAfterLabelled(std::uint32_t index) const;
  std::string failureText(const Statement* failing, const ComeFromStatement* culprit) const;
  void note(const std::string& text) const;

  // Client-side.
  // Sets the breakpoint bit of stopFlags_ from breakpoints_; while the run is held.
  void markBreakpoints();
  // Holds the run still (between statements, or waiting for input) while the caller edits
  // what the run reads.
  class Hold;
  void requireStopped() const;
  VariableValues valuesAt(std::uint64_t step) const;
  std::uint32_t pcAt(std::uint64_t step, bool* jumped = nullptr) const;
  // Moves through the history; false when the move reaches the newest step without stopping
  // and the run must go on.
  bool moveInHistory(DebugAction action);
  void showHistoryStop(StopReason reason, std::string description, std::vector<int> ids);
  bool dataChangeAt(const RunHistory::Step& step, VariableValues& before, const Int* stored) const;
  std::optional<Int> comeFromValue(std::uint32_t number, const VariableValues& values) const;
  // The run's current values.
  VariableValues liveValues() const { return currentValues(*run_, program_->variables().size()); }
  // The numbers of the COME FROMs whose label expressions read variable `variable`.
  std::span<const std::uint32_t> readers(std::uint32_t variable) const {
    return {image_->readers.data() + image_->readerStarts[variable],
            image_->readers.data() + image_->readerStarts[variable + 1]};
  }

  std::string source_;
  SourceMap map_;
  std::unique_ptr<Program> program_;
  std::unique_ptr<ProgramView> view_;
  DebugEvents& events_;
  DebugOptions options_;
  std::unique_ptr<Observer> observer_;
  DebugIo io_;
  std::unique_ptr<Image> image_;
  std::unique_ptr<Run> run_;
  RunHistory history_;
  Breakpoints breakpoints_;

  // What the run reads between statements without the lock; changed only while it is held
  // still. By statement (and one more for the end): whether arriving there needs a look.
  std::vector<std::uint8_t> stopFlags_;
  // By variable: whether a store into it needs a look (a watch on it or on a COME FROM that
  // reads it).
  std::vector<std::uint8_t> watchFlags_;
  std::vector<DataTarget> watches_;
  std::vector<int> watchIds_;
  // The value each watch had when last looked at.
  std::vector<std::optional<Int>> watchValues_;
  std::string dataNews_;
  bool stepEvery_ = false;
  std::uint32_t stepTarget_ = ProgramView::none;
  // A stop decided after a labelled statement waits for the COME FROM that takes control.
  bool deferred_ = false;
  bool deferredData_ = false;
  std::atomic<bool> interrupt_{false};

  // Shared between the client and the run, under mutex_.
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  enum class Phase : std::uint8_t { configuring, running, stopped, ended };
  Phase phase_ = Phase::configuring;
  std::optional<DebugAction> action_;
  bool pauseAsked_ = false;
  bool terminateAsked_ = false;
  int holds_ = 0;
  bool held_ = false;
  bool waitingInput_ = false;
  std::string consoleInput_;
  // Where the run stands when stopped: the statement about to be performed (statementCount()
  // at the end), whether a COME FROM took control to get there, and from which statement.
  std::uint32_t livePc_ = 0;
  bool liveJumped_ = false;
  std::uint32_t liveFrom_ = ProgramView::none;
  bool liveFailed_ = false;
  // The step shown: history_.steps() for the newest (the live state), less in the past.
  std::uint64_t viewStep_ = 0;
  StopReason lastReason_ = StopReason::entry;
  DebugStop lastLiveStop_{StopReason::entry, {}, {}, {}};
  // The step-over target to carry into the run when a walk through the history reaches its
  // newest step.
  std::uint32_t pendingTarget_ = ProgramView::none;
  // Label expressions of the COME FROMs for looking at past steps, made when first needed.
  mutable std::vector<std::optional<ExpressionProbe>> comeFromProbes_;

  std::thread thread_;
};

}  // namespace tarn
