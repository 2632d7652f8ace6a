#pragma once

// The values a label expression can take, as far as a look at the expression alone can tell,
// so that the language server can say which labels a computed COME FROM may name.
//
// Variables may hold anything, so an expression that reads one can take any value, except where
// an operator narrows it again: SGN gives -1, 0 or 1, MOD by a small constant d gives 0 to d - 1
// (or d + 1 to 0 for d < 0), and a product with the constant 0 is 0. Constants combine exactly.
// The idiom `19 + SGN(10 - i)` so gives {18, 19, 20}. The result never leaves out a value the
// expression can take. It may list values it never takes, but only when it says so (`exact`
// false): where the operands of an operation vary together (`SGN(x) * SGN(x)` is never -1), or
// where a narrowing is applied to something that cannot be every integer (`SGN(x * x)`).
//
// The cost is linear in the size of the expression: sets hold at most 32 values of at most 4096
// bits each, beyond which they are `any`.

#include <vector>

#include "bigint/int.h"

namespace tarn {

class Expression;
class Variable;

struct ValueSet {
  // More values than `values` can list (or any value at all).
  bool any = false;
  // When not `any`: every value, ascending, without repeats. Empty when every evaluation fails
  // (a division by the constant 0).
  std::vector<Int> values;
  // When not `any`: whether each value listed is taken for some values of the variables.
  bool exact = true;
};

// The values `expression` can take. Also lists the variables it reads, each once, in the order
// in which they first occur in the tree.
ValueSet possibleValues(const Expression& expression, std::vector<const Variable*>& variablesRead);

// Of `possible` (from possibleValues), the values the expression is known to take: all of them
// when the set is exact, and otherwise those seen when its variables are given small values and
// values around its constants (a few thousand tries at most; none for a long expression).
std::vector<Int> takenValues(const Expression& expression,
                             const std::vector<const Variable*>& variablesRead,
                             const ValueSet& possible);

}  // namespace tarn
