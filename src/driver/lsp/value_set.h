#pragma once

// The values a label expression can take, so that the language server can say which labels a
// computed COME FROM may name: the interpreter's own analysis of label expressions
// (interp/label_analysis.h), which never leaves out a value the expression can take but may
// list values it never takes (`SGN(x) * SGN(x)` is never -1), and of those the values the
// expression is seen to take, which are the ones a hover lists.
//
// The cost is linear in the size of the expression. The analysis combines exact values, so an
// expression whose constants have more than maxConstantBits bits in all is `any` without it:
// otherwise two sets of 32 values of millions of digits would cost a thousand multiplications of
// that size. A label of more digits is named by constant COME FROMs, which are evaluated as such.
// One that reads more than maxAnalysedVariables variables is `any` too, since the analysis
// looks each variable up among those seen before.

#include <cstdint>
#include <vector>

#include "bigint/int.h"
#include "interp/label_analysis.h"

namespace tarn {

class Expression;
class Variable;

inline constexpr std::uint64_t maxConstantBits = 4096;
inline constexpr std::size_t maxAnalysedVariables = 64;

// The values `expression` can take. Also lists the variables it reads, each once, in the order
// in which evaluation first reads them (in source order for an expression not analysed).
PossibleValues possibleValues(const Expression& expression,
                              std::vector<const Variable*>& variablesRead);

// Of `possible` (from possibleValues), the values the expression is seen to take when its
// variables are given small values and values around its constants: a few thousand tries at
// most, and none for a long expression. Each value listed is one the expression can take.
std::vector<Int> takenValues(const Expression& expression,
                             const std::vector<const Variable*>& variablesRead,
                             const PossibleValues& possible);

}  // namespace tarn
