/*
 * Runs short programs under Debugger and checks where they stop, what can be read or changed
 * there, and what they print. A test sets breakpoints or options, calls start, waits on Events for
 * a stop, inspects that stop through frames, evaluate or variables, and then resumes. Events is
 * the meeting point of the two sides: the debugger's callbacks fill it under a mutex and the test
 * sleeps on its condition variable. The tests declare Events before the Debugger, so it is
 * destroyed after the debugger that holds a reference to it.
 */
#include "driver/debugger/debugger.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "driver/debugger/debug_error.h"

namespace tarn {
namespace {

// Collects what the debugger tells, and waits for it with a deadline.
class Events final : public DebugEvents {
 public:
  // Stops are queued rather than kept as one latest value, so a stop told before the test begins
  // to wait is still there for nextStop.
  void stopped(const DebugStop& stop) override {
    std::lock_guard lock(mutex_);
    stops_.push_back(stop);
    changed_.notify_all();
  }
  // The program's own output is kept apart from the rest, so a test can compare it exactly while
  // notes are only searched for a part.
  void output(OutputKind kind, std::string_view text) override {
    std::lock_guard lock(mutex_);
    (kind == OutputKind::program ? program_ : notes_) += text;
    changed_.notify_all();
  }
  void ended(int status) override {
    std::lock_guard lock(mutex_);
    status_ = status;
    changed_.notify_all();
  }

  // Takes the oldest stop off the queue, so each call matches one stop. The predicate is tested
  // before sleeping, which covers a stop already told; after 20 seconds the exception fails the
  // test instead of hanging it.
  DebugStop nextStop() {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, std::chrono::seconds(20), [&] { return !stops_.empty(); }))
      throw std::runtime_error("no stop in time");
    DebugStop stop = stops_.front();
    stops_.pop_front();
    return stop;
  }
  int waitEnd() {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, std::chrono::seconds(20), [&] { return status_.has_value(); }))
      throw std::runtime_error("no end in time");
    return *status_;
  }
  // Searches all the notes gathered so far and removes nothing, so an earlier match counts too. On
  // a timeout it returns false, where nextStop and waitEnd throw.
  bool waitNote(const std::string& part) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20),
                             [&] { return notes_.find(part) != std::string::npos; });
  }
  std::string program() {
    std::lock_guard lock(mutex_);
    return program_;
  }
  std::string notes() {
    std::lock_guard lock(mutex_);
    return notes_;
  }

 private:
  // Guards all the members below; the accessors return copies, so no reference outlives the lock.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<DebugStop> stops_;
  std::string program_;
  std::string notes_;
  std::optional<int> status_;
};

// Counts n from 1 to 6 (line 6 adds 1 each time round), then sets m, which no COME FROM reads.
const std::string counting =
    "CALL 0 n\n1 NOTE start\n21 NOTE spare\nCOME FROM 1\nCOME FROM 21 + SGN (n - 6)\n"
    "  CALL n + 1 n\n20 NOTE foot\nTELL 72 NEXT\nCALL 5 m\n";

// Evaluates at the step of the top frame, so after a move back through the history it gives the
// value of that time, not the newest one.
std::string valueOf(const Debugger& debugger, const std::string& name) {
  return debugger.evaluate(name, debugger.frames(0, 1).front().step);
}

TEST(Debugger, HitConditionsCountHitsAndLogpointsLogWithoutStopping) {
  Events events;
  Debugger debugger(counting, events, {});
  const std::vector<BreakpointAnswer> answers =
      debugger.setLineBreakpoints({{6, {"", "== 3", ""}},
                                   {7, {"", "", "n is {n}, twice {n * 2}"}},
                                   {6, {"", "% 0", ""}},
                                   {6, {"n +", "", ""}}});
  // Answers come in the order of the requests, with the refused ones in place, so the indexes
  // match the list above.
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_TRUE(answers[0].verified);
  EXPECT_TRUE(answers[1].verified);
  EXPECT_FALSE(answers[2].verified);
  EXPECT_NE(answers[2].message.find("is not a count"), std::string::npos);
  EXPECT_FALSE(answers[3].verified);
  EXPECT_NE(answers[3].message.find("Condition"), std::string::npos);
  debugger.start();
  const DebugStop stop = events.nextStop();
  EXPECT_EQ(stop.reason, StopReason::breakpoint);
  EXPECT_EQ(valueOf(debugger, "n"), "2");  // before the third time round
  debugger.resume(DebugAction::continueForward);
  EXPECT_EQ(events.waitEnd(), 0);
  EXPECT_EQ(events.program(), "H\n");
  EXPECT_NE(events.notes().find("n is 1, twice 2\nn is 2, twice 4\n"), std::string::npos);
  EXPECT_NE(events.notes().find("n is 6, twice 12\n"), std::string::npos);
}

TEST(Debugger, AtTheEndTheWholeRunCanBeWalkedBackAndForth) {
  Events events;
  DebugOptions options;
  options.stopAtEnd = true;
  Debugger debugger(counting, events, options);
  debugger.setLabelBreakpoints({{"20", {}}, {"77", {}}});
  debugger.start();
  ASSERT_EQ(events.nextStop().reason, StopReason::labelBreakpoint);
  debugger.setLabelBreakpoints({});
  debugger.resume(DebugAction::continueForward);
  ASSERT_EQ(events.nextStop().reason, StopReason::end);
  EXPECT_FALSE(debugger.frames(0, 1).front().statement.has_value());
  EXPECT_THROW(debugger.setVariable("n", "1"), DebugError);  // read by a COME FROM
  // The expression sees the old value, 5 from the last CALL, so the result is 5 * 70 = 350.
  EXPECT_EQ(debugger.setVariable("m", "m * 70"), "350");
  // Back to the start, then forwards: a walk through the history, not a new run.
  debugger.resume(DebugAction::continueBackward);
  EXPECT_NE(events.nextStop().description.find("earliest step"), std::string::npos);
  EXPECT_EQ(debugger.frames(0, 1).front().step, 0u);
  EXPECT_THROW(valueOf(debugger, "n"), DebugError);  // no value yet
  debugger.setLineBreakpoints({{7, {"n // 4", "", ""}}});
  debugger.resume(DebugAction::continueForward);
  // The condition n // 4 is 0 for n from 1 to 3 and first becomes nonzero at 4.
  ASSERT_EQ(events.nextStop().reason, StopReason::breakpoint);
  EXPECT_EQ(valueOf(debugger, "n"), "4");
  try {
    debugger.setVariable("m", "1");
    ADD_FAILURE() << "set a variable in the past";
  } catch (const DebugError& failure) {
    EXPECT_NE(failure.message().find("newest step"), std::string::npos) << failure.message();
  }
  debugger.resume(DebugAction::stepBack);
  events.nextStop();
  EXPECT_EQ(valueOf(debugger, "n"), "3");
  EXPECT_EQ(debugger.frames(0, 1).front().statement, 5u);  // the CALL that makes it 4
  debugger.resume(DebugAction::continueForward);
  ASSERT_EQ(events.nextStop().reason, StopReason::breakpoint);
  debugger.setLineBreakpoints({});
  debugger.resume(DebugAction::continueForward);
  ASSERT_EQ(events.nextStop().reason, StopReason::end);
  // The change made at the end belongs to the history, so walking back and returning finds it
  // again.
  EXPECT_EQ(valueOf(debugger, "m"), "350");
  debugger.resume(DebugAction::continueForward);
  EXPECT_EQ(events.waitEnd(), 0);
  // One H only: passing TELL again in the history prints nothing.
  EXPECT_EQ(events.program(), "H\n");
}

TEST(Debugger, PauseWhileAskWaitsForTheConsoleStopsThereAndInputGoesOn) {
  Events events;
  Debugger debugger("ASK a\nTELL a NEXT\n", events, {});
  debugger.start();
  // Without this wait the pause could arrive before ASK has begun to wait, and another case would
  // be tested.
  ASSERT_TRUE(events.waitNote("waits for input"));
  EXPECT_TRUE(debugger.waitingForInput());
  debugger.pause();
  const DebugStop stop = events.nextStop();
  EXPECT_EQ(stop.reason, StopReason::pause);
  EXPECT_EQ(debugger.frames(0, 1).front().statement, 0u);
  // The step cannot finish until ASK has its input, so the next stop comes only after
  // provideInput.
  debugger.resume(DebugAction::step);
  debugger.provideInput("hi");
  ASSERT_EQ(events.nextStop().reason, StopReason::step);
  // The text reads as a number with its first character lowest: 104 + 105 * 256 = 26984.
  EXPECT_EQ(valueOf(debugger, "a"), "26984 \"hi\"");
  debugger.resume(DebugAction::continueForward);
  EXPECT_EQ(events.waitEnd(), 0);
  EXPECT_EQ(events.program(), "hi\n");
}

// The program loops for ever, so only a pause can stop it. From the second round on, pause
// directly follows a resume and must not be lost to it.
TEST(Debugger, APauseRightAfterAResumeStopsTheRun) {
  Events events;
  Debugger debugger("CALL 0 n\nCOME FROM 5\n5 CALL n + 1 n\n", events, {});
  debugger.start();
  for (int round = 0; round < 20; ++round) {
    debugger.pause();
    ASSERT_EQ(events.nextStop().reason, StopReason::pause) << round;
    // Before the run's thread has woken up to go on.
    debugger.resume(DebugAction::continueForward);
    // Looking is refused from the moment resume returns, even if the run's thread is still asleep.
    EXPECT_THROW(debugger.variables(0), DebugError);
  }
  debugger.pause();
  ASSERT_EQ(events.nextStop().reason, StopReason::pause);
}

TEST(Debugger, PastItsLimitTheHistorySaysWhereItNowStarts) {
  Events events;
  DebugOptions options;
  options.historyLimitBytes = 64 * 1024;
  options.stopAtEnd = true;
  // A hundred thousand steps of a loop take more than the limit.
  Debugger debugger(
      "CALL 0 n\n1 NOTE start\n21 NOTE spare\nCOME FROM 1\nCOME FROM 21 + SGN (n - 50000)\n"
      "  CALL n + 1 n\n20 NOTE foot\n",
      events, options);
  debugger.start();
  ASSERT_EQ(events.nextStop().reason, StopReason::end);
  EXPECT_GT(debugger.earliestStep(), 0u);
  // The limit is not exact: the check allows the history to grow to twice its size.
  EXPECT_LE(debugger.historyBytes(), 2 * options.historyLimitBytes);
  EXPECT_NE(events.notes().find("The history now starts at step"), std::string::npos);
  debugger.resume(DebugAction::continueBackward);
  EXPECT_NE(events.nextStop().description.find("older steps were dropped"), std::string::npos);
  EXPECT_EQ(debugger.frames(0, 1).front().step, debugger.earliestStep());
}

// Values past two digits have storage whose holders are counted without atomic instructions,
// so the client may look at them only while the run is held still. Under ThreadSanitizer this
// shows a look that is not; in every build it checks what the client sees of such values.
TEST(Debugger, LongValuesPassBetweenTheRunAndTheClient) {
  Events events;
  Debugger debugger(
      "CALL 1 big\nCALL 0 n\nCOME FROM 5\n"
      "  CALL (big * 1000000007 + n) MOD 100000000000000000000000000000000000000000 big\n"
      "  CALL big copy\n5 CALL n + 1 n\n",
      events, {});
  debugger.start();
  // The run writes the history's figures without the lock.
  EXPECT_THROW(debugger.stepsRecorded(), DebugError);
  EXPECT_THROW(debugger.earliestStep(), DebugError);
  EXPECT_THROW(debugger.historyBytes(), DebugError);
  // Set while the run goes: the run is held still for it, then evaluates the long constant.
  debugger.setLineBreakpoints({{4, {"(big - 123456789012345678901234567890) * 0 + 1", "% 3", ""}}});
  for (int round = 0; round < 6; ++round) {
    // The breakpoint was set with the run already going, so which pass stops here is not fixed;
    // the checks below therefore compare values with each other, not with constants.
    ASSERT_EQ(events.nextStop().reason, StopReason::breakpoint) << round;
    std::uint64_t step = debugger.frames(0, 1).front().step;
    const std::string set = debugger.setVariable("copy", "big * big");
    EXPECT_EQ(debugger.evaluate("copy - big * big", step), "0");
    std::string copyId;
    for (const ShownValue& shownValue : debugger.variables(step))
      if (shownValue.name == "copy") copyId = shownValue.dataId;
    debugger.setDataBreakpoints({copyId});
    debugger.resume(DebugAction::continueForward);
    ASSERT_EQ(events.nextStop().reason, StopReason::dataBreakpoint) << round;
    step = debugger.frames(0, 1).front().step;
    EXPECT_EQ(debugger.evaluate("copy - big", step), "0");
    EXPECT_LT(debugger.earliestStep(), step);
    debugger.resume(DebugAction::stepBack);
    events.nextStop();
    EXPECT_EQ(debugger.evaluate("copy", debugger.frames(0, 1).front().step), set);
    // Cleared before going forward, since the run stands just before the write that would trigger
    // it again.
    debugger.setDataBreakpoints({});
    debugger.resume(DebugAction::continueForward);
  }
  // The loop has no end of its own; a terminated run reports -1 as its status.
  debugger.terminate();
  EXPECT_EQ(events.waitEnd(), -1);
}

TEST(Debugger, AFailingCheckBeforeTheFirstStatementStopsAtItsComeFrom) {
  Events events;
  Debugger debugger("TELL 1\nCOME FROM 77\n", events, {});
  debugger.start();
  const DebugStop stop = events.nextStop();
  EXPECT_EQ(stop.reason, StopReason::failure);
  EXPECT_EQ(stop.description, "Failure: No statement with label 77");
  EXPECT_NE(stop.text.find("fails the check before the first statement"), std::string::npos);
  // Statements count from 0, so 1 is the COME FROM, although TELL has not run yet.
  EXPECT_EQ(debugger.frames(0, 1).front().statement, 1u);
  debugger.resume(DebugAction::continueForward);
  EXPECT_EQ(events.waitEnd(), 1);
}

}  // namespace
}  // namespace tarn
