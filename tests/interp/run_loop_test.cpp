/*
 * Runs small programs through Program::run and through a plain scanning loop, and compares what
 * they print and how they end. Each program is given as a build function, so that every run can
 * have a fresh ProgramBuilder with unset variables. Output and ending are folded into one string
 * such as "AC|end", which is also compared with literal results. The other tests cover the label
 * check before the first statement, the recheck when a variable is assigned, and a COME FROM that
 * loops on itself.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <csignal>
#include <functional>
#include <string>

#include "interp/exceptions.h"
#include "interp/execution_context.h"
#include "memory_io.h"
#include "program_builder.h"

namespace tarn::test {
namespace {

// The run loop as the language defines it, written plainly: after every labelled statement
// every COME FROM label expression is evaluated in source order. Program::run looks the match
// up instead; the two must be indistinguishable.
void referenceRun(Program& program, ProgramIo& io) {
  // All label expressions are checked before anything runs, so a missing label fails with no
  // output. One that reads an unset variable has to pass here, since its label isn't known yet.
  for (ComeFromStatement* comeFrom : program.comeFroms()) comeFrom->validate();
  ExecutionContext context(io);
  Statement* current = program.statements().empty() ? nullptr : program.statements().front().get();
  while (current != nullptr) {
    current->execute(context);
    // The label is looked at only after the statement has run, so a value assigned by a labelled
    // statement already counts in the scan for its own label.
    if (!current->label()) {
      current = current->next();
      continue;
    }
    const Int& label = *current->label();
    ComeFromStatement* match = nullptr;
    for (ComeFromStatement* comeFrom : program.comeFroms()) {
      Int value;
      // An expression that reads an unset variable names no label yet and is passed over; other
      // failures, such as a divide by zero, leave the loop.
      try {
        value = comeFrom->labelExpression().evaluate();
      } catch (const UninitialisedVariableException&) {
        continue;
      }
      if (!value.equals(label)) continue;
      // The scan goes on after a first match because a second one must be reported; stopping early
      // would hide duplicates.
      if (match != nullptr) {
        throw ProgramRuntimeException("Duplicate COME FROM statements referencing label " +
                                      label.toString());
      }
      match = comeFrom;
    }
    // Control goes to the COME FROM itself, not to the statement after it, so a COME FROM with its
    // own label can hand control on to another.
    current = match != nullptr ? match : current->next();
  }
}

// Output, then how the run ended.
std::string outcome(const std::function<void(ProgramBuilder&)>& build, bool reference,
                    const std::string& input = {}) {
  // The program is rebuilt for each call because a run leaves values in its variables, and a
  // second run would start from those.
  ProgramBuilder b;
  build(b);
  Program& program = b.finish();
  MemoryIo io(input);
  io.outputLimit = 50;
  std::string end;
  try {
    if (reference) {
      referenceRun(program, io);
    } else {
      program.run(io);
    }
    end = "end";
  } catch (const Exception& failure) {
    end = "Error: " + failure.message();
  } catch (const OutputLimitReached&) {
    end = "limit";
  }
  return io.output + "|" + end;
}

std::string run(const std::function<void(ProgramBuilder&)>& build, const std::string& input = {}) {
  return outcome(build, false, input);
}

struct Sample {
  const char* name;
  std::function<void(ProgramBuilder&)> build;
  const char* input;
};

// SampleOutcomes picks entries by index, so a new sample belongs at the end, or the indexes there
// must change too.
const Sample samples[] = {
    {"chain of COME FROMs",
     [](ProgramBuilder& b) {
       b.tell(10, {&b.num(65)});
       // Label 10 leads here, and this statement's own label 20 leads on to the next COME FROM, so
       // 66 is skipped and the output is AC.
       b.comeFrom(20, b.num(10));
       b.tell({}, {&b.num(66)});
       b.comeFrom({}, b.num(20));
       b.tell({}, {&b.num(67)});
     },
     ""},
    {"computed label counting down, then a missing label",
     [](ProgramBuilder& b) {
       Variable& n = b.var("n");
       b.call({}, b.num(3), "n");
       // 20 while n > 0, 30 at n = 0, 40 (no label) below.
       b.comeFrom({}, b.op(b.num(20), "+", b.op(b.num(10), "*", b.op(b.num(1), "-", b.sgn(n)))));
       b.tell({}, {&b.op(b.num(64), "+", n)});
       // Starting at 3, the values 3, 2, 1 and 0 print C, B, A and @. The next assignment stores
       // -1, which makes the label 20 + 10 * 2 = 40 and fails the recheck.
       b.call(20, b.op(n, "-", b.num(1)), "n");
       b.note(30);
     },
     ""},
    {"uninitialised label variable, later assigned",
     [](ProgramBuilder& b) {
       Variable& x = b.var("x");
       b.tell(10, {&b.num(65)});
       b.comeFrom({}, x);
       b.tell({}, {&b.num(66)});
       // Setting x to 10 gives the two COME FROMs the labels 10 and 20, both present. This
       // statement's own label 20 then matches x + 10, so 67 is skipped.
       b.call(20, b.num(10), "x");
       b.tell({}, {&b.num(67)});
       b.note(30);
       b.comeFrom({}, b.op(x, "+", b.num(10)));
       b.tell({}, {&b.num(68)});
     },
     ""},
    {"duplicate after the labelled statement",
     [](ProgramBuilder& b) {
       b.comeFrom({}, b.num(10));
       b.tell(10, {&b.num(65)});
       b.comeFrom({}, b.op(b.num(5), "+", b.num(5)));
     },
     ""},
    {"would-be duplicate reading an uninitialised variable",
     [](ProgramBuilder& b) {
       b.tell(10, {&b.num(65)});
       b.comeFrom({}, b.op(b.var("u"), "*", b.num(10)));
       b.tell({}, {&b.num(66)});
       b.comeFrom({}, b.num(10));
       b.tell({}, {&b.num(67)});
     },
     ""},
    {"duplicate arising from an assignment",
     [](ProgramBuilder& b) {
       Variable& x = b.var("x");
       b.call({}, b.num(5), "x");
       b.comeFrom({}, b.num(10));
       b.tell({}, {&b.num(65)});
       b.call({}, b.op(x, "+", b.num(5)), "x");
       b.tell(10, {&b.num(66)});
       b.comeFrom({}, x);
       // Gives COME FROM x a valid label while x is 5. Once x is 10, it clashes with the fixed
       // COME FROM 10.
       b.note(5);
     },
     ""},
    {"divide by zero in a label expression at assignment",
     [](ProgramBuilder& b) {
       Variable& d = b.var("d");
       // Passes the first check while d is unset; assigning 0 rechecks it and the division fails
       // there, after A is written.
       b.comeFrom({}, b.op(b.num(10), "//", d));
       b.tell(1, {&b.num(65)});
       b.call(10, b.num(0), "d");
     },
     ""},
    {"last statement labelled and named",
     [](ProgramBuilder& b) {
       b.call({}, b.num(0), "k");
       b.comeFrom({}, b.num(10));
       b.tell({}, {&b.op(b.num(65), "+", b.var("k"))});
       b.call(10, b.op(b.var("k"), "+", b.num(1)), "k");
     },
     ""},
    {"ASK driven loop until an empty line",
     [](ProgramBuilder& b) {
       Variable& line = b.var("line");
       // Supplies label 0, which the COME FROM names once line is 0. Label 5 then has no match,
       // and the program ends after a last line feed.
       b.note(0);
       b.comeFrom({}, b.op(b.num(5), "*", b.sgn(line)));
       b.ask({}, "line");
       b.tell(5, {&line, &b.num(10)});
     },
     "ab\ncd\r\nef"},
    {"label of a huge computed value",
     [](ProgramBuilder& b) {
       const Expression* big = &b.num(1);
       for (int i = 0; i < 4; ++i) big = &b.op(*big, "*", b.num(65536));
       b.comeFrom({}, b.op(*big, "+", b.num(7)));
       b.tell({}, {&b.num(66)});
       b.note(7);  // 7 is a label, but 2^64 + 7 is not: the check pass fails
     },
     ""},
    {"endless loop stopped by the output limit",
     [](ProgramBuilder& b) {
       b.comeFrom({}, b.num(1));
       b.tell(1, {&b.num(65)});
     },
     ""},
};

TEST(RunLoop, MatchesTheScanningReferenceOnSamplePrograms) {
  for (const Sample& sample : samples) {
    EXPECT_EQ(outcome(sample.build, false, sample.input), outcome(sample.build, true, sample.input))
        << sample.name;
  }
}

// A few of the samples with their outcome spelled out, so that the reference itself is pinned.
TEST(RunLoop, SampleOutcomes) {
  EXPECT_EQ(run(samples[0].build), "AC|end");
  EXPECT_EQ(run(samples[1].build), "CBA@|Error: No statement with label 40");
  EXPECT_EQ(run(samples[3].build), "A|Error: Duplicate COME FROM statements referencing label 10");
  EXPECT_EQ(run(samples[4].build), "AC|end");
  EXPECT_EQ(run(samples[6].build), "A|Error: Divide by zero");
  EXPECT_EQ(run(samples[2].build), "ABD|end");
  EXPECT_EQ(run(samples[5].build), "AB|Error: Duplicate COME FROM statements referencing label 10");
  std::string letters;
  for (char c = 'A'; letters.size() < 50; ++c) letters += c;
  EXPECT_EQ(run(samples[7].build), letters + "|limit");
  EXPECT_EQ(run(samples[8].build, samples[8].input), "ab\ncd\nef\n\n|end");
  EXPECT_EQ(run(samples[10].build), std::string(50, 'A') + "|limit");
  EXPECT_EQ(run(samples[9].build), "|Error: No statement with label 18446744073709551623");
}

TEST(RunLoop, CheckPassRunsBeforeAnyStatement) {
  EXPECT_EQ(run([](ProgramBuilder& b) {
              b.tell(10, {&b.num(65)});
              b.comeFrom({}, b.num(99));
            }),
            "|Error: No statement with label 99");
  // The check looks for the label only; the labelled statement may be anywhere.
  EXPECT_EQ(run([](ProgramBuilder& b) {
              b.comeFrom({}, b.num(10));
              b.tell({}, {&b.num(65)});
              b.note(10);
              b.comeFrom({}, b.num(99));
            }),
            "|Error: No statement with label 99");
}

TEST(RunLoop, UnlabelledAndUnnamedStatementsGoOnInOrder) {
  EXPECT_EQ(run([](ProgramBuilder&) {}), "|end");
  EXPECT_EQ(run([](ProgramBuilder& b) {
              b.tell(10, {&b.num(65)});  // named by no COME FROM
              b.tell(20, {&b.num(66)});
              b.comeFrom({}, b.num(20));
            }),
            "AB|end");
}

TEST(RunLoop, AssignRevalidatesDependentComeFromsAndKeepsTheValue) {
  ProgramBuilder b;
  Variable& x = b.var("x");
  Variable& free = b.var("free");
  b.note(10);
  b.comeFrom({}, b.op(x, "+", b.num(10)));
  b.comeFrom({}, b.op(x, "*", b.num(100)));
  b.finish();
  auto failureOf = [&x](std::int32_t value) -> std::string {
    try {
      x.assign(Int(value));
    } catch (const ProgramRuntimeException& failure) {
      return failure.message();
    }
    return "no failure";
  };
  EXPECT_EQ(failureOf(0), "No statement with label 0");   // 10 passes, then 0 fails
  EXPECT_EQ(failureOf(1), "No statement with label 11");  // checked in list order
  // The value is stored even though the recheck threw, so x holds 1 and not its earlier 0.
  EXPECT_TRUE(x.value().equals(Int(1)));
  free.assign(Int(12345));  // no COME FROM depends on it
  EXPECT_EQ(free.comeFroms().size(), 0u);
  EXPECT_EQ(x.comeFroms().size(), 2u);
}

// Once performed, the COME FROM matches its own label 7 and is performed again without end. A is
// printed just once, so an output limit can't stop the run; it happens in a child process that
// SIGALRM kills. If run did return, _Exit(0) would end the child normally and fail the test.
TEST(RunLoop, ComeFromLabelledWithItsOwnLabelNeverEnds) {
  auto build = [](ProgramBuilder& b) {
    b.tell({}, {&b.num(65)});
    b.comeFrom(7, b.num(7));
  };
  // The reference with a bound on the statements it performs.
  {
    ProgramBuilder b;
    build(b);
    Program& program = b.finish();
    Statement* current = program.statements().front().get();
    for (int step = 0; step < 1000; ++step) {
      ASSERT_NE(current, nullptr);
      // Taking the first COME FROM without comparing labels works because the only labelled
      // statement here is that COME FROM, which names its own label.
      current = current->label() ? program.comeFroms().front() : current->next();
    }
    EXPECT_EQ(current, program.comeFroms().front());
  }
  // Program::run keeps going until the alarm ends the process.
  EXPECT_EXIT(
      {
        ProgramBuilder b;
        build(b);
        MemoryIo io;
        alarm(1);
        b.finish().run(io);
        std::_Exit(0);
      },
      testing::KilledBySignal(SIGALRM), "");
}

}  // namespace
}  // namespace tarn::test
