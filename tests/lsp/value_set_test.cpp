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

std::string listed(const std::vector<Int>& values) {
  std::string text;
  for (const Int& value : values) text += (text.empty() ? "" : " ") + value.toString();
  return text;
}

// "any", or the values in ascending order ("18 19 20") with "~" after them when the set may hold
// values never taken, then "|" and the variables read.
std::string valuesOf(const std::string& expression) {
  const auto program = parseProgram("COME FROM " + expression);
  std::vector<const Variable*> read;
  const ValueSet set = possibleValues(program->comeFroms()[0]->labelExpression(), read);
  std::string text = set.any ? "any" : listed(set.values) + (set.exact ? "" : "~");
  text += "|";
  for (const Variable* variable : read) text += variable->name() + " ";
  return text;
}

// The values the expression is known to take.
std::string takenOf(const std::string& expression) {
  const auto program = parseProgram("COME FROM " + expression);
  const Expression& labelExpression = program->comeFroms()[0]->labelExpression();
  std::vector<const Variable*> read;
  const ValueSet set = possibleValues(labelExpression, read);
  return listed(takenValues(labelExpression, read, set));
}

TEST(ValueSet, WhatALabelExpressionCanTake) {
  const std::pair<const char*, const char*> cases[] = {
      {"10", "10|"},
      {"3 * 7 - 1", "20|"},
      {"\"A\"", "65|"},
      {"19 + SGN(10 - i)", "18 19 20|i "},
      {"29 + SGN(i MOD 3)", "29 30|i "},
      {"29 + SGN(i MOD (0 - 3))", "28 29|i "},            // the remainder takes the divisor's sign
      {"40 - SGN((a - b) * (a - b))", "39 40 41~|a b "},  // 41 never: marked as a superset
      {"x * 0 + 5", "5|x "},
      {"10 // 0", "|"},  // always fails: no value
      {"i", "any|i "},
      {"i + 1", "any|i "},
      {"i MOD 1000", "any|i "},  // too many remainders to list
      {"SGN(a) + SGN(b) * 3", "-4 -3 -2 -1 0 1 2 3 4|a b "},
      {"i + i", "any|i "},  // read twice, listed once
      // Narrowings of what takes every integer are exact; of what does not, or of operands that
      // vary together, a superset.
      {"SGN(x + 1) + SGN(y // 3)", "-2 -1 0 1 2|x y "},
      {"(x - 7) MOD 3", "0 1 2|x "},
      {"SGN(x * x)", "-1 0 1~|x "},
      {"(2 * x) MOD 4", "0 1 2 3~|x "},
      {"SGN(x) * SGN(x)", "-1 0 1~|x "},
      // An operand that always fails fails the whole, even beside one that could be anything.
      {"0 * (x // 0)", "|x "},
      {"(x MOD 0) + y", "|x y "},
      {"x // (y * 0)", "|x y "},
  };
  for (const auto& [expression, expected] : cases) {
    EXPECT_EQ(valuesOf(expression), expected) << expression;
  }
}

TEST(ValueSet, OnlyValuesSeenTakenAreTakenOnes) {
  const std::pair<const char*, const char*> cases[] = {
      {"19 + SGN(10 - i)", "18 19 20"},  // exact: all of them
      {"40 - SGN((a - b) * (a - b))", "39 40"},
      {"(x MOD 4) + (x MOD 4)", "0 2 4 6"},
      {"SGN(x * x)", "0 1"},
      {"(2 * x) MOD 4", "0 2"},
      {"i", ""},  // any: nothing listed
  };
  for (const auto& [expression, expected] : cases) {
    EXPECT_EQ(takenOf(expression), expected) << expression;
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
