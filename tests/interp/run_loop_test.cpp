#include <gtest/gtest.h>

#include <unistd.h>
#include <csignal>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "interp/exceptions.h"
#include "interp/execution_context.h"
#include "interp/register_file.h"
#include "interp/run.h"
#include "interp/run_observer.h"
#include "interp/text.h"
#include "interp/told_bytes.h"
#include "memory_io.h"
#include "program_builder.h"
#include "run_outcome.h"

namespace tarn::test {
namespace {

// The run loop as the language defines it, written plainly: whenever a variable is assigned,
// every COME FROM whose label expression reads it (found from the trees) must name a label, and
// after every labelled statement every COME FROM label expression is evaluated in source
// order. Program::run keeps a record of the named labels instead; the two must be
// indistinguishable.
struct StepLimitReached {};

void referenceRun(Program& program, ProgramIo& io, std::size_t stepLimit = SIZE_MAX) {
  std::size_t steps = 0;
  RegisterFile values(static_cast<std::uint32_t>(program.variables().size()));
  auto isLabel = [&program](const Int& value) {
    for (const Int& label : program.labels()) {
      if (label.equals(value)) return true;
    }
    return false;
  };
  auto check = [&isLabel, &values](const ComeFromStatement& comeFrom) {
    Int value;
    try {
      value = comeFrom.labelExpression().evaluate(values);
    } catch (const UninitialisedVariableException&) {
      return;
    }
    if (!isLabel(value))
      throw ProgramRuntimeException("No statement with label " + value.toString());
  };
  auto assign = [&program, &check, &values](Variable& variable, const Int& value) {
    values.set(variable.index(), value);
    for (const ComeFromStatement* comeFrom : program.comeFroms()) {
      if (comeFrom->labelExpression().refersTo(variable)) check(*comeFrom);
    }
  };
  for (const ComeFromStatement* comeFrom : program.comeFroms()) check(*comeFrom);
  ExecutionContext context(io);
  // The statement after each, in source order.
  std::map<const Statement*, const Statement*> next;
  for (std::size_t i = 0; i < program.statements().size(); ++i) {
    next[program.statements()[i]] =
        i + 1 < program.statements().size() ? program.statements()[i + 1] : nullptr;
  }
  const Statement* current = program.statements().empty() ? nullptr : program.statements()[0];
  while (current != nullptr) {
    switch (current->kind()) {
      case Statement::Kind::call: {
        const auto& call = static_cast<const CallStatement&>(*current);
        assign(call.variable(), call.expression().evaluate(values));
        break;
      }
      case Statement::Kind::ask: {
        std::string line;
        context.input().readLine(line);
        assign(static_cast<const AskStatement&>(*current).variable(), textToInt(line));
        break;
      }
      case Statement::Kind::tell:
        for (const Expression* item : static_cast<const TellStatement&>(*current).items()) {
          tellValue(io, context.scratch(), item->evaluate(values));
        }
        break;
      default:
        break;
    }
    if (++steps == stepLimit) throw StepLimitReached{};
    if (!current->label()) {
      current = next[current];
      continue;
    }
    const Int& label = *current->label();
    ComeFromStatement* match = nullptr;
    for (ComeFromStatement* comeFrom : program.comeFroms()) {
      Int value;
      try {
        value = comeFrom->labelExpression().evaluate(values);
      } catch (const UninitialisedVariableException&) {
        continue;
      }
      if (!value.equals(label)) continue;
      if (match != nullptr) {
        throw ProgramRuntimeException("Duplicate COME FROM statements referencing label " +
                                      label.toString());
      }
      match = comeFrom;
    }
    current = match != nullptr ? match : next[current];
  }
}

// Output, then how the run ended.
std::string outcome(const std::function<void(ProgramBuilder&)>& build, bool reference,
                    const std::string& input = {}) {
  ProgramBuilder b;
  build(b);
  Program& program = b.finish();
  MemoryIo io(input);
  io.outputLimit = 50;
  return runOutcome(io, [&] {
    if (reference) {
      referenceRun(program, io);
    } else {
      program.run(io);
    }
  });
}

std::string run(const std::function<void(ProgramBuilder&)>& build, const std::string& input = {}) {
  return outcome(build, false, input);
}

struct Sample {
  const char* name;
  std::function<void(ProgramBuilder&)> build;
  const char* input;
};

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
    {"label expressions re-pointed on every pass, away from labels passed again",
     [](ProgramBuilder& b) {
       Variable& k = b.var("k");
       b.call({}, b.num(0), "k");
       b.comeFrom({}, b.op(b.num(5), "+", b.op(k, "//", b.num(12))));  // 5 until k is 12
       b.tell({}, {&b.op(b.num(65), "+", k)});
       b.note(1);
       b.note(2);
       b.note(3);
       b.comeFrom({}, b.op(b.op(k, "MOD", b.num(3)), "+", b.num(1)));  // 1, 2, 3, 1, ...
       b.call({}, b.op(k, "+", b.num(1)), "k");
       b.note(5);
       b.note(6);
     },
     ""},
    {"two COME FROMs meeting on one label in the middle of a loop",
     [](ProgramBuilder& b) {
       Variable& i = b.var("i");
       b.call({}, b.num(0), "i");
       b.note(10);
       b.note(11);
       b.note(12);
       b.comeFrom({}, b.op(b.num(10), "+", b.sgn(b.op(b.num(5), "-", i))));
       b.tell({}, {&b.op(b.num(48), "+", i)});
       b.call(11, b.op(i, "+", b.num(1)), "i");
       b.comeFrom({}, b.op(b.num(17), "-", i));  // names 11 once i is 6
     },
     ""},
    {"a label expression failing half way through a loop",
     [](ProgramBuilder& b) {
       Variable& i = b.var("i");
       b.call({}, b.num(3), "i");
       b.note(20);
       b.note(21);
       b.comeFrom({}, b.op(b.num(20), "+", b.op(b.num(3), "//", i)));  // 21, 21, 23: no label
       b.tell({}, {&b.op(b.num(64), "+", i)});
       b.call(21, b.op(i, "-", b.num(1)), "i");
     },
     ""},
    {"uninitialised until the loop assigns it, then a duplicate",
     [](ProgramBuilder& b) {
       Variable& u = b.var("u");
       Variable& n = b.var("n");
       b.call({}, b.num(0), "n");
       b.note(30);
       b.comeFrom({}, b.op(u, "+", b.num(30)));
       b.tell(31, {&b.op(b.num(65), "+", n)});
       b.comeFrom({}, b.op(b.num(31), "-", n));  // names 31 while n is 0
       b.call({}, b.op(n, "+", b.num(1)), "n");
       b.call({}, b.op(n, "*", b.num(0)), "u");  // 30 + 0: harmless
       b.call(30, b.op(b.num(1), "-", n), "u");  // 30 + (1 - n): 31 when n is 0
     },
     ""},
    {"endless loop stopped by the output limit",
     [](ProgramBuilder& b) {
       b.comeFrom({}, b.num(1));
       b.tell(1, {&b.num(65)});
     },
     ""},
    {"a label expression reading a variable only for its sign, as its value and sign change",
     [](ProgramBuilder& b) {
       Variable& x = b.var("x");
       Variable& y = b.var("y");
       b.call({}, b.num(3), "x");
       b.note(10);
       b.note(11);
       b.note(12);
       b.note(13);
       b.comeFrom({}, b.op(b.op(b.num(11), "+", b.sgn(x)), "+", y));  // y unset: none at first
       b.tell({}, {&b.op(b.num(64), "+", x)});
       b.call({}, b.num(0), "y");
       b.call(12, b.op(x, "-", b.num(1)), "x");  // 2 and 1 keep the sign, 0 does not
       b.call(11, b.op(x, "-", b.num(1)), "x");
       b.call({}, b.num(1), "y");  // 11 - 1 + 1: names 11 while x keeps its sign
       b.call({}, b.op(x, "-", b.num(5)), "x");
       b.call(11, b.num(2), "x");
     },
     ""},
    {"one variable read for its sign by one label expression and for its value by another",
     [](ProgramBuilder& b) {
       Variable& x = b.var("x");
       b.call({}, b.num(3), "x");
       for (int label : {0, 1, 2, 3, 10, 11}) b.note(label);
       b.comeFrom({}, b.op(b.num(10), "+", b.sgn(x)));
       b.tell({}, {&b.op(b.num(64), "+", x)});
       b.call(11, b.op(x, "-", b.num(1)), "x");
       b.comeFrom({}, x);
       b.tell({}, {&b.num(90)});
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
  EXPECT_EQ(run(samples[10].build), "ABCDEFGHIJKLMNOPQRSTUVWX|Error: No statement with label 7");
  EXPECT_EQ(run(samples[12].build), "CB|Error: No statement with label 23");
  EXPECT_EQ(run(samples[14].build), std::string(50, 'A') + "|limit");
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

// An assignment re-checks the COME FROMs that read the variable in source order, and a failing
// check leaves the new value stored.
TEST(RunLoop, AssignmentChecksDependentComeFromsInOrderAndKeepsTheValue) {
  struct Observer : RunObserver {
    void runStarted(const tarn::Run& started) override { run = &started; }
    void statementPerformed(const Statement&) override {}
    void comeFromTaken(const Statement&, const ComeFromStatement&) override {}
    void runFailed(const Statement* failing, const ComeFromStatement*, const Exception&) override {
      stored = run->value(*failing->assignedVariable())->toString();
    }
    const tarn::Run* run = nullptr;
    std::string stored;
  };
  for (const auto& [value, message] :
       {std::pair{0, "No statement with label 0"}, std::pair{1, "No statement with label 11"}}) {
    ProgramBuilder b;
    Variable& x = b.var("x");
    b.note(10);
    b.comeFrom({}, b.op(x, "+", b.num(10)));   // 10 for 0, 11 for 1
    b.comeFrom({}, b.op(x, "*", b.num(100)));  // 0 for 0, 100 for 1
    b.call({}, b.num(value), "x");
    Program& program = b.finish();
    Observer observer;
    MemoryIo io;
    try {
      program.run(io, &observer);
      ADD_FAILURE() << "no failure for " << value;
    } catch (const ProgramRuntimeException& failure) {
      EXPECT_EQ(failure.message(), message);
    }
    EXPECT_EQ(observer.stored, std::to_string(value));
  }
}

// A COME FROM labelled with its own label takes control from itself for ever; Program::run keeps
// going until the alarm ends the process, and an observer sees each step jump back.
TEST(RunLoop, ComeFromLabelledWithItsOwnLabelNeverEnds) {
  auto build = [](ProgramBuilder& b) {
    b.tell({}, {&b.num(65)});
    b.comeFrom(7, b.num(7));
  };
  struct Stop {};
  struct Jumps : RunObserver {
    void statementPerformed(const Statement& statement) override {
      if (++steps == 1000) throw Stop{};
      performed = &statement;
    }
    void comeFromTaken(const Statement& labelled, const ComeFromStatement& comeFrom) override {
      if (&labelled == &comeFrom && &comeFrom == performed) ++selfJumps;
    }
    int steps = 0;
    int selfJumps = 0;
    const Statement* performed = nullptr;
  };
  {
    ProgramBuilder b;
    build(b);
    Jumps jumps;
    MemoryIo io;
    EXPECT_THROW(b.finish().run(io, &jumps), Stop);
    EXPECT_EQ(io.output, "A");
    EXPECT_EQ(jumps.selfJumps, 998);  // every step after the TELL, but the one that stopped
  }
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

// Random small programs whose label expressions read variables that the program keeps
// changing: the run and the plain reference must agree on the output, the failure and where
// it happens. Each run is cut off after a fixed number of statements; runs that end by
// themselves before that are repeated without an observer. The variables' values stay near an
// offset: 0, or just below 2^63 or 2^127 (and their negatives), so that the values of loops and
// label expressions cross from one size path to the next and back.
TEST(RunLoop, MatchesTheReferenceOnRandomPrograms) {
  struct Stop {};
  struct Budget : RunObserver {
    explicit Budget(std::size_t limit) : limit(limit) {}
    void statementPerformed(const Statement&) override {
      if (++steps == limit) throw Stop{};
    }
    void comeFromTaken(const Statement&, const ComeFromStatement&) override {}
    std::size_t limit;
    std::size_t steps = 0;
  };
  constexpr std::size_t stepLimit = 400;
  std::uint64_t seed = 12345;
  auto next = [&seed](std::uint32_t bound) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::uint32_t>(seed >> 33) % bound;
  };
  const char* const names[] = {"a", "b", "c"};
  const char* const operations[] = {"+", "-", "*", "//", "MOD"};
  // `signShapes`: the label expressions are mostly a constant and a sign-valued operand (SGN of
  // something, a product of two, or f, which only SGN values are stored in), whose few values
  // the run looks up before it starts; some of those values name no label, some divide by zero.
  auto build = [&](ProgramBuilder& b, std::uint64_t programSeed, bool signShapes,
                   const Int& offset) {
    seed = programSeed;
    const bool offsetZero = offset.isZero();
    auto near = [&](const Expression& value) -> const Expression& {
      if (offsetZero) return value;
      return b.op(value, "+", b.program().make<NumberExpression>(offset));
    };
    std::function<const Expression&(int)> expression = [&](int depth) -> const Expression& {
      const std::uint32_t pick = depth > 2 ? next(2) : next(6);
      if (pick == 0) return b.num(static_cast<std::int32_t>(next(7)));
      if (pick == 1) return b.var(names[next(3)]);
      if (pick == 2) return b.sgn(expression(depth + 1));
      const char* operation = operations[next(5)];
      const Expression& left = expression(depth + 1);
      // Divisors are mostly constants, so that few runs end at a division by zero.
      const Expression& right = operation[0] == '/' || operation[0] == 'M'
                                    ? (next(4) == 0 ? expression(depth + 1)
                                                    : b.num(static_cast<std::int32_t>(1 + next(4))))
                                    : expression(depth + 1);
      return b.op(left, operation, right);
    };
    // The variables start with values, so that few runs end at the first read.
    for (const char* name : names)
      b.call({}, near(b.num(static_cast<std::int32_t>(next(4)))), name);
    // f starts without a value in half the programs.
    if (signShapes && next(2) == 0) b.call({}, b.sgn(expression(1)), "f");
    auto signOperand = [&]() -> const Expression& {
      switch (next(4)) {
        case 0:
          return b.sgn(expression(1));
        case 1:
          return b.op(b.sgn(expression(1)), "*", b.sgn(expression(1)));
        default:
          return b.var("f");
      }
    };
    const std::uint32_t count = 4 + next(10);
    for (std::uint32_t i = 0; i < count; ++i) {
      const Label label = next(2) == 0 ? Label(static_cast<std::int32_t>(next(4))) : Label();
      // Each label at most once: a duplicate would not parse.
      bool taken = false;
      for (const Int& existing : b.program().labels())
        taken = taken || (label && existing.equals(Int(*label)));
      const Label used = taken ? Label() : label;
      switch (next(5)) {
        case 0:
          if (signShapes && next(2) == 0) {
            b.call(used, b.sgn(expression(0)), "f");
            break;
          }
          // Kept between -10 and 39 from the offset, so that repeated products do not grow
          // without bound.
          b.call(used,
                 near(b.op(b.op(offsetZero ? expression(0)
                                           : b.op(expression(0), "-",
                                                  b.program().make<NumberExpression>(offset)),
                                "MOD", b.num(50)),
                           "-", b.num(10))),
                 names[next(3)]);
          break;
        case 1:
          b.tell(used, {&b.op(expression(0), "+", b.num(64))});
          break;
        case 2:
          b.note(used);
          break;
        default:
          if (signShapes && next(5) != 0) {
            const Expression& constant = b.num(static_cast<std::int32_t>(next(5)));
            const Expression& sign = signOperand();
            const char* operation = operations[next(5)];
            const std::uint32_t shape = next(3);
            b.comeFrom(used, shape == 0   ? sign
                             : shape == 1 ? b.op(constant, operation, sign)
                                          : b.op(sign, operation, constant));
            break;
          }
          // Mostly a value among the labels 0 to 3, which all exist (see below).
          b.comeFrom(used, next(4) == 0 ? expression(0) : b.op(expression(0), "MOD", b.num(4)));
          break;
      }
    }
    for (std::int32_t label = 0; label < 4; ++label) {
      bool present = false;
      for (const Int& existing : b.program().labels())
        present = present || existing.equals(Int(label));
      if (!present) b.note(label);
    }
  };
  const Int two63 = Int::fromLong(INT64_MAX).add(Int(1));
  const Int two127 = two63.multiply(two63).multiply(Int(2));
  const Int offsets[] = {Int(0), two63.subtract(Int(5)), Int(0).subtract(two63).subtract(Int(20)),
                         two127.subtract(Int(5)), Int(0).subtract(two127).subtract(Int(20))};
  for (const Int& offset : offsets)
    for (const bool signShapes : {false, true}) {
      int finished = 0;
      const std::uint64_t programs = offset.isZero() ? 600 : 200;
      for (std::uint64_t program = 1; program <= programs; ++program) {
        auto outcomeOf = [&](int how) {
          ProgramBuilder b;
          build(b, program * 7919, signShapes, offset);
          Program& built = b.finish();
          MemoryIo io;
          std::string end = "end";
          try {
            if (how == 0) {
              referenceRun(built, io, stepLimit);
            } else if (how == 1) {
              Budget budget(stepLimit);
              built.run(io, &budget);
            } else {
              built.run(io);
            }
          } catch (const Exception& failure) {
            end = "Error: " + failure.message();
          } catch (const StepLimitReached&) {
            end = "steps";
          } catch (const Stop&) {
            end = "steps";
          }
          return io.output + "|" + end;
        };
        const std::string reference = outcomeOf(0);
        const std::string where = "program " + std::to_string(program) + " signShapes " +
                                  std::to_string(signShapes) + " offset " + offset.toString();
        EXPECT_EQ(outcomeOf(1), reference) << where;
        if (reference.ends_with("|steps")) continue;
        ++finished;
        EXPECT_EQ(outcomeOf(2), reference) << where;
      }
      // The generator must give both kinds of run, or the comparison proves little.
      EXPECT_GT(finished, static_cast<int>(programs / 6)) << "signShapes " << signShapes;
      EXPECT_LT(finished, static_cast<int>(programs)) << "signShapes " << signShapes;
    }
}

}  // namespace
}  // namespace tarn::test
