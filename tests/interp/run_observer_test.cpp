/*
 * Runs small programs with an observer attached and checks which events reach it, in what order,
 * and what its throwing does. Each program is assembled in a ProgramBuilder, finished and run
 * against a MemoryIo, while the observer gathers text or counts that are compared afterwards. A
 * statement is reported once its effect is done, and a jump follows the report of the labelled
 * statement. A program's own error reaches runFailed and leaves run as an Exception;
 * BudgetExhausted, thrown by an observer, leaves run without runFailed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "interp/exceptions.h"
#include "interp/run.h"
#include "interp/run_observer.h"
#include "memory_io.h"
#include "program_builder.h"

namespace tarn::test {
namespace {

// Writes each performed statement as its position in the program ("3"), and each COME FROM
// that takes control as "labelled>comeFrom".
class TraceObserver : public RunObserver {
 public:
  explicit TraceObserver(const Program& program) : program_(program) {}

  void statementPerformed(const Statement& statement) override { add(indexOf(statement)); }
  void comeFromTaken(const Statement& labelled, const ComeFromStatement& comeFrom) override {
    add(indexOf(labelled) + ">" + indexOf(comeFrom));
  }
  void runFailed(const Statement* failing, const ComeFromStatement* culprit,
                 const Exception& failure) override {
    failed = (failing ? indexOf(*failing) : "-") + " " + (culprit ? indexOf(*culprit) : "-") + " " +
             failure.message();
  }

  std::string trace;
  std::string failed;  // "failing culprit message", with "-" for none

 private:
  void add(const std::string& step) { trace += (trace.empty() ? "" : " ") + step; }
  // Compares addresses, not content, so two equal NOTEs still get different positions; a statement
  // outside program_ gives "?".
  std::string indexOf(const Statement& statement) const {
    const auto& statements = program_.statements();
    for (std::size_t i = 0; i < statements.size(); ++i) {
      if (&*statements[i] == &statement) return std::to_string(i);
    }
    return "?";
  }
  const Program& program_;
};

// build is called twice per case, on separate builders, so it must add the same statements each
// time.
struct TraceCase {
  const char* name;
  std::function<void(ProgramBuilder&)> build;
  const char* trace;
  const char* outcome;  // output, then how the run ended
};

const TraceCase traceCases[] = {
    {"computed loop that runs twice",
     [](ProgramBuilder& b) {
       Variable& i = b.var("i");
       b.call(30, b.num(0), "i");  // 30 is named only once i reaches 2
       // The label is 20 + 10 * SGN(i // 2). With i at 1 after the first pass it is 20, so the
       // NOTE at position 4 jumps back here; the second pass raises i to 2, the label becomes 30,
       // and the run falls through to position 5.
       b.comeFrom({}, b.op(b.num(20), "+", b.op(b.num(10), "*", b.sgn(b.op(i, "//", b.num(2))))));
       b.tell({}, {&b.op(i, "+", b.num(65))});
       b.call({}, b.op(i, "+", b.num(1)), "i");
       b.note(20);
       b.note({});
     },
     "0 1 2 3 4 4>1 1 2 3 4 5", "AB|end"},
    {"chained COME FROMs",
     [](ProgramBuilder& b) {
       b.tell(10, {&b.num(65)});
       // Position 1 is both target and source: it takes control after label 10, is performed, and
       // its own label 20 hands control to position 3. The TELL at 2 is skipped, so no B is
       // written.
       b.comeFrom(20, b.num(10));
       b.tell({}, {&b.num(66)});
       b.comeFrom({}, b.num(20));
     },
     "0 0>1 1 1>3 3", "A|end"},
    {"duplicate: the labelled statement is seen, no COME FROM is taken",
     [](ProgramBuilder& b) {
       b.comeFrom({}, b.num(10));
       b.tell(10, {&b.num(65)});
       // The clash is raised only after the TELL has been performed, so A is written and 1 is
       // traced, but no jump is.
       b.comeFrom({}, b.num(10));
     },
     "0 1", "A|Error: Duplicate COME FROM statements referencing label 10"},
    {"failing statement is not reported as performed",
     [](ProgramBuilder& b) {
       b.tell({}, {&b.num(65)});
       b.tell({}, {&b.var("u")});
     },
     "0", "A|Error: Variable u not initialised"},
};

TEST(RunObserver, SeesEveryStatementAndEveryJumpInOrder) {
  for (const TraceCase& sample : traceCases) {
    ProgramBuilder b;
    sample.build(b);
    Program& program = b.finish();
    TraceObserver observer(program);
    MemoryIo io;
    std::string end = "end";
    try {
      program.run(io, &observer);
    } catch (const Exception& failure) {
      end = "Error: " + failure.message();
    }
    EXPECT_EQ(observer.trace, sample.trace) << sample.name;
    EXPECT_EQ(io.output + "|" + end, sample.outcome) << sample.name;

    // The same program without an observer behaves the same.
    ProgramBuilder plain;
    // Built anew because a Program keeps the values its last run left.
    sample.build(plain);
    MemoryIo plainIo;
    end = "end";
    try {
      plain.finish().run(plainIo);
    } catch (const Exception& failure) {
      end = "Error: " + failure.message();
    }
    EXPECT_EQ(plainIo.output + "|" + end, sample.outcome) << sample.name;
  }
}

// Not derived from Exception, so handlers for program errors do not catch it.
struct BudgetExhausted {
  int steps;
};

// A step budget, as a fuzzing harness uses to stop programs that never end.
class StepBudget : public RunObserver {
 public:
  explicit StepBudget(int limit) : limit_(limit) {}
  void statementPerformed(const Statement&) override {
    // The statement that reaches the limit has already had its effect when this throws. The test
    // is for equality after counting, so a limit of 0 would never stop a run.
    if (++steps == limit_) throw BudgetExhausted{steps};
  }
  void comeFromTaken(const Statement&, const ComeFromStatement&) override { ++jumps; }
  int steps = 0;
  int jumps = 0;

 private:
  int limit_;
};

TEST(RunObserver, ThrowingObserverStopsAnEndlessLoop) {
  ProgramBuilder b;
  b.comeFrom({}, b.num(10));
  b.tell(10, {&b.num(65)});
  Program& program = b.finish();
  MemoryIo io;
  StepBudget budget(1001);
  try {
    program.run(io, &budget);
    FAIL() << "the run ended by itself";
  } catch (const BudgetExhausted&) {
  }
  // Steps alternate COME FROM, TELL, ...: the 1001st is a COME FROM, after 500 TELLs and jumps;
  // nothing runs after the observer has thrown.
  EXPECT_EQ(budget.jumps, 500);
  EXPECT_EQ(io.output, std::string(500, 'A'));
}

TEST(RunObserver, LearnsWhichStatementAndWhichLabelExpressionFailed) {
  struct Case {
    const char* name;
    std::function<void(ProgramBuilder&)> build;
    const char* failed;
  };
  const Case cases[] = {
      {"the check before the run",
       [](ProgramBuilder& b) {
         b.note(7);
         b.comeFrom({}, b.num(8));
       },
       "- 1 No statement with label 8"},
      {"an assignment re-points a COME FROM at nothing",
       [](ProgramBuilder& b) {
         Variable& x = b.var("x");
         b.call({}, b.num(1), "x");
         b.note(5);
         b.comeFrom({}, b.op(x, "+", b.num(4)));
         // With x at 1 the COME FROM names 1 + 4 = 5, which exists. Storing 2 makes it 6, so this
         // CALL at 3 is the failing statement and the COME FROM at 2 the culprit.
         b.call({}, b.num(2), "x");
       },
       "3 2 No statement with label 6"},
      {"a label expression divides by zero",
       [](ProgramBuilder& b) {
         Variable& z = b.var("z");
         b.note(1);
         b.comeFrom({}, b.op(b.num(1), "//", z));
         // While z has no value the label expression raises no error; storing 0 turns it into 1 //
         // 0, and the failure is reported at this CALL.
         b.call({}, b.num(0), "z");
       },
       "2 1 Divide by zero"},
      {"duplicate COME FROMs: the second in source order",
       [](ProgramBuilder& b) {
         b.comeFrom({}, b.num(10));
         b.note({});
         b.tell(10, {&b.num(65)});
         b.comeFrom({}, b.num(10));
       },
       "2 3 Duplicate COME FROM statements referencing label 10"},
      {"a statement's own failure has no culprit",
       [](ProgramBuilder& b) {
         b.comeFrom({}, b.var("u"));
         b.tell({}, {&b.var("u")});
       },
       "1 - Variable u not initialised"},
  };
  for (const Case& c : cases) {
    ProgramBuilder b;
    c.build(b);
    Program& program = b.finish();
    TraceObserver observer(program);
    MemoryIo io;
    EXPECT_THROW(program.run(io, &observer), Exception) << c.name;
    EXPECT_EQ(observer.failed, c.failed) << c.name;
  }
}

TEST(RunObserver, StopsByTheObserverAreNotFailures) {
  ProgramBuilder b;
  b.comeFrom({}, b.num(10));
  b.tell(10, {&b.num(65)});
  Program& program = b.finish();
  // Only statementPerformed is replaced, so runFailed would still write to failed; an empty string
  // shows it was not called.
  class Stopping : public TraceObserver {
   public:
    using TraceObserver::TraceObserver;
    void statementPerformed(const Statement&) override { throw BudgetExhausted{1}; }
  } observer(program);
  MemoryIo io;
  EXPECT_THROW(program.run(io, &observer), BudgetExhausted);
  EXPECT_EQ(observer.failed, "");
}

// What a CALL or ASK stored, read by the observer right after the statement.
TEST(RunObserver, ReadsTheValueJustAssigned) {
  class Values : public RunObserver {
   public:
    // statementPerformed reads values through this pointer, so runStarted has to come before the
    // first statement.
    void runStarted(const tarn::Run& started) override { run = &started; }
    void statementPerformed(const Statement& statement) override {
      if (const Variable* variable = statement.assignedVariable()) {
        seen += variable->name() + " = " + run->value(*variable)->toString() + "; ";
      }
    }
    const tarn::Run* run = nullptr;
    void comeFromTaken(const Statement&, const ComeFromStatement&) override {}
    std::string seen;
  } observer;
  ProgramBuilder b;
  Variable& a = b.var("a");
  b.call({}, b.num(18), "a");
  b.tell({}, {&a});
  b.call({}, b.op(a, "*", b.op(a, "*", a)), "a");
  // The line "hi" is stored with its first byte lowest: 104 + 105 * 256 = 26984.
  b.ask({}, "q");
  b.call({}, b.op(a, "*", b.op(a, "*", a)), "a");
  MemoryIo io("hi\n");
  b.finish().run(io, &observer);
  EXPECT_EQ(observer.seen, "a = 18; a = 5832; q = 26984; a = 198359290368; ");
}

}  // namespace
}  // namespace tarn::test
