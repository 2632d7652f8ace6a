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

// "any", or the values in ascending order ("18 19 20"), then "|" and the variables read.
std::string valuesOf(const std::string& expression) {
  const auto program = parseProgram("COME FROM " + expression);
  std::vector<const Variable*> read;
  const PossibleValues set = possibleValues(program->comeFroms()[0]->labelExpression(), read);
  std::string text = set.any ? "any" : listed(set.values);
  text += "|";
  for (const Variable* variable : read) text += variable->name() + " ";
  return text;
}

// The values the expression is known to take.
std::string takenOf(const std::string& expression) {
  const auto program = parseProgram("COME FROM " + expression);
  const Expression& labelExpression = program->comeFroms()[0]->labelExpression();
  std::vector<const Variable*> read;
  const PossibleValues set = possibleValues(labelExpression, read);
  return listed(takenValues(labelExpression, read, set));
}

// The interpreter's analysis as the server sees it: variables in the order evaluation reads
// them (the right operand of + - * first).
TEST(ValueSet, WhatALabelExpressionCanTake) {
  const std::pair<const char*, const char*> cases[] = {
      {"10", "10|"},
      {"3 * 7 - 1", "20|"},
      {"\"A\"", "65|"},
      {"19 + SGN(10 - i)", "18 19 20|i "},
      {"29 + SGN(i MOD (0 - 3))", "28 29|i "},           // the remainder takes the divisor's sign
      {"40 - SGN((a - b) * (a - b))", "39 40 41|b a "},  // 41 never: a superset is allowed
      {"x * 0 + 5", "5|x "},
      {"(i MOD 3) // 0", "|i "},  // always fails: no value
      {"i + 1", "any|i "},
      {"i MOD 1000", "any|i "},  // too many remainders to list
      {"i + i", "any|i "},       // read twice, listed once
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
  // Constants that are small one by one but many in all.
  std::string many = "SGN(x)";
  for (int i = 0; i < 500; ++i) many = "(" + many + " * 1000)";
  EXPECT_EQ(valuesOf(many), "any|x ");
  // Below the bound values stay exact.
  EXPECT_EQ(valuesOf("SGN(x) * 1" + std::string(40, '0')),
            "-1" + std::string(40, '0') + " 0 1" + std::string(40, '0') + "|x ");
}

// Each distinct variable is looked up among those seen before: many make the set `any`, read in
// source order.
TEST(ValueSet, ManyVariablesWidenToAny) {
  std::string expression = "SGN(a)";
  std::string names = "a ";
  for (char first = 'b'; first <= 'z'; ++first) {
    for (char second = 'a'; second <= 'c'; ++second) {
      expression += " + SGN(" + std::string{first, second} + ")";
      names += std::string{first, second} + " ";
    }
  }
  EXPECT_EQ(valuesOf(expression), "any|" + names);
}

TEST(ValueSet, DeepNestingNeedsNoMachineStack) {
  const std::string deep = std::string(200000, '(') + "SGN x" + std::string(200000, ')');
  EXPECT_EQ(valuesOf(deep), "-1 0 1|x ");
}

}  // namespace
}  // namespace tarn
