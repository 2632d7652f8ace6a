#pragma once

// What a label expression can be, worked out from the expression (and, where given, from what
// the program assigns its variables) before the program runs. The one place that knows this:
// the compiler uses it to decide which COME FROMs an assignment re-checks and where a label can
// be picked from a table, and tools use it to tell which labels a COME FROM may name.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "bigint/int.h"

namespace tarn {

class Expression;
class Program;
class Variable;

// The values an expression can take, as far as can be told. Never leaves out a value the
// expression can take; may list values it never takes.
struct PossibleValues {
  // Beyond `maxCount` values, or any value at all.
  bool any = true;
  // When not `any`: every value, ascending, without repeats. Empty when every evaluation fails
  // (a division by the constant 0, or a variable that is never assigned).
  std::vector<Int> values;

  static constexpr std::size_t maxCount = 32;

  static PossibleValues anything() { return {}; }
  // The set of `values` (in any order, repeats allowed); `any` beyond maxCount.
  static PossibleValues of(std::vector<Int> values);
  bool contains(const Int& value) const;
  // Whether every value is -1, 0 or 1.
  bool signsOnly() const;
};

// The values each variable of a program can hold, by Variable::index(): the union over every
// CALL and ASK that assigns it (an ASK can give anything). Worked out to a fixed point, so a
// variable assigned only constants, or only values of other such variables, is bounded.
std::vector<PossibleValues> assignedValues(const Program& program);

// What one label expression reads and can be.
struct LabelAnalysis {
  // The distinct variables read, in the order in which evaluation first reads each.
  std::vector<const Variable*> variables;
  // By position in `variables`: whether it is read only as the operand of SGN, so that only its
  // sign matters to the expression's value.
  std::vector<bool> signOnly;
  PossibleValues values;
  // Whether every value is -1, 0 or 1.
  bool signValued = false;
};

// `variableValues`, when given, is what assignedValues() gave; without it a variable can hold
// anything.
LabelAnalysis analyseLabelExpression(const Expression& expression,
                                     const std::vector<PossibleValues>* variableValues = nullptr);

// A label expression whose value depends only on the signs of a few parts of it (its sign
// leaves: SGN of something that reads a variable, or a variable that only ever holds a sign),
// combined with constants by operations that cannot fail: `30 + SGN(n - i)`, `SGN(a) * SGN(b)`,
// `10 + SGN(x) + 2 * SGN(y)`, or a variable assigned only -1, 0 and 1. Its value for every
// combination of signs is known before the run.
struct SignSelection {
  static constexpr std::size_t maxLeaves = 4;
  // In evaluation order: SGN nodes, or variables.
  std::vector<const Expression*> leaves;
  // By combination: the sum over leaves i of (sign_i + 1) * 3^i.
  std::vector<Int> values;
};

std::optional<SignSelection> signSelection(
    const Expression& expression, const std::vector<PossibleValues>* variableValues = nullptr);

}  // namespace tarn
