#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "interp/code.h"
#include "interp/exceptions.h"
#include "program_builder.h"

namespace tarn::test {
namespace {

constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();

// The expected value on Int, and whether 64-bit evaluation must manage it on its own: operands
// and result within 64 bits, no zero divisor, not INT64_MIN // -1 (nor MOD, which shares the
// trap of the machine division).
struct Expected {
  Int value;
  bool divideByZero = false;
  bool machine = false;
};

Expected expected(std::int64_t a, const std::string& op, std::int64_t c) {
  Int x = Int::fromLong(a);
  Int y = Int::fromLong(c);
  Expected result;
  if (op == "+") result.value = x.add(y);
  if (op == "-") result.value = x.subtract(y);
  if (op == "*") result.value = x.multiply(y);
  if (op == "//" || op == "MOD") {
    if (c == 0) {
      result.divideByZero = true;
      return result;
    }
    Int remainder;
    Int quotient = Int::divMod(x, y, remainder, Rounding::floor);
    result.value = op == "//" ? quotient : remainder;
    if (a == int64Min && c == -1) return result;
  }
  result.machine = result.value.fitsLong();
  return result;
}

// Every operation on operands around the 32- and 64-bit limits, operands as variables stored
// both ways (machine integer, Int) and as constants: the value is Int's, and the
// machine evaluation is taken exactly where it can be.
TEST(MachineCode, AgreesWithIntAtTheSixtyFourBitLimits) {
  const std::int64_t edges[] = {
      0,           1,          -1,           2,           -2,           7,
      -7,          4294967295, 4294967296,   -4294967296, -4294967297,  3037000499,
      -3037000500, int64Max,   int64Max - 1, int64Min,    int64Min + 1, int64Max / 2 + 1};
  for (std::int64_t a : edges) {
    for (std::int64_t c : edges) {
      for (const char* op : {"+", "-", "*", "//", "MOD"}) {
        Expected want = expected(a, op, c);
        for (int form = 0; form < 5; ++form) {
          ProgramBuilder b;
          Variable& x = b.var("x");
          Variable& y = b.var("y");
          const Expression* left = &x;
          const Expression* right = &y;
          // 0: variables stored as machine integers, 1: as Int, 2: constants, 3 and 4: one of
          // each (variable + constant is the one-step shape).
          if (form == 1 || form == 4) {
            x.assign(Int::fromLong(a));
            y.assign(Int::fromLong(c));
          } else {
            x.assignSmall(a);
            y.assignSmall(c);
          }
          if (form == 2 || form == 4) {
            left = &b.program().make<NumberExpression>(Int::fromLong(a));
          }
          if (form == 2 || form == 3) {
            right = &b.program().make<NumberExpression>(Int::fromLong(c));
          }
          Code code(b.op(*left, op, *right));
          std::string where = std::to_string(a) + " " + op + " " + std::to_string(c) + " form " +
                              std::to_string(form);
          std::int64_t small = 0;
          EXPECT_EQ(code.evaluateSmall(small), want.machine) << where;
          if (want.machine) {
            EXPECT_EQ(small, want.value.toLong()) << where;
          }
          Int result;
          try {
            EXPECT_EQ(code.evaluate(result), nullptr) << where;
            EXPECT_FALSE(want.divideByZero) << where;
            EXPECT_TRUE(result.equals(want.value)) << where << ": " << result.toString();
          } catch (const IntException& failure) {
            EXPECT_TRUE(want.divideByZero) << where;
            EXPECT_EQ(failure.message(), "Divide by zero");
          }
        }
      }
    }
  }
}

// Nested shapes fold operands into instructions; the stack order of the two operands of an
// operation on results must still be left and right as written.
TEST(MachineCode, NestedShapesKeepOperandOrder) {
  ProgramBuilder b;
  Variable& p = b.var("p");
  Variable& q = b.var("q");
  p.assignSmall(100);
  q.assignSmall(-7);
  struct Case {
    const Expression* expression;
    std::int64_t value;
  };
  const Case cases[] = {
      {&b.op(b.op(p, "-", b.num(1)), "-", b.op(q, "*", b.num(3))), 99 + 21},
      {&b.op(b.op(p, "*", b.num(3)), "//", b.op(b.num(0), "-", q)), 42},
      {&b.op(b.op(p, "+", q), "MOD", b.op(q, "-", b.num(1))), -3},
      {&b.op(b.num(20), "+", b.sgn(b.op(q, "-", p))), 19},
      {&b.op(b.num(90), "+", b.sgn(p)), 91},
      {&b.op(b.num(30), "+", b.sgn(b.op(p, "-", b.num(100)))), 30},
      {&b.op(b.num(30), "+", b.sgn(b.op(p, "-", b.num(101)))), 29},
      {&b.op(b.num(30), "-", b.sgn(b.op(p, "-", q))), 29},
      {&b.op(b.num(30), "+", b.sgn(b.op(b.num(1), "-", q))), 31},
      {&b.op(b.num(40), "+", b.op(b.sgn(b.op(p, "MOD", q)), "*", b.sgn(b.op(b.num(1), "-", q)))),
       39},
      {&b.sgn(q), -1},
      {&b.sgn(b.num(0)), 0},
      {&p, 100},
      {&b.num(5), 5},
  };
  for (const Case& c : cases) {
    Code code(*c.expression);
    std::int64_t small = 0;
    ASSERT_TRUE(code.evaluateSmall(small)) << c.expression->toString();
    EXPECT_EQ(small, c.value) << c.expression->toString();
    EXPECT_TRUE(c.expression->evaluate().equals(Int::fromLong(c.value)))
        << c.expression->toString();
  }
}

// A variable moves between machine and Int values; an overflow half way through an expression
// restarts it on Int, and a variable without a value is still the first one in the language's
// order although the machine form reads operands in another order.
TEST(MachineCode, MixedSizesAndMissingVariables) {
  ProgramBuilder b;
  Variable& big = b.var("big");
  Variable& s = b.var("s");
  Variable& u = b.var("u");
  Int twoTo64 = Int::fromLong(int64Max).add(Int::fromLong(int64Max)).add(Int(2));
  big.assign(twoTo64);
  s.assignSmall(int64Max);
  const Expression& sum = b.op(b.op(big, "-", s), "+", b.op(s, "*", b.num(2)));
  Code code(sum);
  std::int64_t small = 0;
  EXPECT_FALSE(code.evaluateSmall(small));
  // 2^64 - (2^63 - 1) + 2 (2^63 - 1) = 2^64 + 2^63 - 1
  Int want = twoTo64.add(Int::fromLong(int64Max));
  EXPECT_TRUE(sum.evaluate().equals(want));
  big.assignSmall(1);
  EXPECT_FALSE(code.evaluateSmall(small));  // s * 2 overflows
  s.assignSmall(-5);
  ASSERT_TRUE(code.evaluateSmall(small));
  EXPECT_EQ(small, 6 - 10);
  EXPECT_TRUE(s.value().equals(Int(-5)));  // the Int form is made on demand
  s.assign(twoTo64);
  EXPECT_FALSE(s.isSmall());
  EXPECT_TRUE(sum.evaluate().equals(Int(1).subtract(twoTo64).add(twoTo64.add(twoTo64))));

  // The loop test shape gives up where the difference or the sum leaves 64 bits.
  Variable& m = b.var("m");
  m.assignSmall(int64Min);
  s.assignSmall(1);
  const Expression& test = b.op(b.num(20), "+", b.sgn(b.op(m, "-", s)));
  EXPECT_FALSE(Code(test).evaluateSmall(small));
  EXPECT_TRUE(test.evaluate().equals(Int(19)));
  const Expression& edge = b.program().make<NumberExpression>(Int::fromLong(int64Max));
  const Expression& top = b.op(edge, "+", b.sgn(b.op(s, "-", b.num(0))));
  EXPECT_FALSE(Code(top).evaluateSmall(small));
  EXPECT_TRUE(top.evaluate().equals(Int::fromLong(int64Max).add(Int(1))));
  m.assign(twoTo64);
  EXPECT_FALSE(Code(b.op(b.num(20), "+", b.sgn(m))).evaluateSmall(small));
  EXPECT_TRUE(b.op(b.num(20), "+", b.sgn(m)).evaluate().equals(Int(21)));

  // u + (big * s): the right operand first, and in it s before big; with s beyond 64 bits and
  // u and w missing, the first missing one in that order is named.
  Variable& w = b.var("w");
  const Expression& order = b.op(u, "+", b.op(w, "*", s));
  Int result;
  EXPECT_EQ(Code(order).evaluate(result), &w);
  w.assignSmall(3);
  EXPECT_EQ(Code(order).evaluate(result), &u);
  s.assignSmall(2);
  EXPECT_EQ(Code(order).evaluate(result), &u);
  u.assignSmall(1);
  ASSERT_EQ(Code(order).evaluate(result), nullptr);
  EXPECT_TRUE(result.equals(Int(7)));
}

// The label check on machine integers, with labels close together (a table), far apart (a
// search) and beyond 64 bits, probed inside, between and outside them.
TEST(MachineCode, LabelCheckFindsExactlyTheLabels) {
  Int huge = Int::fromLong(int64Max).multiply(Int(4));
  struct Case {
    std::vector<std::int64_t> labels;
    bool withHuge;
  };
  const Case cases[] = {
      {{1, 9, 10, 11, 90, 91}, false},
      {{-5, 3, 1000000000000, int64Max}, true},
      {{int64Min, 0, int64Max}, false},
      {{42}, true},
  };
  for (const Case& c : cases) {
    ProgramBuilder b;
    Variable& x = b.var("x");
    for (std::int64_t label : c.labels) {
      b.program().addLabel(Int::fromLong(label));
      b.note({});
    }
    if (c.withHuge) b.program().addLabel(huge);
    b.comeFrom({}, x);
    b.finish();
    std::vector<std::int64_t> probes = {int64Min, int64Max, 0, -1, 2, 12, 89, 92, 1000000000001};
    for (std::int64_t label : c.labels) {
      probes.push_back(label);
      if (label != int64Max) probes.push_back(label + 1);
      if (label != int64Min) probes.push_back(label - 1);
    }
    for (std::int64_t probe : probes) {
      bool isLabel = std::find(c.labels.begin(), c.labels.end(), probe) != c.labels.end();
      std::string message = "no failure";
      try {
        x.assignSmall(probe);
      } catch (const ProgramRuntimeException& failure) {
        message = failure.message();
      }
      EXPECT_EQ(message, isLabel ? "no failure"
                                 : "No statement with label " + Int::fromLong(probe).toString())
          << probe;
    }
    std::string message = "no failure";
    try {
      x.assign(huge);
    } catch (const ProgramRuntimeException& failure) {
      message = failure.message();
    }
    EXPECT_EQ(message, c.withHuge ? "no failure" : "No statement with label " + huge.toString());
  }
}

}  // namespace
}  // namespace tarn::test
