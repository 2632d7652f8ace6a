#include <gtest/gtest.h>

#include <string>

#include "interp/code.h"
#include "interp/exceptions.h"
#include "interp/text.h"
#include "program_builder.h"

namespace tarn::test {
namespace {

// Runs a -> b -> c through a fresh program so that every case gets its own variables.
struct Fixture {
  ProgramBuilder b;
  const Expression& value(std::int64_t v) {
    // Values beyond 32 bits are built with arithmetic, as Tarn programs build them.
    if (v >= INT32_MIN && v <= INT32_MAX) return b.num(static_cast<std::int32_t>(v));
    return b.op(b.op(value(v / 65536), "*", b.num(65536)), "+", value(v % 65536));
  }
};

std::string messageOf(const Expression& expression) {
  try {
    expression.evaluate();
  } catch (const Exception& failure) {
    return failure.message();
  }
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
    EXPECT_TRUE(b.op(x, "//", y).evaluate().equals(Int(c.quotient))) << c.left << " // " << c.right;
    EXPECT_TRUE(b.op(x, "MOD", y).evaluate().equals(Int(c.remainder)))
        << c.left << " MOD " << c.right;
  }
  ProgramBuilder b;
  Variable& x = b.var("x");
  EXPECT_EQ(messageOf(b.op(x, "//", b.num(0))), "Variable x not initialised");
  EXPECT_EQ(messageOf(b.op(x, "MOD", b.num(0))), "Variable x not initialised");
  x.assign(Int(5));
  EXPECT_EQ(messageOf(b.op(x, "//", b.num(0))), "Divide by zero");
  EXPECT_EQ(messageOf(b.op(x, "MOD", b.num(0))), "Divide by zero");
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
  for (const Int& value : {big, big.negate()}) {
    x.assign(value);
    for (const Step& step : steps) {
      d.assign(Int(step.divisor));
      EXPECT_TRUE(Code(step.remainder ? mod : div)
                      .evaluateOrThrow()
                      .equals(floorOf(value, Int(step.divisor), step.remainder)))
          << value << (step.remainder ? " MOD " : " // ") << step.divisor;
    }
  }
  // The memo is filled by x MOD 10; a new x in the same storage place must not hit it.
  x.assign(big);
  d.assign(Int(10));
  EXPECT_TRUE(Code(mod).evaluateOrThrow().equals(floorOf(big, Int(10), true)));
  x.assign(big.add(Int(1)));
  EXPECT_TRUE(Code(div).evaluateOrThrow().equals(floorOf(big.add(Int(1)), Int(10), false)));
  EXPECT_TRUE(Code(mod).evaluateOrThrow().equals(floorOf(big.add(Int(1)), Int(10), true)));
  d.assign(Int(0));
  EXPECT_EQ(messageOf(div), "Divide by zero");
  EXPECT_EQ(messageOf(mod), "Divide by zero");
  d.assign(Int(10));
  EXPECT_TRUE(Code(div).evaluateOrThrow().equals(floorOf(big.add(Int(1)), Int(10), false)));
}

// Temporaries on the stack are consumed by + and -; the variables they came from keep their
// values, whichever operand is the temporary.
TEST(Arithmetic, ConsumedTemporariesLeaveVariablesUnchanged) {
  ProgramBuilder b;
  Variable& t = b.var("t");
  Variable& u = b.var("u");
  const Int tValue = Int("0xFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
  const Int uValue = Int("-0x1000000000000000000000000000000000000");
  t.assign(tValue);
  u.assign(uValue);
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
    EXPECT_TRUE(Code(c.expression).evaluateOrThrow().equals(c.expected)) << c.expression.toString();
    EXPECT_TRUE(t.value().equals(tValue));
    EXPECT_TRUE(u.value().equals(uValue));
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
      Int xv = x.evaluate();
      Int yv = y.evaluate();
      ASSERT_TRUE(xv.equals(Int::fromLong(a))) << a;
      std::string where = std::to_string(a) + " op " + std::to_string(c);
      EXPECT_TRUE(f.b.op(x, "+", y).evaluate().equals(xv.add(yv))) << where;
      EXPECT_TRUE(f.b.op(x, "-", y).evaluate().equals(xv.subtract(yv))) << where;
      EXPECT_TRUE(f.b.op(x, "*", y).evaluate().equals(xv.multiply(yv))) << where;
      if (c == 0) continue;
      Int remainder;
      Int quotient = Int::divMod(xv, yv, remainder, Rounding::floor);
      EXPECT_TRUE(f.b.op(x, "//", y).evaluate().equals(quotient)) << where;
      EXPECT_TRUE(f.b.op(x, "MOD", y).evaluate().equals(remainder)) << where;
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
    EXPECT_EQ(messageOf(b.op(b.var("x"), c.op, b.var("y"))),
              std::string("Variable ") + c.reported + " not initialised")
        << c.op;
  }
  // Nested: in (a // b) + (c * d) the right sum operand goes first, and in it d before c.
  ProgramBuilder b;
  const Expression& e =
      b.op(b.op(b.var("a"), "//", b.var("b")), "+", b.op(b.var("c"), "*", b.var("d")));
  EXPECT_EQ(messageOf(e), "Variable d not initialised");
  b.var("d").assign(Int(1));
  EXPECT_EQ(messageOf(e), "Variable c not initialised");
  b.var("c").assign(Int(0));
  EXPECT_EQ(messageOf(e), "Variable a not initialised");
  b.var("a").assign(Int(1));
  EXPECT_EQ(messageOf(e), "Variable b not initialised");
  // Nothing after the missing variable is evaluated: the division by zero on its right is not
  // reached when the left side of // already fails.
  EXPECT_EQ(messageOf(b.op(b.var("q"), "//", b.op(b.num(1), "//", b.num(0)))),
            "Variable q not initialised");
  // The compiled form reports the variable without an exception.
  Code code(e);
  Value result;
  EXPECT_EQ(code.evaluate(result), &b.var("b"));
  b.var("b").assign(Int(1));
  EXPECT_EQ(code.evaluate(result), nullptr);
  EXPECT_TRUE(result.toInt().equals(Int(1)));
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
    EXPECT_TRUE(f.b.sgn(*c.operand).evaluate().equals(*c.expected)) << c.operand->toString();
  }
  EXPECT_TRUE(f.b.sgn(f.b.sgn(minusBig)).evaluate().equals(Int::minusOne));
}

TEST(Expression, TextForms) {
  ProgramBuilder b;
  Variable& a = b.var("a");
  EXPECT_EQ(b.op(b.sgn(b.op(a, "-", b.num(3))), "*", b.num(2)).toString(), "(SGN((a - 3)) * 2)");
  EXPECT_EQ(b.op(b.op(b.num(8), "-", b.num(3)), "MOD", b.op(a, "//", b.num(2))).toString(),
            "((8 - 3) MOD (a // 2))");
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
  Variable other("x");  // same name, another object
  EXPECT_FALSE(e.refersTo(other));
}

TEST(TextToInt, BytesAreBase256DigitsFirstByteLeast) {
  EXPECT_TRUE(textToInt("").equals(Int(0)));
  EXPECT_TRUE(textToInt("A").equals(Int(65)));
  EXPECT_TRUE(textToInt("Hi").equals(Int(72 + 105 * 256)));
  EXPECT_TRUE(textToInt(std::string("\xFF\xFF\xFF\xFF", 4)).equals(Int(0xFFFFFFFFu)));
  // The fifth byte weighs 256^4; a leading zero byte still counts as a digit position.
  EXPECT_EQ(textToInt("ABCDE").toString(), std::to_string(0x4544434241LL));
  EXPECT_EQ(textToInt(std::string("\0\0\0\0\x01", 5)).toString(), "4294967296");
  EXPECT_TRUE(textToInt(std::string("A\0\0", 3)).equals(Int(65)));
}

}  // namespace
}  // namespace tarn::test
