#include "interp/label_analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interp/number_expression.h"
#include "program_builder.h"

namespace tarn {
namespace {

using test::ProgramBuilder;

std::vector<Int> ints(std::initializer_list<int> values) {
  std::vector<Int> out;
  for (int v : values) out.emplace_back(v);
  return out;
}

TEST(LabelAnalysis, BoundedSetsOfSignsRemaindersAndConstants) {
  ProgramBuilder b;
  const Expression& x = b.var("x");
  const Expression& y = b.var("y");
  struct Case {
    const Expression* expression;
    bool any;
    std::vector<Int> values;
  };
  const Case cases[] = {
      {&b.op(b.num(30), "+", b.sgn(x)), false, ints({29, 30, 31})},
      {&b.op(b.sgn(x), "*", b.sgn(y)), false, ints({-1, 0, 1})},
      {&b.op(b.op(x, "MOD", b.num(3)), "+", b.num(10)), false, ints({10, 11, 12})},
      {&b.op(x, "+", b.num(1)), true, {}},
      {&b.op(b.num(7), "//", b.num(0)), false, {}},  // always fails: no value
  };
  for (const Case& c : cases) {
    const LabelAnalysis analysis = analyseLabelExpression(*c.expression);
    EXPECT_EQ(analysis.values.any, c.any);
    if (!c.any) {
      EXPECT_EQ(analysis.values.values, c.values);
    }
  }
}

// Every pair of two sets is computed before the result is cut to its bound, so a set of long
// values is widened rather than computed (eight multiples of a 200,000-digit constant would be a
// bounded set), while one long constant keeps its value.
TEST(LabelAnalysis, LongConstantsWidenSetsButKeepALoneValue) {
  ProgramBuilder b;
  const Int longValue(std::string(200000, '9'));
  const Expression& big = b.program().make<NumberExpression>(longValue);
  const Expression& x = b.var("x");
  EXPECT_TRUE(analyseLabelExpression(b.op(b.op(x, "MOD", b.num(8)), "*", big)).values.any);

  const LabelAnalysis lone = analyseLabelExpression(b.op(big, "+", b.num(1)));
  ASSERT_FALSE(lone.values.any);
  ASSERT_EQ(lone.values.values.size(), 1u);
  EXPECT_EQ(lone.values.values[0], longValue + Int(1));
}

}  // namespace
}  // namespace tarn
