#include "interp/compiled_expression.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "interp/exceptions.h"
#include "interp/register_file.h"
#include "memory_io.h"
#include "program_builder.h"

namespace tarn::test {
namespace {

constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();

Int power(std::uint32_t exponent) {
  Int result(1);
  for (std::uint32_t i = 0; i < exponent; ++i) result = result.multiply(Int(2));
  return result;
}

// The operation on Int, or nothing for a zero divisor.
std::optional<Int> expected(const Int& x, const std::string& op, const Int& y) {
  if (op == "+") return x.add(y);
  if (op == "-") return x.subtract(y);
  if (op == "*") return x.multiply(y);
  if (y.isZero()) return std::nullopt;
  Int remainder;
  Int quotient = Int::divMod(x, y, remainder, Rounding::floor);
  return op == "//" ? quotient : remainder;
}

// The compiled expression's value over `values`, or the name of the first variable without a
// value ("missing x").
std::string compiled(const Program& program, const Expression& expression,
                     const RegisterFile& values) {
  const auto count = static_cast<std::uint32_t>(program.variables().size());
  std::uint32_t missing = 0;
  const std::optional<Int> value = CompiledExpression(expression, count).evaluate(values, missing);
  if (!value) return "missing " + program.variables().at(missing)->name();
  return value->toString();
}

// Every operation on operands around the 32-, 64- and 128-bit limits, where machine integers
// overflow or stop holding the value, with the operands as variables, as constants, as
// temporaries and mixed: the value is always Int's.
TEST(CompiledExpression, AgreesWithIntAtTheMachineLimits) {
  const Int two64 = power(64);
  const Int two127 = power(127);
  const std::vector<Int> edges = {
      Int(0),
      Int(1),
      Int(-1),
      Int(7),
      Int(-7),
      Int::fromLong(4294967296),
      Int::fromLong(-4294967297),
      Int::fromLong(3037000499),
      Int::fromLong(int64Max),
      Int::fromLong(int64Min),
      Int::fromLong(int64Min + 1),
      two64,
      two64.subtract(Int(1)),
      Int(0).subtract(two64),
      power(100).add(Int(7)),
      two127.subtract(Int(1)),
      Int(0).subtract(two127),
      two127,
      power(200).add(Int(3)),
  };
  for (const Int& a : edges) {
    for (const Int& c : edges) {
      for (const char* op : {"+", "-", "*", "//", "MOD"}) {
        const std::optional<Int> want = expected(a, op, c);
        // 0: two variables, 1: two constants, 2: variable and constant, 3: constant and
        // variable, 4: two temporaries.
        for (int form = 0; form < 5; ++form) {
          ProgramBuilder b;
          Variable& x = b.var("x");
          Variable& y = b.var("y");
          RegisterFile values(2);
          values.set(x.index(), a);
          values.set(y.index(), c);
          const Expression* left = &x;
          const Expression* right = &y;
          if (form == 1 || form == 3) left = &b.program().make<NumberExpression>(a);
          if (form == 1 || form == 2) right = &b.program().make<NumberExpression>(c);
          if (form == 4) {
            left = &b.op(x, "*", b.num(1));
            right = &b.op(y, "+", b.num(0));
          }
          const Expression& expression = b.op(*left, op, *right);
          const std::string where =
              a.toString() + " " + op + " " + c.toString() + " form " + std::to_string(form);
          try {
            const std::string value = compiled(b.program(), expression, values);
            ASSERT_TRUE(want.has_value()) << where;
            EXPECT_EQ(value, want->toString()) << where;
          } catch (const IntException& failure) {
            EXPECT_FALSE(want.has_value()) << where;
            EXPECT_EQ(failure.message(), "Divide by zero");
          }
        }
      }
    }
  }
}

// Operands are folded into instructions; the two operands of an operation on results must
// still be left and right as written.
TEST(CompiledExpression, NestedShapesKeepOperandOrder) {
  ProgramBuilder b;
  Variable& p = b.var("p");
  Variable& q = b.var("q");
  RegisterFile values(2);
  values.set(p.index(), Int(100));
  values.set(q.index(), Int(-7));
  struct Case {
    const Expression* expression;
    std::int64_t value;
  };
  const Case cases[] = {
      {&b.op(b.op(p, "-", b.num(1)), "-", b.op(q, "*", b.num(3))), 99 + 21},
      {&b.op(b.op(p, "*", b.num(3)), "//", b.op(b.num(0), "-", q)), 42},
      {&b.op(b.op(p, "+", q), "MOD", b.op(q, "-", b.num(1))), -3},
      {&b.op(q, "-", b.op(p, "-", b.num(1))), -106},
      {&b.op(b.op(p, "-", b.num(1)), "-", q), 106},
      {&b.op(b.num(1000), "//", b.op(p, "//", b.num(7))), 71},
      {&b.op(b.op(b.num(1000), "//", p), "//", b.op(b.num(0), "-", q)), 1},
      {&b.op(b.num(20), "+", b.sgn(b.op(q, "-", p))), 19},
      {&b.op(b.num(90), "+", b.sgn(p)), 91},
      {&b.op(b.num(30), "+", b.sgn(b.op(p, "-", b.num(101)))), 29},
      {&b.op(b.num(30), "-", b.sgn(b.op(p, "-", q))), 29},
      {&b.op(b.num(40), "+", b.op(b.sgn(b.op(p, "MOD", q)), "*", b.sgn(b.op(b.num(1), "-", q)))),
       39},
      {&b.sgn(q), -1},
      {&b.sgn(b.num(0)), 0},
      {&p, 100},
      {&b.num(5), 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compiled(b.program(), *c.expression, values), std::to_string(c.value))
        << c.expression->toString();
    EXPECT_TRUE(c.expression->evaluate(values).equals(Int::fromLong(c.value)))
        << c.expression->toString();
  }
}

// A variable moves between machine and Int values; an overflow half way through an expression
// goes on in Int, and a variable without a value is the first one in the language's order
// whatever order the instructions read their operands in.
TEST(CompiledExpression, MixedSizesAndMissingVariables) {
  ProgramBuilder b;
  Variable& big = b.var("big");
  Variable& s = b.var("s");
  Variable& u = b.var("u");
  Variable& w = b.var("w");
  Variable& t = b.var("t");
  Variable& v = b.var("v");
  Variable& z = b.var("z");
  RegisterFile values(7);
  const Int two64 = power(64);
  const Int two128 = power(128);
  values.set(big.index(), two128);
  values.set(s.index(), Int::fromLong(int64Max));
  const Expression& sum = b.op(b.op(big, "-", s), "+", b.op(s, "*", b.num(2)));
  EXPECT_EQ(compiled(b.program(), sum, values), two128.add(Int::fromLong(int64Max)).toString());
  values.set(big.index(), Int(1));
  const Int wideS = two64.multiply(two64).subtract(Int(1));  // 2^128 - 1: s * 2 leaves 128 bits
  values.set(s.index(), wideS);
  EXPECT_EQ(compiled(b.program(), sum, values), Int(1).add(wideS).toString());
  values.set(s.index(), Int(-5));
  EXPECT_EQ(compiled(b.program(), sum, values), "-4");

  // u + (w * t): the right operand first, and in it t before w.
  const Expression& order = b.op(u, "+", b.op(w, "*", t));
  EXPECT_EQ(compiled(b.program(), order, values), "missing t");
  values.set(t.index(), two128);
  EXPECT_EQ(compiled(b.program(), order, values), "missing w");
  values.set(w.index(), Int(3));
  EXPECT_EQ(compiled(b.program(), order, values), "missing u");
  values.set(u.index(), Int(1));
  EXPECT_EQ(compiled(b.program(), order, values), two128.multiply(Int(3)).add(Int(1)).toString());
  // (v * w) + z reads z first, although the instruction adding it comes last.
  EXPECT_EQ(compiled(b.program(), b.op(b.op(v, "*", w), "+", z), values), "missing z");
  // A folded division by zero fails where it stands: after z, before v.
  EXPECT_EQ(compiled(b.program(), b.op(b.op(b.num(1), "//", b.num(0)), "+", z), values),
            "missing z");
  values.set(z.index(), Int(2));
  EXPECT_THROW(compiled(b.program(), b.op(v, "+", b.op(b.num(1), "//", b.num(0))), values),
               IntException);
  EXPECT_EQ(compiled(b.program(), b.op(b.op(b.num(1), "//", b.num(0)), "+", v), values),
            "missing v");
}

// Whether a COME FROM's value names a label, with labels close together (a table), far apart (a
// search) and beyond 64 bits, probed inside, between and outside them.
TEST(CompiledExpression, LabelCheckFindsExactlyTheLabels) {
  const Int huge = Int::fromLong(int64Max).multiply(Int(4));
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
  auto failureOf = [](const Case& c, const Int& huge, const Int& probe) {
    ProgramBuilder b;
    for (std::int64_t label : c.labels) b.labelledNote(Int::fromLong(label));
    if (c.withHuge) b.labelledNote(huge);
    b.comeFrom({}, b.var("x"));
    b.call({}, b.program().make<NumberExpression>(probe), "x");
    MemoryIo io;
    try {
      b.finish().run(io);
    } catch (const ProgramRuntimeException& failure) {
      return failure.message();
    }
    return std::string("no failure");
  };
  for (const Case& c : cases) {
    std::vector<std::int64_t> probes = {int64Min, int64Max, 0, -1, 2, 12, 89, 92, 1000000000001};
    for (std::int64_t label : c.labels) {
      probes.push_back(label);
      if (label != int64Max) probes.push_back(label + 1);
      if (label != int64Min) probes.push_back(label - 1);
    }
    for (std::int64_t probe : probes) {
      const bool isLabel = std::find(c.labels.begin(), c.labels.end(), probe) != c.labels.end();
      EXPECT_EQ(failureOf(c, huge, Int::fromLong(probe)),
                isLabel ? "no failure" : "No statement with label " + std::to_string(probe))
          << probe;
    }
    EXPECT_EQ(failureOf(c, huge, huge),
              c.withHuge ? "no failure" : "No statement with label " + huge.toString());
  }
}

}  // namespace
}  // namespace tarn::test
