#include <gtest/gtest.h>

#include <string>

#include "interp/compiled_expression.h"
#include "interp/exceptions.h"
#include "interp/run.h"
#include "interp/text.h"
#include "memory_io.h"
#include "program_builder.h"

namespace tarn::test {
namespace {

// Runs a -> b -> c through a fresh program so that every case gets its own variables.
struct Fixture {
  ProgramBuilder b;
  const Expression& value(std::int64_t v) {
    // Values beyond 32 bits are built with arithmetic, as Tarn programs build them.
    if (v >= INT32_MIN && v <= INT32_MAX) return b.num(static_cast<std::int32_t>(v));
    // C++ division truncates toward zero, so quotient and remainder both carry the sign of v and
    // recombine exactly: -4294967297 becomes (-65536 * 65536) + -1. The recursion splits the
    // quotient again while it is still too wide for a number constant.
    return b.op(b.op(value(v / 65536), "*", b.num(65536)), "+", value(v % 65536));
  }
};

// The expression's value over the builder's values, by its compiled form; a missing value
// raises the failure the language reports.
Int compiledValue(const ProgramBuilder& b, const Expression& expression) {
  const RegisterFile values = b.values();
  std::uint32_t missing = 0;
  const std::optional<Int> value =
      CompiledExpression(expression, values.size()).evaluate(values, missing);
  if (!value) throw UninitialisedVariableException(b.program().variables()[missing]->name());
  return *value;
}

// The failure of the expression's evaluation, which the tree and the compiled form agree on.
std::string messageOf(const ProgramBuilder& b, const Expression& expression) {
  std::string tree = "no failure";
  try {
    b.evaluate(expression);
  } catch (const Exception& failure) {
    tree = failure.message();
  }
  try {
    compiledValue(b, expression);
  } catch (const Exception& failure) {
    EXPECT_EQ(failure.message(), tree) << expression.toString();
    return failure.message();
  }
  EXPECT_EQ("no failure", tree) << expression.toString();
  return "no failure";
}

TEST(FloorDivision, SignTableAndDivideByZero) {
  struct Case {
    std::int32_t left, right, quotient, remainder;
  };
  for (const Case& c :
       {Case{7, 2, 3, 1}, Case{-7, 2, -4, 1}, Case{7, -2, -4, -1}, Case{-7, -2, 3, -1},
        Case{6, 3, 2, 0}, Case{-6, 3, -2, 0}, Case{0, -5, 0, 0}}) {
    ProgramBuilder b;
    const Expression& x = b.num(c.left);
    const Expression& y = b.num(c.right);
    EXPECT_TRUE(b.evaluate(b.op(x, "//", y)).equals(Int(c.quotient)))
        << c.left << " // " << c.right;
    EXPECT_TRUE(b.evaluate(b.op(x, "MOD", y)).equals(Int(c.remainder)))
        << c.left << " MOD " << c.right;
  }
  ProgramBuilder b;
  Variable& x = b.var("x");
  EXPECT_EQ(messageOf(b, b.op(x, "//", b.num(0))), "Variable x not initialised");
  EXPECT_EQ(messageOf(b, b.op(x, "MOD", b.num(0))), "Variable x not initialised");
  b.set(x, Int(5));
  EXPECT_EQ(messageOf(b, b.op(x, "//", b.num(0))), "Divide by zero");
  EXPECT_EQ(messageOf(b, b.op(x, "MOD", b.num(0))), "Divide by zero");
}

// x MOD d followed by x // d shares one division; every other sequence must still compute its
// own answer: the same operation twice, another divisor, a changed x, a zero divisor.
TEST(FloorDivision, RepeatedDivisionsOfLongValuesGiveTheirOwnResults) {
  ProgramBuilder b;
  Variable& x = b.var("x");
  Variable& d = b.var("d");
  const Int big = Int("-123456789012345678901234567890123456789");
  const auto floorOf = [](const Int& a, const Int& m, bool remainder) {
    Int r;
    Int q = Int::divMod(a, m, r, Rounding::floor);
    return remainder ? r : q;
  };
  const Expression& mod = b.op(x, "MOD", d);
  const Expression& div = b.op(x, "//", d);
  struct Step {
    const char* divisor;
    bool remainder;
  };
  const Step steps[] = {{"10", true},
                        {"10", false},
                        {"10", false},
                        {"10", true},
                        {"10", true},
                        {"7", false},
                        {"10", false},
                        {"-10", true},
                        {"-10", false},
                        {"99999999999999999999", true},
                        {"99999999999999999999", false}};
  // Each sequence in one run, whose division memo carries from one step to the next.
  for (const Int& value : {big, big.negate()}) {
    ProgramBuilder run;
    run.call({}, run.program().make<NumberExpression>(value), "x");
    std::vector<Variable*> results;
    for (const Step& step : steps) {
      run.call({}, run.program().make<NumberExpression>(Int(step.divisor)), "d");
      const std::string name = "r" + std::to_string(results.size());
      run.call({}, run.op(run.var("x"), step.remainder ? "MOD" : "//", run.var("d")), name);
      results.push_back(&run.var(name));
    }
    MemoryIo io;
    run.finish().run(io);
    for (std::size_t i = 0; i < results.size(); ++i) {
      const Step& step = steps[i];
      EXPECT_EQ(run.program().lastRun()->value(*results[i]),
                floorOf(value, Int(step.divisor), step.remainder))
          << value << (step.remainder ? " MOD " : " // ") << step.divisor;
    }
  }
  // The memo is filled by x MOD 10; a new x in the same storage place must not hit it.
  ProgramBuilder run;
  run.call({}, run.program().make<NumberExpression>(big), "x");
  run.call({}, run.num(10), "d");
  run.call({}, run.op(run.var("x"), "MOD", run.var("d")), "a");
  run.call({}, run.op(run.var("x"), "+", run.num(1)), "x");
  run.call({}, run.op(run.var("x"), "//", run.var("d")), "b");
  run.call({}, run.op(run.var("x"), "MOD", run.var("d")), "c");
  MemoryIo io;
  run.finish().run(io);
  const tarn::Run& done = *run.program().lastRun();
  EXPECT_EQ(done.value(run.var("a")), floorOf(big, Int(10), true));
  EXPECT_EQ(done.value(run.var("b")), floorOf(big.add(Int(1)), Int(10), false));
  EXPECT_EQ(done.value(run.var("c")), floorOf(big.add(Int(1)), Int(10), true));
  b.set(x, big);
  b.set(d, Int(0));
  EXPECT_EQ(messageOf(b, div), "Divide by zero");
  EXPECT_EQ(messageOf(b, mod), "Divide by zero");
}

// Temporaries on the stack are consumed by + and -; the variables they came from keep their
// values, whichever operand is the temporary.
TEST(Arithmetic, ConsumedTemporariesLeaveVariablesUnchanged) {
  ProgramBuilder b;
  Variable& t = b.var("t");
  Variable& u = b.var("u");
  const Int tValue = Int("0xFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
  const Int uValue = Int("-0x1000000000000000000000000000000000000");
  b.set(t, tValue);
  b.set(u, uValue);
  struct Case {
    const Expression& expression;
    Int expected;
  };
  const Case cases[] = {
      {b.op(b.op(b.op(t, "*", b.num(256)), "+", b.num(48)), "+", b.num(7)),
       tValue.multiply(Int(256)).add(Int(55))},
      {b.op(u, "+", b.op(t, "*", t)), uValue.add(tValue.multiply(tValue))},
      {b.op(b.op(t, "*", t), "+", u), uValue.add(tValue.multiply(tValue))},
      {b.op(b.op(t, "*", b.num(3)), "-", t), tValue.multiply(Int(2))},
      {b.op(b.op(u, "-", t), "-", u), tValue.negate()},
      {b.op(b.op(t, "+", b.num(1)), "-", b.num(1)), tValue},
      {b.op(t, "+", t), tValue.add(tValue)},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(compiledValue(b, c.expression).equals(c.expected)) << c.expression.toString();
  }
}

// The small-value fast paths against Int's own operations, around the two-digit boundary.
TEST(Arithmetic, FastPathsAgreeWithIntAroundTheInlineLimits) {
  const std::int64_t edges[] = {0,          1,           -1,          2,           -2,
                                65535,      -65536,      2147483647,  -2147483648, 2147483648,
                                4294967295, -4294967295, -4294967296, 4294967296,  -4294967297,
                                3037000499, -3037000500, 123456789};
  for (std::int64_t a : edges) {
    for (std::int64_t c : edges) {
      Fixture f;
      const Expression& x = f.value(a);
      const Expression& y = f.value(c);
      Int xv = f.b.evaluate(x);
      Int yv = f.b.evaluate(y);
      ASSERT_TRUE(xv.equals(Int::fromLong(a))) << a;
      std::string where = std::to_string(a) + " op " + std::to_string(c);
      EXPECT_TRUE(compiledValue(f.b, f.b.op(x, "+", y)).equals(xv.add(yv))) << where;
      EXPECT_TRUE(compiledValue(f.b, f.b.op(x, "-", y)).equals(xv.subtract(yv))) << where;
      EXPECT_TRUE(compiledValue(f.b, f.b.op(x, "*", y)).equals(xv.multiply(yv))) << where;
      if (c == 0) continue;
      Int remainder;
      Int quotient = Int::divMod(xv, yv, remainder, Rounding::floor);
      EXPECT_TRUE(compiledValue(f.b, f.b.op(x, "//", y)).equals(quotient)) << where;
      EXPECT_TRUE(compiledValue(f.b, f.b.op(x, "MOD", y)).equals(remainder)) << where;
    }
  }
}

TEST(Evaluation, FirstUninitialisedVariableInEvaluationOrderIsReported) {
  struct Case {
    const char* op;
    const char* reported;
  };
  for (const Case& c :
       {Case{"+", "y"}, Case{"-", "y"}, Case{"*", "y"}, Case{"//", "x"}, Case{"MOD", "x"}}) {
    ProgramBuilder b;
    EXPECT_EQ(messageOf(b, b.op(b.var("x"), c.op, b.var("y"))),
              std::string("Variable ") + c.reported + " not initialised")
        << c.op;
  }
  // Nested: in (a // b) + (c * d) the right sum operand goes first, and in it d before c.
  ProgramBuilder b;
  const Expression& e =
      b.op(b.op(b.var("a"), "//", b.var("b")), "+", b.op(b.var("c"), "*", b.var("d")));
  EXPECT_EQ(messageOf(b, e), "Variable d not initialised");
  b.set("d", Int(1));
  EXPECT_EQ(messageOf(b, e), "Variable c not initialised");
  b.set("c", Int(0));
  EXPECT_EQ(messageOf(b, e), "Variable a not initialised");
  b.set("a", Int(1));
  EXPECT_EQ(messageOf(b, e), "Variable b not initialised");
  // Nothing after the missing variable is evaluated: the division by zero on its right is not
  // reached when the left side of // already fails.
  EXPECT_EQ(messageOf(b, b.op(b.var("q"), "//", b.op(b.num(1), "//", b.num(0)))),
            "Variable q not initialised");
  b.set("b", Int(1));
  EXPECT_EQ(messageOf(b, e), "no failure");
}

TEST(Evaluation, SgnGivesTheSharedConstants) {
  Fixture f;
  const Expression& big = f.b.op(f.value(4294967296), "*", f.value(4294967296));  // 2^64
  const Expression& minusBig = f.b.op(f.b.num(0), "-", big);
  struct Case {
    const Expression* operand;
    const Int* expected;
  };
  for (const Case& c :
       {Case{&big, &Int::one}, Case{&minusBig, &Int::minusOne}, Case{&f.b.num(0), &Int::zero},
        Case{&f.b.num(7), &Int::one}, Case{&f.b.op(f.b.num(0), "-", f.b.num(7)), &Int::minusOne}}) {
    EXPECT_TRUE(compiledValue(f.b, f.b.sgn(*c.operand)).equals(*c.expected))
        << c.operand->toString();
  }
  EXPECT_TRUE(compiledValue(f.b, f.b.sgn(f.b.sgn(minusBig))).equals(Int::minusOne));
}

TEST(Expression, TextForms) {
  ProgramBuilder b;
  Variable& a = b.var("a");
  // Each binary operation prints its own parentheses, even directly inside SGN, which gives the
  // doubled pair in SGN((a - 3)).
  EXPECT_EQ(b.op(b.sgn(b.op(a, "-", b.num(3))), "*", b.num(2)).toString(), "(SGN((a - 3)) * 2)");
  EXPECT_EQ(b.op(b.op(b.num(8), "-", b.num(3)), "MOD", b.op(a, "//", b.num(2))).toString(),
            "((8 - 3) MOD (a // 2))");
  // A text constant prints as its number, not as its characters: 72 + 105 * 256 = 26952.
  EXPECT_EQ(b.text("Hi").toString(), "26952");
  EXPECT_EQ(b.op(b.num(1), "+", b.op(b.num(0), "-", b.num(5))).evaluate().toString(), "-4");
  EXPECT_EQ(a.toString(), "a");
}

TEST(Expression, RefersToFindsTheVeryVariable) {
  ProgramBuilder b;
  Variable& x = b.var("x");
  Variable& y = b.var("y");
  const Expression& e = b.op(b.num(1), "+", b.sgn(b.op(b.num(2), "*", x)));
  EXPECT_TRUE(e.refersTo(x));
  EXPECT_FALSE(e.refersTo(y));
  EXPECT_FALSE(b.num(1).refersTo(x));
  EXPECT_TRUE(x.refersTo(x));
  Variable other("x", 0);  // same name and index, another object
  EXPECT_FALSE(e.refersTo(other));
}

TEST(TextToInt, BytesAreBase256DigitsFirstByteLeast) {
  EXPECT_TRUE(textToInt("").equals(Int(0)));
  EXPECT_TRUE(textToInt("A").equals(Int(65)));
  EXPECT_TRUE(textToInt("Hi").equals(Int(72 + 105 * 256)));
  EXPECT_TRUE(textToInt(std::string("\xFF\xFF\xFF\xFF", 4)).equals(Int(0xFFFFFFFFu)));
  // The fifth byte weighs 256^4; a leading zero byte still counts as a digit position.
  EXPECT_EQ(textToInt("ABCDE").toString(), std::to_string(0x4544434241LL));
  // The explicit length keeps the zero bytes, which would otherwise end the C string. Four zero
  // digits put the 1 at weight 256^4.
  EXPECT_EQ(textToInt(std::string("\0\0\0\0\x01", 5)).toString(), "4294967296");
  // Trailing zero bytes are the most significant digits and add nothing to the value.
  EXPECT_TRUE(textToInt(std::string("A\0\0", 3)).equals(Int(65)));
}

}  // namespace
}  // namespace tarn::test
