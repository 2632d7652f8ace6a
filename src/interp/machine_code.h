#pragma once

// An expression compiled for evaluation on 64-bit machine integers, the form nearly every
// evaluation in a loop-bound program takes. Operands that are a variable or a constant are
// folded into the operation that uses them, so `i + 1` is one instruction and
// `20 + SGN(n - i)` three, and nothing is built or destroyed per value.
//
// It gives up (evaluate returns false) on anything that leaves 64 bits or raises a failure: a
// constant or a variable's value beyond 64 bits, an overflowing result, a zero divisor, the
// quotient INT64_MIN // -1, and a variable without a value. Evaluation is pure, so the caller
// then evaluates again on Int from the start; that path meets every variable in the
// language's order and so reports the first one without a value, or raises the failure.

#include <cstdint>
#include <span>
#include <vector>

#include "interp/postfix.h"
#include "interp/variable.h"

namespace tarn {

class MachineCode {
 public:
  // Unusable: evaluate always gives up.
  MachineCode() = default;
  explicit MachineCode(std::span<const PostfixInstruction> postfix);

  bool evaluate(std::int64_t& result) const noexcept {
    // The commonest expression of all, a counter step such as i + 1, skips the dispatch over
    // instructions, whose indirect jump was half the time of a loop of such steps.
    if (stepVariable_ != nullptr) {
      if (!stepVariable_->isSmall()) [[unlikely]]
        return false;
      return !__builtin_add_overflow(stepVariable_->smallValue(), step_, &result);
    }
    // The loop test of a COME FROM, such as 20 + SGN(n - i) or 90 + SGN(x), likewise.
    if (signVariable_ != nullptr) {
      if (!signVariable_->isSmall()) [[unlikely]]
        return false;
      std::int64_t subtrahend = signSubtrahend_;
      if (signSubtrahendVariable_ != nullptr) {
        if (!signSubtrahendVariable_->isSmall()) [[unlikely]]
          return false;
        subtrahend = signSubtrahendVariable_->smallValue();
      }
      std::int64_t difference;
      if (__builtin_sub_overflow(signVariable_->smallValue(), subtrahend, &difference)) [[unlikely]]
        return false;
      return !__builtin_add_overflow(signBase_, (difference > 0) - (difference < 0), &result);
    }
    return evaluateInstructions(result);
  }

  // Where an operation finds an operand: popped from the stack, read from a variable, or a
  // constant held in the instruction.
  enum class Source : std::uint8_t { stack, variable, constant };

  union Operand {
    std::int64_t constant;
    const Variable* variable;
  };
  struct Instruction {
    // binaryCode(op, leftSource, rightSource), sgnCode(source) or loadCode(source).
    std::uint8_t code;
    Operand left;   // for sgn and load: the only operand
    Operand right;  // binary operations only
  };

  // The machine stack holds this many values; deeper expressions are left to Int.
  static constexpr std::uint32_t maxDepth = 32;

 private:
  bool evaluateInstructions(std::int64_t& result) const noexcept;
  void recogniseShapes() noexcept;

  // For the expression variable + constant (or constant + variable): the two operands.
  const Variable* stepVariable_ = nullptr;
  std::int64_t step_ = 0;
  // For constant + SGN(variable - subtrahend), the subtrahend a variable or a constant (0 for
  // constant + SGN(variable)).
  const Variable* signVariable_ = nullptr;
  const Variable* signSubtrahendVariable_ = nullptr;
  std::int64_t signSubtrahend_ = 0;
  std::int64_t signBase_ = 0;
  std::vector<Instruction> instructions_;
  bool usable_ = false;
};

}  // namespace tarn
