#pragma once

// The compiled form of an expression: its nodes flattened into postfix instructions, in the
// order in which the tree evaluates them (for + - * the right operand's code comes first, for
// // and MOD the left operand's). Running the instructions in sequence therefore meets the
// variables in evaluation order, so the first variable found without a value is the one the
// tree would report, and nothing after it runs. Statements compile their expressions once, when
// they are built; the run loop only ever evaluates Code.

#include <cstdint>
#include <vector>

#include "bigint/int.h"

namespace tarn {

class Expression;
class Variable;

class Code {
 public:
  // Compiles the tree, which must outlive the Code (constants and variables are referenced, not
  // copied). Works without recursion for trees of any depth.
  explicit Code(const Expression& root);

  // Evaluates into `result` and returns nullptr, or returns the first variable without a value
  // (result is then unspecified). Throws IntException "Divide by zero". Values that fit in two
  // digits are computed without allocating.
  const Variable* evaluate(Int& result) const;
  // The same, with a missing value reported as UninitialisedVariableException.
  Int evaluateOrThrow() const;

  // The distinct variables the code reads, in order of first reading.
  std::vector<const Variable*> variables() const;

  enum class Op : std::uint8_t {
    pushConstant,
    pushVariable,
    add,
    subtract,
    multiply,
    floorDivide,
    modulo,
    sgn,
  };
  struct Instruction {
    Op op;
    union {
      const Int* constant;         // pushConstant
      const Variable* variable;    // pushVariable
      const void* none = nullptr;  // the operations
    };
  };

 private:
  std::vector<Instruction> instructions_;
  std::uint32_t maxDepth_ = 0;  // the most values on the stack at once
};

}  // namespace tarn
