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
#include "interp/machine_code.h"
#include "interp/postfix.h"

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
  // Evaluates on machine integers when every operand, intermediate value and the result fit in
  // 64 bits and every variable read has a value; false otherwise, and then evaluate() gives the
  // answer. Evaluation has no side effects, so trying this first cannot be observed.
  bool evaluateSmall(std::int64_t& result) const noexcept { return machine_.evaluate(result); }
  // The same, with a missing value reported as UninitialisedVariableException.
  Int evaluateOrThrow() const;

  // The distinct variables the code reads, in order of first reading.
  std::vector<const Variable*> variables() const;

  using Op = PostfixOp;
  using Instruction = PostfixInstruction;

 private:
  std::vector<Instruction> instructions_;
  std::uint32_t maxDepth_ = 0;  // the most values on the stack at once
  MachineCode machine_;
};

}  // namespace tarn
