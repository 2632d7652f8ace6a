#include "interp/machine_code.h"

#include <limits>

#include "interp/variable.h"

namespace tarn {

namespace {

using Source = MachineCode::Source;
using Operand = MachineCode::Operand;

// The binary operations in PostfixOp order from add, as 0 .. 4.
constexpr std::uint8_t binaryOps = 5;

constexpr std::uint8_t binaryCode(std::uint8_t op, Source left, Source right) noexcept {
  return static_cast<std::uint8_t>((op * 3 + static_cast<std::uint8_t>(left)) * 3 +
                                   static_cast<std::uint8_t>(right));
}
constexpr std::uint8_t sgnCode(Source source) noexcept {
  return static_cast<std::uint8_t>(binaryOps * 9 + static_cast<std::uint8_t>(source));
}
constexpr std::uint8_t loadCode(Source source) noexcept {
  return static_cast<std::uint8_t>(binaryOps * 9 + 3 + static_cast<std::uint8_t>(source));
}

template <Source S>
inline bool fetch(const Operand& operand, std::int64_t*& top, std::int64_t& value) noexcept {
  if constexpr (S == Source::stack) {
    value = *--top;
    return true;
  } else if constexpr (S == Source::variable) {
    if (!operand.variable->isSmall()) [[unlikely]]
      return false;  // no value, or one beyond 64 bits
    value = operand.variable->smallValue();
    return true;
  } else {
    value = operand.constant;
    return true;
  }
}

// op is the PostfixOp minus PostfixOp::add.
template <std::uint8_t op>
inline bool apply(std::int64_t left, std::int64_t right, std::int64_t& result) noexcept {
  if constexpr (op == 0) {
    return !__builtin_add_overflow(left, right, &result);
  } else if constexpr (op == 1) {
    return !__builtin_sub_overflow(left, right, &result);
  } else if constexpr (op == 2) {
    return !__builtin_mul_overflow(left, right, &result);
  } else {
    // A zero divisor is Int's failure to raise; INT64_MIN // -1 overflows (and INT64_MIN % -1
    // traps on x86), so both go to Int.
    if (right == 0 || (right == -1 && left == std::numeric_limits<std::int64_t>::min()))
        [[unlikely]]
      return false;
    // Floor division: C++ truncates toward zero, so a quotient with a remainder whose sign
    // differs from the divisor's is one too large.
    std::int64_t quotient = left / right;
    std::int64_t remainder = left % right;
    if (remainder != 0 && ((remainder < 0) != (right < 0))) {
      quotient -= 1;
      remainder += right;
    }
    result = op == 3 ? quotient : remainder;
    return true;
  }
}

template <std::uint8_t op, Source L, Source R>
inline bool binary(const MachineCode::Instruction& instruction, std::int64_t*& top) noexcept {
  std::int64_t left, right, result;
  // Two stack operands were pushed in evaluation order: for + - * the right one first, so the
  // left one is on top; for // and MOD the other way round.
  if constexpr (op < 3) {
    if (!fetch<L>(instruction.left, top, left) || !fetch<R>(instruction.right, top, right))
      return false;
  } else {
    if (!fetch<R>(instruction.right, top, right) || !fetch<L>(instruction.left, top, left))
      return false;
  }
  if (!apply<op>(left, right, result)) return false;
  *top++ = result;
  return true;
}

template <Source S>
inline bool unary(const MachineCode::Instruction& instruction, std::int64_t*& top,
                  bool sign) noexcept {
  std::int64_t value;
  if (!fetch<S>(instruction.left, top, value)) return false;
  *top++ = sign ? (value > 0) - (value < 0) : value;
  return true;
}

}  // namespace

MachineCode::MachineCode(std::span<const PostfixInstruction> postfix) {
  // Operands are kept pending until the operation that uses them, which then reads them
  // itself; an operation's result is pending on the stack. Folding changes the order in which
  // variables are read, which is harmless because a variable without a value makes the whole
  // evaluation give up.
  struct Pending {
    Source source;
    Operand operand;
  };
  // Both sized once: growing them step by step was most of the allocations of checking a
  // large program. An operation makes at most one instruction, and one more may load the result.
  std::vector<Pending> pending;
  pending.reserve(postfix.size());
  std::size_t operations = 0;
  for (const PostfixInstruction& step : postfix) {
    if (step.op != PostfixOp::pushConstant && step.op != PostfixOp::pushVariable) ++operations;
  }
  instructions_.reserve(operations + 1);
  std::uint32_t depth = 0;
  auto take = [&pending, &depth]() {
    Pending operand = pending.back();
    pending.pop_back();
    if (operand.source == Source::stack) --depth;
    return operand;
  };
  auto pushResult = [&pending, &depth]() {
    pending.push_back({Source::stack, {}});
    ++depth;
  };
  for (const PostfixInstruction& step : postfix) {
    Instruction instruction{};
    switch (step.op) {
      case PostfixOp::pushConstant:
        if (!step.constant->fitsLong()) return;  // stays unusable
        pending.push_back({Source::constant, {.constant = step.constant->toLong()}});
        continue;
      case PostfixOp::pushVariable:
        pending.push_back({Source::variable, {.variable = step.variable}});
        continue;
      case PostfixOp::sgn: {
        Pending operand = take();
        instruction.code = sgnCode(operand.source);
        instruction.left = operand.operand;
        break;
      }
      default: {
        Pending top = take();
        Pending below = take();
        const Pending& left = leftFirst(step.op) ? below : top;
        const Pending& right = leftFirst(step.op) ? top : below;
        auto op = static_cast<std::uint8_t>(static_cast<std::uint8_t>(step.op) -
                                            static_cast<std::uint8_t>(PostfixOp::add));
        instruction.code = binaryCode(op, left.source, right.source);
        instruction.left = left.operand;
        instruction.right = right.operand;
        break;
      }
    }
    instructions_.push_back(instruction);
    pushResult();
    if (depth > maxDepth) return;
  }
  if (pending.size() != 1) return;  // not a complete expression
  if (pending.back().source != Source::stack) {
    instructions_.push_back({loadCode(pending.back().source), pending.back().operand, {}});
  }
  usable_ = true;
  recogniseShapes();
}

void MachineCode::recogniseShapes() noexcept {
  const std::size_t count = instructions_.size();
  if (count == 2 || count == 3) {
    const Instruction& last = instructions_[count - 1];
    const Instruction& sign = instructions_[count - 2];
    if (last.code != binaryCode(0, Source::constant, Source::stack)) return;
    if (count == 2 && sign.code == sgnCode(Source::variable)) {
      signVariable_ = sign.left.variable;
    } else if (count == 3 && sign.code == sgnCode(Source::stack)) {
      const Instruction& difference = instructions_[0];
      if (difference.code == binaryCode(1, Source::variable, Source::variable)) {
        signSubtrahendVariable_ = difference.right.variable;
      } else if (difference.code == binaryCode(1, Source::variable, Source::constant)) {
        signSubtrahend_ = difference.right.constant;
      } else {
        return;
      }
      signVariable_ = difference.left.variable;
    }
    signBase_ = last.left.constant;
    return;
  }
  if (count != 1) return;
  const Instruction& only = instructions_.front();
  if (only.code == binaryCode(0, Source::variable, Source::constant)) {
    stepVariable_ = only.left.variable;
    step_ = only.right.constant;
  } else if (only.code == binaryCode(0, Source::constant, Source::variable)) {
    stepVariable_ = only.right.variable;
    step_ = only.left.constant;
  }
}

bool MachineCode::evaluateInstructions(std::int64_t& result) const noexcept {
  if (!usable_) [[unlikely]]
    return false;
  std::int64_t stack[maxDepth];
  std::int64_t* top = stack;
  for (const Instruction& instruction : instructions_) {
    bool done;
    switch (instruction.code) {
#define TARN_BINARY(op, L, R)                                  \
  case binaryCode(op, Source::L, Source::R):                   \
    done = binary<op, Source::L, Source::R>(instruction, top); \
    break;
#define TARN_BINARY_ALL(op)           \
  TARN_BINARY(op, stack, stack)       \
  TARN_BINARY(op, stack, variable)    \
  TARN_BINARY(op, stack, constant)    \
  TARN_BINARY(op, variable, stack)    \
  TARN_BINARY(op, variable, variable) \
  TARN_BINARY(op, variable, constant) \
  TARN_BINARY(op, constant, stack)    \
  TARN_BINARY(op, constant, variable) \
  TARN_BINARY(op, constant, constant)
      TARN_BINARY_ALL(0)
      TARN_BINARY_ALL(1)
      TARN_BINARY_ALL(2)
      TARN_BINARY_ALL(3)
      TARN_BINARY_ALL(4)
#undef TARN_BINARY_ALL
#undef TARN_BINARY
      case sgnCode(Source::stack):
        done = unary<Source::stack>(instruction, top, true);
        break;
      case sgnCode(Source::variable):
        done = unary<Source::variable>(instruction, top, true);
        break;
      case sgnCode(Source::constant):
        done = unary<Source::constant>(instruction, top, true);
        break;
      case loadCode(Source::variable):
        done = unary<Source::variable>(instruction, top, false);
        break;
      default:  // loadCode(Source::constant)
        done = unary<Source::constant>(instruction, top, false);
        break;
    }
    if (!done) return false;
  }
  result = stack[0];
  return true;
}

}  // namespace tarn
