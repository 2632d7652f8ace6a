// The values the language server says a label expression can take: never one too few (a COME
// FROM left out of the references of a label it can take control after), and exact for the
// shapes programs use.

#include "driver/lsp/value_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/parse_program.h"
#include "interp/come_from_statement.h"
#include "interp/variable.h"

namespace tarn {
namespace {

// "any", or the values in ascending order ("18 19 20"), then "|" and the variables read.
std::string valuesOf(const std::string& expression) {
  const auto program = parseProgram("COME FROM " + expression);
  std::vector<const Variable*> read;
  const ValueSet set = possibleValues(program->comeFroms()[0]->labelExpression(), read);
  std::string text;
  if (set.any) {
    text = "any";
  } else {
    for (const Int& value : set.values) text += (text.empty() ? "" : " ") + value.toString();
  }
  text += "|";
  for (const Variable* variable : read) text += variable->name() + " ";
  return text;
}

TEST(ValueSet, WhatALabelExpressionCanTake) {
  const std::pair<const char*, const char*> cases[] = {
      {"10", "10|"},
      {"3 * 7 - 1", "20|"},
      {"\"A\"", "65|"},
      {"19 + SGN(10 - i)", "18 19 20|i "},
      {"29 + SGN(i MOD 3)", "29 30|i "},
      {"29 + SGN(i MOD (0 - 3))", "28 29|i "},           // the remainder takes the divisor's sign
      {"40 - SGN((a - b) * (a - b))", "39 40 41|a b "},  // 41 never: a superset is allowed
      {"x * 0 + 5", "5|x "},
      {"10 // 0", "|"},  // always fails: no value
      {"i", "any|i "},
      {"i + 1", "any|i "},
      {"i MOD 1000", "any|i "},  // too many remainders to list
      {"SGN(a) + SGN(b) * 3", "-4 -3 -2 -1 0 1 2 3 4|a b "},
      {"i + i", "any|i "},  // read twice, listed once
      // An operand that always fails fails the whole, even beside one that could be anything.
      {"0 * (x // 0)", "|x "},
      {"(x MOD 0) + y", "|x y "},
      {"x // (y * 0)", "|x y "},
  };
  for (const auto& [expression, expected] : cases) {
    EXPECT_EQ(valuesOf(expression), expected) << expression;
  }
}

// Exact values of millions of digits would make every combination of two sets a thousand
// multiplications of that size: such values make the set `any` at once.
TEST(ValueSet, HugeConstantsWidenToAny) {
  const std::string big(2000, '9');
  EXPECT_EQ(valuesOf("((x MOD 32) * " + big + ") * ((y MOD 32) * " + big + ")"), "any|x y ");
  EXPECT_EQ(valuesOf("SGN(x) * " + big + " - SGN(x) * 1"), "any|x ");
  // Below the bound values stay exact.
  EXPECT_EQ(valuesOf("SGN(x) * 1" + std::string(40, '0')),
            "-1" + std::string(40, '0') + " 0 1" + std::string(40, '0') + "|x ");
}

TEST(ValueSet, DeepNestingNeedsNoMachineStack) {
  const std::string deep = std::string(200000, '(') + "SGN x" + std::string(200000, ')');
  EXPECT_EQ(valuesOf(deep), "-1 0 1|x ");
}

}  // namespace
}  // namespace tarn
