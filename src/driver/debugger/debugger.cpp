/*
 * Runs a Tarn program on a thread of its own while the client's thread stops it, looks at it,
 * changes it and moves through its recorded steps. Observer hears of each statement performed;
 * when a flag is set, control goes through afterStatement or comeFromTaken to arriveAt and on to
 * stopHere, which waits until resume leaves an action. mutex_ guards what the two threads share,
 * interrupt_ draws a running program to it, and Hold keeps the run still while breakpoints change.
 * start comes first and works once; resume and the inspecting calls need a stopped run.
 */
#include "driver/debugger/debugger.h"

#include <algorithm>
#include <utility>

#include "bigint/exception.h"
#include "driver/debugger/debug_error.h"
#include "driver/trace/trace_text.h"
#include "frontend/parse_program.h"
#include "interp/come_from_statement.h"
#include "interp/compile.h"
#include "interp/exceptions.h"
#include "interp/variable.h"

namespace tarn {

namespace {

// Separate bits in stopFlags_, so that setting breakpoints anew does not lose the target of a
// step-over under way, and the reverse.
constexpr std::uint8_t breakpointFlag = 1;
constexpr std::uint8_t targetFlag = 2;

// Two missing values are the same; a missing one and a present one differ, so a variable's first
// value counts as a change.
bool sameValue(const std::optional<Int>& a, const std::optional<Int>& b) {
  return a.has_value() == b.has_value() && (!a || a->equals(*b));
}

std::string shown(const std::optional<Int>& value) {
  return value ? valueText(*value) : std::string("no value");
}

bool backwards(DebugAction action) {
  return action == DebugAction::stepBack || action == DebugAction::continueBackward;
}

}  // namespace

// The run's side: where control is, kept as the run goes. Between two statements this is only
// the record of the step and a few flag tests; everything else waits for a flag.
class Debugger::Observer final : public RunObserver {
 public:
  explicit Observer(Debugger& debugger) : d_(debugger) {}

  void statementPerformed(const Statement& statement) override {
    // Control usually goes on to the next statement, so the guess in expected_ is checked by
    // address first and the search by indexOf is left for when it is wrong.
    std::uint32_t index = expected_;
    if (index >= d_.view_->statementCount() || &d_.view_->statement(index) != &statement)
        [[unlikely]] {
      index = d_.view_->indexOf(statement);
    }
    // Must come before jumped_ is cleared, since the step records how control reached this
    // statement, not how it leaves.
    d_.history_.record(index, jumped_, d_.io_.outputBytes());
    jumped_ = false;
    expected_ = index + 1;
    from_ = index;
    d_.deferred_ = false;
    const std::uint32_t assigned = d_.view_->assigned(index);
    const bool data =
        assigned != ProgramView::none && d_.watchFlags_[assigned] && d_.watchesChanged(assigned);
    // index + 1 is in range even for the last statement, because stopFlags_ has one extra entry
    // for the end. A relaxed load is enough: the flag only sends the run to arriveAt, which reads
    // the real state under mutex_, and a flag seen late costs one more statement.
    if ((d_.stopFlags_[index + 1] | d_.interrupt_.load(std::memory_order_relaxed) | data |
         d_.stepEvery_) != 0) [[unlikely]] {
      d_.afterStatement(index, data);
    }
  }

  // Comes after statementPerformed for the labelled statement, and replaces its guess: control now
  // stands before the COME FROM, not before the next statement in source order.
  void comeFromTaken(const Statement&, const ComeFromStatement& comeFrom) override {
    expected_ = d_.view_->comeFromStatement(comeFrom.number());
    jumped_ = true;
    if ((d_.stopFlags_[expected_] | d_.interrupt_.load(std::memory_order_relaxed) | d_.deferred_ |
         d_.stepEvery_) != 0) [[unlikely]] {
      // The exchange clears deferredData_, so one change is not reported again at a later jump.
      d_.arriveAt(expected_, true, std::exchange(d_.deferredData_, false));
    }
  }

  void runFailed(const Statement* failing, const ComeFromStatement* culprit,
                 const Exception& failure) override {
    d_.failed(failing, culprit, failure);
  }

  // The statement being performed or about to be, and whether a COME FROM took control to
  // reach it from from_, the last statement performed.
  std::uint32_t expected_ = 0;
  bool jumped_ = false;
  // Stays none until a statement has been performed; frames then shows no jump for the live
  // position.
  std::uint32_t from_ = ProgramView::none;

 private:
  Debugger& d_;
};

// Holds the run still while the client changes what the run reads without the lock.
class Debugger::Hold {
 public:
  // When the run is not started, stopped, ended or waiting for input, having mutex_ is enough.
  // Otherwise the run reads its flags without the lock, so it is asked to halt in serveInterrupt
  // first.
  explicit Hold(Debugger& debugger) : d_(debugger), lock_(debugger.mutex_) {
    if (d_.phase_ != Phase::running || d_.waitingInput_) return;
    counted_ = true;
    ++d_.holds_;
    d_.updateInterrupt();
    // Waiting gives up mutex_, which the run needs to report itself held. The run may also stop,
    // end or begin to wait for input instead, and each of these will do.
    d_.changed_.wait(lock_,
                     [&] { return d_.held_ || d_.phase_ != Phase::running || d_.waitingInput_; });
  }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
  // This body runs before lock_ is destroyed, so holds_ changes under mutex_, and the woken run
  // goes on only once the lock is released.
  ~Hold() {
    if (!counted_) return;
    --d_.holds_;
    d_.updateInterrupt();
    d_.changed_.notify_all();
  }

 private:
  Debugger& d_;
  std::unique_lock<std::mutex> lock_;
  // Only a Hold that raised holds_ may lower it: the phase may have changed since the constructor
  // looked.
  bool counted_ = false;
};

// Parses and compiles at once, but performs nothing until start. stopFlags_ has one entry more
// than there are statements: in a program of 5, entries 0 to 4 are the statements and entry 5 is
// the end.
Debugger::Debugger(std::string source, DebugEvents& events, DebugOptions options)
    : source_(std::move(source)),
      program_(parseProgram(source_, &map_)),
      view_(std::make_unique<ProgramView>(*program_, source_, map_)),
      events_(events),
      options_(std::move(options)),
      observer_(std::make_unique<Observer>(*this)),
      io_(events, options_.input,
          [this](char* buffer, std::size_t capacity) { return readConsole(buffer, capacity); }),
      image_(std::make_unique<Image>(compile(*program_, true))),
      run_(std::make_unique<Run>(*image_, io_)),
      history_(*view_, options_.historyLimitBytes),
      breakpoints_(*view_),
      stopFlags_(view_->statementCount() + 1, 0),
      watchFlags_(program_->variables().size(), 0),
      comeFromProbes_(program_->comeFroms().size()) {
  history_.attach(*run_);
}

// terminate wakes a run that is stopped or waiting for input. The join is needed because the
// thread uses this object's members, and it lasts as long as the statement being performed.
Debugger::~Debugger() {
  terminate();
  if (thread_.joinable()) thread_.join();
}

// ---- the run's thread ------------------------------------------------------------------------

void Debugger::runThread() {
  int status = 0;
  try {
    if (options_.stopOnEntry) {
      std::unique_lock lock(mutex_);
      // The entry stop waits inside stopHere like any other, so a terminate during it arrives as
      // Terminated in the handlers below.
      stopHere(lock, {StopReason::entry, "Stopped before the first statement", {}, {}}, 0, false);
    }
    run_->perform(observer_.get());
    io_.flush();
    if (options_.stopAtEnd) {
      std::unique_lock lock(mutex_);
      // The place is statementCount(), one past the last statement. Continuing from here leaves
      // the status at 0.
      stopHere(lock,
               {StopReason::end, "The program has ended: step back to look at its run", {}, {}},
               view_->statementCount(), false);
    }
  } catch (const Terminated&) {
    status = -1;
  } catch (const Exception& failure) {
    // Sent first, so that what the program wrote before failing appears ahead of the error.
    io_.flush();
    events_.output(OutputKind::error, "Error: " + failure.message() + "\n");
    status = 1;
  } catch (const std::bad_alloc&) {
    events_.output(OutputKind::error, "Error: out of memory\n");
    status = 1;
  }
  {
    // The phase changes before the client hears of the end, so a request made in answer to the
    // event finds the run ended. The event itself goes out without the lock.
    std::lock_guard lock(mutex_);
    phase_ = Phase::ended;
    waitingInput_ = false;
  }
  changed_.notify_all();
  events_.ended(status);
}

// Folds three requests into the one flag the run tests between statements. Call it with mutex_
// held after changing any of them.
void Debugger::updateInterrupt() {
  interrupt_.store(pauseAsked_ || terminateAsked_ || holds_ > 0, std::memory_order_relaxed);
}

// Keeps the run here while any Hold is open; the wait releases mutex_ so that the holder can work.
// Terminated is thrown on the run's thread and unwinds it to runThread.
void Debugger::serveInterrupt(std::unique_lock<std::mutex>& lock) {
  while (holds_ > 0 && !terminateAsked_) {
    held_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return holds_ == 0 || terminateAsked_; });
  }
  held_ = false;
  if (terminateAsked_) throw Terminated{};
}

// Three outcomes: none when no COME FROM names the label, nullopt when several do, otherwise the
// statement that takes control.
std::optional<std::uint32_t> Debugger::nextAfterLabelled(std::uint32_t index) const {
  // The run keeps which COME FROM names which label, so this is what its own lookup finds.
  const auto label = static_cast<std::uint32_t>(view_->labelNumber(index));
  const LabelNaming& naming = run_->naming();
  const std::uint32_t count = naming.namingCount(label);
  if (count == 0) return ProgramView::none;
  if (count > 1) return std::nullopt;
  return view_->comeFromStatement(naming.anyNaming(label));
}

// Say statement 4 is labelled and the COME FROM at 9 names its label: arriving at 5 here would
// report a breakpoint that control does not reach. So only the wish to stop is kept, and
// comeFromTaken arrives at 9.
void Debugger::afterStatement(std::uint32_t index, bool dataChanged) {
  if (view_->statement(index).label() != nullptr) {
    const std::optional<std::uint32_t> next = nextAfterLabelled(index);
    // Two COME FROMs name the label: the run fails right after, and stops there.
    if (!next) return;
    if (*next != ProgramView::none) {
      // Decided when the COME FROM takes control; a breakpoint after this statement in
      // source order is not reached.
      if (dataChanged || stepEvery_ || interrupt_.load(std::memory_order_relaxed)) {
        deferred_ = true;
        deferredData_ = deferredData_ || dataChanged;
      }
      return;
    }
  }
  arriveAt(index + 1, false, dataChanged);
}

// Control is now before statement `pc`. If several reasons to stop meet, one is reported: a
// breakpoint first, then a data change, a step, and a pause last.
void Debugger::arriveAt(std::uint32_t pc, bool jumped, bool dataChanged) {
  deferred_ = false;
  std::unique_lock lock(mutex_);
  // Goes first, because a Hold may be about to change the very breakpoints evaluated below, and a
  // terminated run should not count another hit.
  serveInterrupt(lock);
  DebugStop stop{StopReason::step, {}, {}, {}};
  bool stopping = false;
  if (pc < view_->statementCount() && breakpoints_.at(pc)) {
    Breakpoints::Hit hit = breakpoints_.evaluate(pc, liveValues(), true);
    if (!hit.log.empty()) {
      // Messages to the client go out without the lock, and the flush puts the program's own
      // output before the log line.
      lock.unlock();
      io_.flush();
      note(hit.log);
      lock.lock();
    }
    if (hit.verdict == Breakpoints::Verdict::stop) {
      stopping = true;
      stop.reason = hit.byLabel ? StopReason::labelBreakpoint : StopReason::breakpoint;
      stop.description = "Breakpoint before " + view_->describe(pc);
      stop.breakpoints = std::move(hit.ids);
    }
  }
  if (!stopping && dataChanged) {
    stopping = true;
    stop.reason = StopReason::dataBreakpoint;
    stop.description = dataNews_;
    stop.breakpoints = watchIds_;
  }
  // stepTarget_ is none unless a step-over is under way.
  if (!stopping && (stepEvery_ || pc == stepTarget_)) {
    stopping = true;
    stop.description = "Stepped";
  }
  if (!stopping && pauseAsked_) {
    stopping = true;
    stop.reason = StopReason::pause;
    stop.description = "Paused";
  }
  if (stopping) stopHere(lock, std::move(stop), pc, jumped);
}

void Debugger::failed(const Statement* failing, const ComeFromStatement* culprit,
                      const Exception& failure) {
  std::unique_lock lock(mutex_);
  // Returning lets the failure take its course, ending the run without a stop.
  if (!options_.stopOnFailure || terminateAsked_) return;
  // `failing` is null when the check before the first statement fails; the place is then the COME
  // FROM at fault, or 0 if that is not known either.
  const std::uint32_t pc = failing   ? view_->indexOf(*failing)
                           : culprit ? view_->indexOf(*culprit)
                                     : 0;
  liveFailed_ = true;
  // jumped_ tells how control reached expected_, so it says something about this stop only if that
  // is the statement that failed.
  const bool jumped = observer_->jumped_ && pc == observer_->expected_;
  stopHere(
      lock,
      {StopReason::failure, "Failure: " + failure.message(), failureText(failing, culprit), {}}, pc,
      jumped);
  // Whatever the client asks next, the run ends with the failure.
}

std::string Debugger::failureText(const Statement* failing,
                                  const ComeFromStatement* culprit) const {
  if (!failing) {
    if (!culprit) return {};
    return view_->describe(view_->indexOf(*culprit)) +
           " fails the check before the first statement";
  }
  std::string text = view_->describe(view_->indexOf(*failing)) + " fails";
  if (!culprit) return text;
  std::optional<Int> value;
  try {
    // Evaluated again with the run's present values, which are still those of the failure.
    value = run_->evaluate(culprit->labelExpression());
  } catch (const Exception&) {
    return text + " in the label expression of " + view_->describe(view_->indexOf(*culprit));
  }
  const std::string has = " has the value " + value->toString();
  // The culprit names the label of the failing statement, so look for an earlier COME FROM with
  // the same value. If A and B both give 10 and B is the culprit, the text names A and then B; if
  // no earlier one is found, only the culprit is named.
  if (failing->label() && value->equals(*failing->label())) {
    for (const ComeFromStatement* first : program_->comeFroms()) {
      if (first == culprit) break;
      try {
        if (!run_->evaluate(first->labelExpression()).equals(*value)) continue;
      } catch (const Exception&) {
        continue;
      }
      return text + ": two COME FROMs take control after it\nbecause " +
             view_->describe(view_->indexOf(*first)) + has + "\nand " +
             view_->describe(view_->indexOf(*culprit)) + has;
    }
  }
  return text + "\nbecause " + view_->describe(view_->indexOf(*culprit)) + has;
}

// Compares each watch that `variable` can affect with the value saved at the last look. If x goes
// from 3 to 5, the news is "x changed from 3 to 5" and 5 is saved; storing 3 again is no change.
// This runs on the run's thread without mutex_, which is why the watches are replaced only under a
// Hold.
bool Debugger::watchesChanged(std::uint32_t variable) {
  bool changed = false;
  dataNews_.clear();
  const Variable& stored = *program_->variables()[variable];
  for (std::size_t i = 0; i < watches_.size(); ++i) {
    const DataTarget& target = watches_[i];
    std::optional<Int> now;
    std::string what;
    if (target.kind == DataTarget::Kind::variable) {
      if (target.index != variable) continue;
      now = run_->value(stored);
      what = stored.name();
    } else {
      // A COME FROM is affected only if its label expression reads the variable just assigned.
      const std::span<const std::uint32_t> reading = readers(variable);
      if (std::find(reading.begin(), reading.end(), target.index) == reading.end()) continue;
      const ComeFromStatement& comeFrom = *program_->comeFroms()[target.index];
      try {
        now = run_->evaluate(comeFrom.labelExpression());
      } catch (const Exception&) {
        // Names no label while a variable it reads has no value.
      }
      what = "the label " + view_->describe(view_->comeFromStatement(target.index)) + " names";
    }
    if (sameValue(now, watchValues_[i])) continue;
    if (!dataNews_.empty()) dataNews_ += "; ";
    dataNews_ += what + " changed from " + shown(watchValues_[i]) + " to " + shown(now);
    watchValues_[i] = std::move(now);
    changed = true;
  }
  return changed;
}

// Call with `lock` held; it is held again on return, but released for the messages and the wait in
// between. Returns when the run should go on, and throws Terminated when it should not.
void Debugger::stopHere(std::unique_lock<std::mutex>& lock, DebugStop stop, std::uint32_t pc,
                        bool jumped) {
  lock.unlock();
  io_.flush();
  lock.lock();
  livePc_ = pc;
  liveJumped_ = jumped;
  liveFrom_ = observer_->from_;
  // A new stop brings the view back to the newest step, wherever the client was looking before.
  viewStep_ = history_.steps();
  phase_ = Phase::stopped;
  // Any stop satisfies a pending pause and finishes a pending step.
  pauseAsked_ = false;
  stepEvery_ = false;
  // A step-over may end early, at a breakpoint for instance; its target must not stop a later run.
  if (stepTarget_ != ProgramView::none) stopFlags_[stepTarget_] &= ~targetFlag;
  stepTarget_ = ProgramView::none;
  lastReason_ = stop.reason;
  lastLiveStop_ = stop;
  updateInterrupt();
  const bool dropped = history_.takeDroppedNews();
  const std::uint64_t earliest = history_.earliest();
  changed_.notify_all();
  lock.unlock();
  if (dropped) {
    note("The history now starts at step " + std::to_string(earliest) +
         ": older steps were dropped to stay within " +
         std::to_string(history_.limitBytes() >> 20) + " MB\n");
  }
  // The client may call resume before the wait below begins. The phase is already stopped, so the
  // request is accepted, and the wait finds action_ set and returns at once.
  events_.stopped(stop);
  lock.lock();
  changed_.wait(lock, [&] { return action_.has_value() || terminateAsked_; });
  if (terminateAsked_) throw Terminated{};
  setRunning(*action_, pendingTarget_);
  // Left set, this would send the next stop straight on.
  action_.reset();
  pendingTarget_ = ProgramView::none;
}

// Called on the run's own thread, so Observer can read stepEvery_ and stopFlags_ without a lock.
// Continuing sets neither, and only breakpoints, watches, a pause or the end then halt the run.
void Debugger::setRunning(DebugAction action, std::uint32_t target) {
  phase_ = Phase::running;
  liveFailed_ = false;
  if (action == DebugAction::step) stepEvery_ = true;
  if (action == DebugAction::stepOver) {
    stepTarget_ = target;
    stopFlags_[stepTarget_] |= targetFlag;
  }
}

// Called on the run's thread in the middle of a statement. No statement boundary comes while it
// waits, so pauses, holds and termination are served in this loop, and each waking checks them all
// again.
std::size_t Debugger::readConsole(char* buffer, std::size_t capacity) {
  std::unique_lock lock(mutex_);
  bool told = false;
  while (consoleInput_.empty()) {
    if (terminateAsked_) throw Terminated{};
    if (pauseAsked_ || holds_ > 0) {
      waitingInput_ = false;
      if (holds_ > 0) {
        serveInterrupt(lock);
        continue;
      }
      // The statement reading input is not yet recorded as performed, so expected_ is still that
      // statement. Afterwards the prompt is shown anew.
      stopHere(lock, {StopReason::pause, "Paused while ASK waits for input", {}, {}},
               observer_->expected_, observer_->jumped_);
      told = false;
      continue;
    }
    waitingInput_ = true;
    changed_.notify_all();
    if (!told) {
      told = true;
      lock.unlock();
      note("The program waits for input: type a line in the debug console\n");
      lock.lock();
      // Input or a request may have come while the lock was released for the note, so look again
      // before waiting.
      continue;
    }
    changed_.wait(lock);
  }
  waitingInput_ = false;
  // What does not fit stays for the next read: "12" and its newline, read with a capacity of 2,
  // give "12" now and the newline later.
  const std::size_t count = std::min(capacity, consoleInput_.size());
  std::copy_n(consoleInput_.data(), count, buffer);
  consoleInput_.erase(0, count);
  return count;
}

void Debugger::note(const std::string& text) const {
  events_.output(OutputKind::note, text);
}

// ---- the client's side -----------------------------------------------------------------------

void Debugger::markBreakpoints() {
  // Clears the breakpoint bit alone; the target of a step-over keeps its own.
  for (std::uint8_t& flags : stopFlags_) flags &= static_cast<std::uint8_t>(~breakpointFlag);
  for (const std::uint32_t statement : breakpoints_.statements())
    stopFlags_[statement] |= breakpointFlag;
}

// Needs a Hold and not just the lock, because Observer reads stopFlags_ between statements without
// it.
std::vector<BreakpointAnswer> Debugger::setLineBreakpoints(
    const std::vector<LineBreakpoint>& lines) {
  Hold hold(*this);
  std::vector<BreakpointAnswer> answers = breakpoints_.setLines(lines);
  markBreakpoints();
  return answers;
}

std::vector<BreakpointAnswer> Debugger::setLabelBreakpoints(
    const std::vector<LabelBreakpoint>& labels) {
  Hold hold(*this);
  std::vector<BreakpointAnswer> answers = breakpoints_.setLabels(labels);
  markBreakpoints();
  return answers;
}

// Replaces the whole set. The ids are those given out by variables and comeFromValues: "v3" is the
// variable with index 3, "c0" the first COME FROM.
std::vector<BreakpointAnswer> Debugger::setDataBreakpoints(const std::vector<std::string>& ids) {
  Hold hold(*this);
  watches_.clear();
  watchIds_.clear();
  watchValues_.clear();
  std::fill(watchFlags_.begin(), watchFlags_.end(), 0);
  std::vector<BreakpointAnswer> answers;
  const auto& variables = program_->variables();
  for (const std::string& id : ids) {
    BreakpointAnswer answer;
    answer.id = breakpoints_.newId();
    std::optional<DataTarget> target;
    // Fewer than 10 characters means at most 8 digits, so stoul cannot overflow and the cast to 32
    // bits loses nothing.
    if (id.size() > 1 && (id[0] == 'v' || id[0] == 'c') &&
        id.find_first_not_of("0123456789", 1) == std::string::npos && id.size() < 10) {
      const auto index = static_cast<std::uint32_t>(std::stoul(id.substr(1)));
      const bool isVariable = id[0] == 'v';
      if (index < (isVariable ? variables.size() : program_->comeFroms().size()))
        target =
            DataTarget{isVariable ? DataTarget::Kind::variable : DataTarget::Kind::comeFrom, index};
    }
    if (!target) {
      answer.message = "Nothing to watch is called \"" + id + "\"";
      answers.push_back(std::move(answer));
      continue;
    }
    answer.verified = true;
    std::optional<Int> now;
    if (target->kind == DataTarget::Kind::variable) {
      watchFlags_[target->index] = 1;
      now = run_->value(*variables[target->index]);
    } else {
      // Flags each variable the label expression reads, since an assignment to any of them can
      // change the label it names.
      for (std::uint32_t v = 0; v < variables.size(); ++v) {
        const std::span<const std::uint32_t> reading = readers(v);
        if (std::find(reading.begin(), reading.end(), target->index) != reading.end())
          watchFlags_[v] = 1;
      }
      now = comeFromValue(target->index, liveValues());
    }
    // watches_, watchIds_ and watchValues_ run in parallel: entry i of each belongs to the same
    // watch. The value saved now is what the first change is measured against.
    watches_.push_back(*target);
    watchIds_.push_back(answer.id);
    watchValues_.push_back(std::move(now));
    answers.push_back(std::move(answer));
  }
  return answers;
}

void Debugger::setStopOnFailure(bool stop) {
  std::lock_guard lock(mutex_);
  options_.stopOnFailure = stop;
}

// Only the first call gets past the check, so thread_ is not assigned twice. The phase is set
// before the thread exists and the lock is kept, so the new thread cannot report a stop too early.
void Debugger::start() {
  std::lock_guard lock(mutex_);
  if (phase_ != Phase::configuring) throw DebugError("The program has already been started");
  phase_ = Phase::running;
  thread_ = std::thread(&Debugger::runThread, this);
}

void Debugger::checkResume(DebugAction) const {
  std::lock_guard lock(mutex_);
  requireStopped();
}

// The caller must hold mutex_. Looking at an older step counts as stopped too.
void Debugger::requireStopped() const {
  switch (phase_) {
    case Phase::stopped:
      return;
    case Phase::configuring:
      throw DebugError("The program has not been started yet");
    case Phase::running:
      throw DebugError("The program is running: pause it first");
    case Phase::ended:
      throw DebugError("The program has ended");
  }
}

// A move within the history is done here, on the client's thread; only when the history holds no
// reason to stop does the run itself go on.
void Debugger::resume(DebugAction action) {
  std::unique_lock lock(mutex_);
  requireStopped();
  const bool inPast = viewStep_ < history_.steps();
  std::uint32_t target = ProgramView::none;
  if (action == DebugAction::stepOver) {
    // From statement 4 the target is 5. If a COME FROM takes control after 4, the run goes on
    // until it gets to 5 or something else stops it. At the end of the program the target is the
    // end itself.
    const std::uint32_t pc = pcAt(viewStep_);
    target = pc < view_->statementCount() ? pc + 1 : view_->statementCount();
  }
  if (inPast || backwards(action)) {
    // Set before the move, because moveInHistory reads the target from here.
    pendingTarget_ = target;
    if (moveInHistory(action)) return;
  }
  pendingTarget_ = target;
  action_ = action;
  // Running from now, not from when the run's thread wakes: a pause asked before then would
  // find the run stopped and be lost.
  phase_ = Phase::running;
  changed_.notify_all();
}

// Moves the view only; the program's state stays at the newest step. True means a stop was shown;
// false means the newest step was reached without one and the run should continue.
bool Debugger::moveInHistory(DebugAction action) {
  const std::uint64_t newest = history_.steps();
  const std::uint64_t earliest = history_.earliest();
  auto atEarliest = [&] {
    viewStep_ = earliest;
    std::string description = "This is the earliest step the history holds";
    if (earliest > 0) description += " (older steps were dropped to stay within its memory limit)";
    showHistoryStop(StopReason::step, description, {});
  };
  switch (action) {
    case DebugAction::stepBack:
      if (viewStep_ <= earliest) {
        // The client gets a stop event even though nothing moved, since it is waiting for one
        // after its request.
        atEarliest();
      } else {
        --viewStep_;
        showHistoryStop(StopReason::step, "Stepped back", {});
      }
      return true;
    case DebugAction::continueBackward: {
      std::vector<int> ids;
      StopReason reason = StopReason::step;
      const std::optional<std::uint64_t> found = history_.findBackward(
          viewStep_, [&](const RunHistory::Step& step, VariableValues& before, const Int* stored) {
            // Tests the breakpoint bit only. The hit is not counted, so walking back and forth
            // leaves hit conditions of the live run as they were.
            if (stopFlags_[step.statement] & breakpointFlag) {
              Breakpoints::Hit hit = breakpoints_.evaluate(step.statement, before, false);
              if (hit.verdict == Breakpoints::Verdict::stop) {
                ids = std::move(hit.ids);
                reason = hit.byLabel ? StopReason::labelBreakpoint : StopReason::breakpoint;
                return true;
              }
            }
            if (dataChangeAt(step, before, stored)) {
              ids = watchIds_;
              reason = StopReason::dataBreakpoint;
              return true;
            }
            return false;
          });
      if (!found) {
        atEarliest();
      } else {
        // The view stands before the step found, so for a data change the statement that makes it
        // is the one about to be performed.
        viewStep_ = *found;
        showHistoryStop(reason,
                        reason == StopReason::dataBreakpoint
                            ? "A watched value changes at this statement"
                            : "Breakpoint before " + view_->describe(pcAt(viewStep_)),
                        std::move(ids));
      }
      return true;
    }
    case DebugAction::step:
      // resume comes here for a step only when the view is in the past, so this cannot pass the
      // newest step.
      ++viewStep_;
      if (viewStep_ == newest) {
        // Back where the run itself stands: if it stopped for a failure, that is shown again.
        showHistoryStop(lastReason_ == StopReason::failure ? StopReason::failure : StopReason::step,
                        lastReason_ == StopReason::failure ? lastLiveStop_.description : "Stepped",
                        {});
      } else {
        showHistoryStop(StopReason::step, "Stepped", {});
      }
      return true;
    case DebugAction::stepOver:
    case DebugAction::continueForward:
      break;
  }
  const std::uint64_t from = viewStep_;
  const std::uint32_t target = pendingTarget_;
  std::uint64_t stopAt = 0;
  std::vector<int> ids;
  StopReason reason = StopReason::step;
  const std::optional<std::uint64_t> found = history_.findForward(
      from, [&](const RunHistory::Step& step, VariableValues& before, const Int* stored) {
        // The statement the view is leaving must not stop it again, but what it assigns still
        // counts. From step 7, a breakpoint on that step's statement is passed over, while a
        // watched value it changes stops the view at step 8.
        if (step.number > from) {
          if (stopFlags_[step.statement] & breakpointFlag) {
            Breakpoints::Hit hit = breakpoints_.evaluate(step.statement, before, false);
            if (hit.verdict == Breakpoints::Verdict::stop) {
              stopAt = step.number;
              ids = std::move(hit.ids);
              reason = hit.byLabel ? StopReason::labelBreakpoint : StopReason::breakpoint;
              return true;
            }
          }
          if (step.statement == target) {
            stopAt = step.number;
            return true;
          }
        }
        if (dataChangeAt(step, before, stored)) {
          // Forwards, a change shows once the statement is done, hence one step past it.
          stopAt = step.number + 1;
          ids = watchIds_;
          reason = StopReason::dataBreakpoint;
          return true;
        }
        return false;
      });
  if (found) {
    viewStep_ = stopAt;
    std::string description = reason == StopReason::dataBreakpoint ? "A watched value changed"
                              : reason == StopReason::step         ? "Stepped"
                                                                   : "Breakpoint";
    showHistoryStop(reason, std::move(description), std::move(ids));
    return true;
  }
  // The newest step: where the run itself stopped.
  viewStep_ = newest;
  // The run has nothing more to perform after these, so show its last stop again instead of
  // letting it go on.
  if (lastReason_ == StopReason::failure || lastReason_ == StopReason::end) {
    showHistoryStop(lastReason_, lastLiveStop_.description, {});
    return true;
  }
  if (livePc_ == target) {
    showHistoryStop(StopReason::step, "Stepped", {});
    return true;
  }
  // The statement at the live position has not been performed, so it has no step in the history
  // and its breakpoints are checked here with the live values.
  if (livePc_ < view_->statementCount() && breakpoints_.at(livePc_)) {
    Breakpoints::Hit hit = breakpoints_.evaluate(livePc_, liveValues(), false);
    if (hit.verdict == Breakpoints::Verdict::stop) {
      showHistoryStop(hit.byLabel ? StopReason::labelBreakpoint : StopReason::breakpoint,
                      "Breakpoint before " + view_->describe(livePc_), std::move(hit.ids));
      return true;
    }
  }
  return false;
}

bool Debugger::dataChangeAt(const RunHistory::Step& step, VariableValues& before,
                            const Int* stored) const {
  // `stored` is null for a step without a stored value. This test must come first: only for an
  // assignment is the variable below an index into watchFlags_.
  if (stored == nullptr || watches_.empty()) return false;
  const std::uint32_t variable = view_->assigned(step.statement);
  if (!watchFlags_[variable]) return false;
  const std::span<const std::uint32_t> reading = readers(variable);
  for (const DataTarget& target : watches_) {
    if (target.kind == DataTarget::Kind::variable) {
      if (target.index == variable && !sameValue(before[variable], *stored)) return true;
      continue;
    }
    if (std::find(reading.begin(), reading.end(), target.index) == reading.end()) continue;
    const std::optional<Int> was = comeFromValue(target.index, before);
    // Puts the new value in place just long enough to evaluate the label again. If the expression
    // is simply x and x goes from 3 to 5, `was` is 3 and `now` is 5. The old value must go back,
    // as `before` belongs to the search.
    std::optional<Int> kept = std::exchange(before[variable], *stored);
    const std::optional<Int> now = comeFromValue(target.index, before);
    before[variable] = std::move(kept);
    if (!sameValue(was, now)) return true;
  }
  return false;
}

// Adds the position, such as "(step 7 of 20 in the history)", unless the view is at the newest
// step. Since mutex_ is held during the event, the client must not call back into the debugger's
// locking methods from it.
void Debugger::showHistoryStop(StopReason reason, std::string description, std::vector<int> ids) {
  DebugStop stop{reason, std::move(description), {}, std::move(ids)};
  if (viewStep_ < history_.steps()) {
    stop.description += " (step " + std::to_string(viewStep_) + " of " +
                        std::to_string(history_.steps()) + " in the history)";
  }
  // Told from the client's thread, which holds the lock: the run is stopped and waits.
  events_.stopped(stop);
}

void Debugger::pause() {
  {
    std::lock_guard lock(mutex_);
    // A run that is not going has nothing to pause, and a request kept from now would stop it
    // wrongly after the next resume.
    if (phase_ != Phase::running) return;
    pauseAsked_ = true;
    updateInterrupt();
  }
  // Wakes a run waiting for console input, which would not come to a statement boundary by itself.
  changed_.notify_all();
}

// Only asks: the run ends at its next statement boundary, or at once if it is stopped or waiting
// for input. Calling it again does no harm.
void Debugger::terminate() {
  bool never = false;
  {
    std::lock_guard lock(mutex_);
    if (phase_ == Phase::ended) return;
    // Without a thread nobody else would report the end, so it is reported below, once the lock is
    // released.
    if (phase_ == Phase::configuring) {
      phase_ = Phase::ended;
      never = true;
    }
    terminateAsked_ = true;
    updateInterrupt();
  }
  changed_.notify_all();
  if (never) events_.ended(-1);
}

bool Debugger::running() const {
  std::lock_guard lock(mutex_);
  return phase_ == Phase::running;
}

bool Debugger::ended() const {
  std::lock_guard lock(mutex_);
  return phase_ == Phase::ended;
}

// Step n is the state before the nth recorded statement, counting from 0. With 20 steps recorded,
// 0 to 19 come from the history and 20 is the live state, which the history does not hold.
VariableValues Debugger::valuesAt(std::uint64_t step) const {
  if (step == history_.steps()) return liveValues();
  if (step < history_.earliest() || step > history_.steps())
    throw DebugError("Step " + std::to_string(step) + " is not in the history");
  return history_.valuesAt(step);
}

// Unlike valuesAt it does not check the range: `step` must be one the history holds, or the
// newest, as viewStep_ is.
std::uint32_t Debugger::pcAt(std::uint64_t step, bool* jumped) const {
  if (step == history_.steps()) {
    if (jumped) *jumped = liveJumped_;
    return livePc_;
  }
  std::optional<RunHistory::Step> found;
  history_.valuesAt(step, &found);
  if (jumped) *jumped = found->jumped;
  return found->statement;
}

// Frame 0 is the current statement; the further ones are the COME FROM jumps that led there,
// newest first, not calls.
std::vector<DebugFrame> Debugger::frames(std::size_t first, std::size_t count) const {
  std::lock_guard lock(mutex_);
  requireStopped();
  std::vector<DebugFrame> frames;
  if (count == 0) return frames;
  const std::uint64_t newest = history_.steps();
  const std::uint32_t pc = pcAt(viewStep_);
  if (first == 0) {
    DebugFrame top{{}, std::nullopt, viewStep_};
    if (pc < view_->statementCount()) {
      top.statement = pc;
      top.name = view_->text(pc);
      if (viewStep_ == newest && lastReason_ == StopReason::failure) top.name += "  <- fails here";
    } else {
      top.name = "end of the program";
    }
    frames.push_back(std::move(top));
  }
  // Frame n above 0 is jump n - 1. Asked for 3 frames from frame 2, this starts at jump 1 and
  // wants 4 jumps, of which jumps 1 to 3 are shown.
  const std::size_t firstJump = first == 0 ? 0 : first - 1;
  const std::size_t wanted = firstJump + count - frames.size();
  std::vector<RunHistory::Jump> jumps;
  // The jump to the live position enters the history only when the statement it reached is
  // performed, so until then it is added by hand.
  if (viewStep_ == newest && liveJumped_ && liveFrom_ != ProgramView::none)
    jumps.push_back({newest, liveFrom_, livePc_});
  if (viewStep_ > history_.earliest() || viewStep_ < newest) {
    // At the newest step, the last recorded one is the step before it; its successor's jump was
    // added above.
    const std::uint64_t upTo = viewStep_ == newest ? newest - 1 : viewStep_;
    if (newest > 0) {
      for (const RunHistory::Jump& jump : history_.jumpsUpTo(upTo, wanted - jumps.size()))
        jumps.push_back(jump);
    }
  }
  for (std::size_t i = firstJump; i < jumps.size() && frames.size() < count; ++i) {
    const RunHistory::Jump& jump = jumps[i];
    const Int* label = view_->statement(jump.labelled).label();
    frames.push_back({view_->text(jump.labelled) + "  -> " + view_->text(jump.comeFrom) +
                          "  (label " + (label ? label->toString() : std::string("?")) + ")",
                      jump.labelled, jump.step});
  }
  return frames;
}

std::vector<ShownValue> Debugger::variables(std::uint64_t step) const {
  std::lock_guard lock(mutex_);
  requireStopped();
  const VariableValues values = valuesAt(step);
  std::vector<ShownValue> shownValues;
  const auto& variables = program_->variables();
  for (std::uint32_t i = 0; i < variables.size(); ++i)
    shownValues.push_back({variables[i]->name(), shown(values[i]), "v" + std::to_string(i)});
  return shownValues;
}

// Works from any set of values, past ones included, which the run's own evaluation cannot do. The
// probe is built on first use and kept in comeFromProbes_, so callers must hold mutex_. No result
// means the expression cannot be evaluated, for example while a variable has no value.
std::optional<Int> Debugger::comeFromValue(std::uint32_t number,
                                           const VariableValues& values) const {
  std::optional<ExpressionProbe>& probe = comeFromProbes_[number];
  if (!probe) probe.emplace(*view_, program_->comeFroms()[number]->labelExpression().toString());
  try {
    return probe->evaluate(values);
  } catch (const Exception&) {
    return std::nullopt;
  }
}

std::vector<ShownValue> Debugger::comeFromValues(std::uint64_t step) const {
  std::lock_guard lock(mutex_);
  requireStopped();
  const VariableValues values = valuesAt(step);
  std::vector<ShownValue> shownValues;
  for (std::uint32_t k = 0; k < program_->comeFroms().size(); ++k) {
    const std::optional<Int> value = comeFromValue(k, values);
    shownValues.push_back({view_->describe(view_->comeFromStatement(k)),
                           value ? "names label " + value->toString() : "names no label yet",
                           "c" + std::to_string(k)});
  }
  return shownValues;
}

std::string Debugger::evaluate(const std::string& text, std::uint64_t step) const {
  std::lock_guard lock(mutex_);
  requireStopped();
  // Built outside the try, so an expression that does not parse reports its own error.
  ExpressionProbe probe(*view_, text);
  try {
    return valueText(probe.evaluate(valuesAt(step)));
  } catch (const DebugError&) {
    throw;
  } catch (const Exception& failure) {
    // Failures of evaluation become DebugError, so that they count as a bad request and not as a
    // failure of the program.
    throw DebugError(failure.message());
  }
}

// The new value may be an expression over the live values. It is refused for a variable that a
// label expression reads, and while the view is in the past.
std::string Debugger::setVariable(const std::string& name, const std::string& valueText) {
  std::lock_guard lock(mutex_);
  requireStopped();
  if (viewStep_ != history_.steps())
    throw DebugError("Variables can be changed only at the newest step: continue forwards first");
  const auto& variables = program_->variables();
  const auto found = std::find_if(variables.begin(), variables.end(),
                                  [&](const auto& variable) { return variable->name() == name; });
  if (found == variables.end()) throw DebugError("The program has no variable " + name);
  const Variable& variable = **found;
  if (!readers(variable.index()).empty()) {
    throw DebugError(name +
                     " is read by the label expression of a COME FROM, so changing it here would "
                     "change where control goes behind the run's back; it cannot be set");
  }
  ExpressionProbe probe(*view_, valueText);
  Int value;
  try {
    value = probe.evaluate(liveValues());
  } catch (const Exception& failure) {
    throw DebugError(failure.message());
  }
  run_->setValue(variable, value);
  // No recorded statement makes this change, so the history has to be told of it.
  history_.valuesChanged(io_.outputBytes());
  const auto index = static_cast<std::uint32_t>(found - variables.begin());
  for (std::size_t i = 0; i < watches_.size(); ++i) {
    // Otherwise the next assignment would be compared with the value before the user's change and
    // reported as a change from that.
    if (watches_[i].kind == DataTarget::Kind::variable && watches_[i].index == index)
      watchValues_[i] = value;
  }
  // Keeps the view at the newest step even if telling the history has moved the count.
  viewStep_ = history_.steps();
  // The parameter valueText hides the function of that name, hence the qualification.
  return tarn::valueText(value);
}

std::uint64_t Debugger::stepsRecorded() const {
  std::lock_guard lock(mutex_);
  requireStopped();
  return history_.steps();
}

std::uint64_t Debugger::earliestStep() const {
  std::lock_guard lock(mutex_);
  requireStopped();
  return history_.earliest();
}

std::uint64_t Debugger::outputAt(std::uint64_t step) const {
  std::lock_guard lock(mutex_);
  requireStopped();
  // The newest step is not in the history, so the live count answers for it.
  if (step == history_.steps()) return io_.outputBytes();
  if (step < history_.earliest() || step > history_.steps())
    throw DebugError("Step " + std::to_string(step) + " is not in the history");
  return history_.outputAt(step);
}

std::size_t Debugger::historyBytes() const {
  std::lock_guard lock(mutex_);
  requireStopped();
  return history_.memoryBytes();
}

// Gives the failure also while the client looks at an older step, since lastLiveStop_ changes only
// when the run itself stops.
std::optional<DebugStop> Debugger::failureStop() const {
  std::lock_guard lock(mutex_);
  if (phase_ != Phase::stopped || lastReason_ != StopReason::failure) return std::nullopt;
  return lastLiveStop_;
}

// Accepted in any phase: a line typed early stays in consoleInput_ until the program reads it.
void Debugger::provideInput(const std::string& line) {
  {
    std::lock_guard lock(mutex_);
    consoleInput_ += line;
    consoleInput_ += '\n';
  }
  changed_.notify_all();
}

bool Debugger::waitingForInput() const {
  std::lock_guard lock(mutex_);
  return waitingInput_;
}

}  // namespace tarn
