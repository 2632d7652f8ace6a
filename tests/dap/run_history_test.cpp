/*
 * Checks that a recorded run can be replayed to the values it had at each step. A Recording
 * observes its own run: it passes each performed statement to the history and keeps plain copies
 * of the step and of the variable values beside it. The tests then ask the history for values,
 * searches and jumps and compare the answers with those copies. Position n is the state before
 * step n, so a run of s steps has s + 1 positions. Queries make sense only after run().
 */
#include "driver/debugger/run_history.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "frontend/parse_program.h"
#include "interp/come_from_statement.h"
#include "interp/compile.h"
#include "interp/io.h"

namespace tarn {
namespace {

class NoIo final : public ProgramIo {
 public:
  std::size_t readInput(char*, std::size_t) override { return 0; }
  void writeOutput(const char*, std::size_t) override {}
  void performBlank() override {}
};

// Runs a program, recording every step into a history and, beside it, the values after each
// step and the steps themselves as they happened, for the history to be checked against.
struct Recording : RunObserver {
  Recording(const std::string& text, std::size_t limit, std::uint64_t chunk)
      : source(text),
        program(parseProgram(source, &map)),
        view(*program, source, map),
        image(compile(*program, true)),
        live(image, io),
        history(view, limit, chunk) {}

  void run() {
    // Attaching and saving the starting values come before the first statement, so truth[0] is the
    // state before step 0 and truth ends one entry longer than steps.
    history.attach(live);
    truth.push_back(values());
    live.perform(this);
  }
  VariableValues values() const { return currentValues(live, program->variables().size()); }
  void statementPerformed(const Statement& statement) override {
    const std::uint32_t index = view.indexOf(statement);
    history.record(index, jumped, {});
    // The size before the push is the step's number, so step n sits at steps[n].
    steps.push_back({static_cast<std::uint64_t>(steps.size()), index, jumped});
    // The flag belongs to one step only; left set, it would mark the following steps as jumped
    // too.
    jumped = false;
    truth.push_back(values());
  }
  // Marks the next step to be recorded, which is the COME FROM that took control; the labelled
  // statement is the step before it.
  void comeFromTaken(const Statement&, const ComeFromStatement&) override { jumped = true; }

  // Members are initialised in this order, and the later ones are built from those above them.
  std::string source;
  SourceMap map;
  std::unique_ptr<Program> program;
  ProgramView view;
  Image image;
  NoIo io;
  Run live;
  RunHistory history;
  bool jumped = false;
  std::vector<VariableValues> truth;
  std::vector<RunHistory::Step> steps;
};

void expectSame(const VariableValues& actual, const VariableValues& expected, std::uint64_t step) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    ASSERT_EQ(actual[i].has_value(), expected[i].has_value())
        << "variable " << i << " at step " << step;
    // Both sides were just found to agree on having a value, so expected[i] can be dereferenced
    // below.
    if (!actual[i]) continue;
    EXPECT_TRUE(actual[i]->equals(*expected[i])) << actual[i]->toString() << " at step " << step;
  }
}

// A loop whose values pass 2^62 (stored beside the steps), 2^64 and 2^128 and go negative,
// with a jump every few steps and a variable that has no value until late.
const std::string loopProgram =
    "CALL 1 x\nCALL 0 k\n1 NOTE start\n21 NOTE spare\nCOME FROM 1\n"
    "COME FROM 21 + SGN (k - 70)\n  CALL x * (0 - 7) x\n  CALL k + 1 k\n20 NOTE foot\nCALL x "
    "late\n";

TEST(RunHistory, EveryStepReplaysToTheValuesItHadAcrossChunks) {
  // The limit of 2^30 bytes leaves room for the whole run, while chunks of 4 make the replay cross
  // many chunk borders.
  Recording recording(loopProgram, std::size_t{1} << 30, 4);
  recording.run();
  const RunHistory& history = recording.history;
  ASSERT_EQ(history.steps(), recording.steps.size());
  EXPECT_EQ(history.earliest(), 0u);
  for (std::uint64_t n = 0; n <= history.steps(); ++n) {
    std::optional<RunHistory::Step> step;
    expectSame(history.valuesAt(n, &step), recording.truth[n], n);
    // The final position has no step after it, so step stays empty there.
    ASSERT_EQ(step.has_value(), n < history.steps());
    if (step) {
      EXPECT_EQ(step->statement, recording.steps[n].statement) << n;
      EXPECT_EQ(step->jumped, recording.steps[n].jumped) << n;
    }
  }
}

TEST(RunHistory, WalksFindTheNearestStepEachWayAndJumpsComeNewestFirst) {
  Recording recording(loopProgram, std::size_t{1} << 30, 4);
  recording.run();
  const RunHistory& history = recording.history;
  // Statements count from 0 in source order. While k is below 70 the second COME FROM gives 21 - 1
  // = 20 and takes control from here; at k = 70 it gives 21, and the run falls through to the last
  // CALL.
  const std::uint32_t foot = 8;  // 20 NOTE foot
  auto atFoot = [&](const RunHistory::Step& step, VariableValues&, const Int*) {
    return step.statement == foot;
  };
  std::vector<std::uint64_t> feet;
  for (const RunHistory::Step& step : recording.steps)
    if (step.statement == foot) feet.push_back(step.number);
  ASSERT_GT(feet.size(), 10u);
  // A forward search includes its starting step; a backward one begins just before it, so from
  // feet[7] it finds feet[6].
  EXPECT_EQ(history.findForward(feet[3] + 1, atFoot), feet[4]);
  EXPECT_EQ(history.findForward(feet[3], atFoot), feet[3]);
  EXPECT_EQ(history.findBackward(feet[7], atFoot), feet[6]);
  EXPECT_EQ(history.findBackward(feet[0], atFoot), std::nullopt);
  EXPECT_EQ(history.findForward(feet.back() + 1, atFoot), std::nullopt);
  // The visitor sees the values before the step and what it stores.
  const std::uint64_t fifth = *history.findForward(
      0, [&](const RunHistory::Step&, VariableValues& before, const Int* stored) {
        // Matches the step that raises k from 4 to 5. The null and empty checks must come first,
        // as k has no value in the earliest steps.
        return stored && before[1] && before[1]->equalsInt(4) && stored->equalsInt(5);
      });
  expectSame(history.valuesAt(fifth + 1), recording.truth[fifth + 1], fifth + 1);

  const std::vector<RunHistory::Jump> jumps = history.jumpsUpTo(history.steps() - 1, 3);
  ASSERT_EQ(jumps.size(), 3u);
  std::vector<std::uint64_t> expected;
  for (auto step = recording.steps.rbegin(); step != recording.steps.rend() && expected.size() < 3;
       ++step)
    if (step->jumped) expected.push_back(step->number);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(jumps[i].step, expected[i]);
    // A jump is numbered by the step it arrives at, so its labelled statement is one step earlier.
    EXPECT_EQ(jumps[i].labelled, recording.steps[expected[i] - 1].statement);
    EXPECT_EQ(jumps[i].comeFrom, recording.steps[expected[i]].statement);
  }
}

TEST(RunHistory, PastItsLimitTheOldestStepsGoAndTheRestStaysExact) {
  Recording whole(loopProgram, std::size_t{1} << 30, 4);
  whole.run();
  // A third of what the whole run takes: most of it has to go.
  const std::size_t limit = whole.history.memoryBytes() / 3;
  Recording recording(loopProgram, limit, 4);
  recording.run();
  RunHistory& history = recording.history;
  EXPECT_GT(history.earliest(), 0u);
  EXPECT_TRUE(history.takeDroppedNews());
  // Taking the news clears it, so a second call reports nothing.
  EXPECT_FALSE(history.takeDroppedNews());
  // Over the limit by at most the chunk being written.
  EXPECT_LE(history.memoryBytes(), limit + whole.history.memoryBytes() / 4);
  // Dropping old steps does not renumber the rest, so n still indexes truth directly.
  for (std::uint64_t n = history.earliest(); n <= history.steps(); ++n)
    expectSame(history.valuesAt(n), recording.truth[n], n);
}

TEST(RunHistory, ValuesChangedFromOutsideReplayFromThen) {
  Recording recording("CALL 1 a\nCALL 2 b\nCALL a + b c\n", std::size_t{1} << 30, 1000);
  recording.run();
  RunHistory& history = recording.history;
  const std::uint64_t before = history.steps();
  recording.live.setValue(*recording.program->variables()[0], Int(40));
  // The run has ended, so the change counts from position 3, after the third CALL: a is 40 there
  // and still 1 at position 2.
  history.valuesChanged({});
  EXPECT_TRUE(history.valuesAt(before)[0]->equalsInt(40));
  EXPECT_TRUE(history.valuesAt(before - 1)[0]->equalsInt(1));
}

}  // namespace
}  // namespace tarn
