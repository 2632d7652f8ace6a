#include "interp/machine.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "bigint/machine_int.h"
#include "interp/come_from_statement.h"
#include "interp/exceptions.h"
#include "interp/execution_context.h"
#include "interp/label_index.h"
#include "interp/run_observer.h"
#include "interp/statement.h"
#include "interp/text.h"
#include "interp/told_bytes.h"
#include "interp/value.h"
#include "interp/variable.h"

namespace tarn {

namespace {

using Mode = OperandMode;
using Operation = BinaryOperation;

// ---- the temporaries ---------------------------------------------------------------------------

// One temporary as a machine integer with its size; a big one's Int is kept by the Frame. Plain
// data, left uninitialised: each is written before it is read, and building Int objects for
// every evaluation (a zeroing loop and a store-forwarding stall per temporary) cost several
// times the rest of a simple evaluation.
struct Temp {
  MachineWords words;
  ValueSize size;
};

// The temporaries of a run or of a lone evaluation, with the Int values of the big ones. Two
// pointers, kept by the machine in registers.
class Frame {
 public:
  Frame(Temp* temps, std::vector<Int>& bigs) noexcept : temps_(temps), bigs_(&bigs) {}

  ValueSize size(std::uint32_t t) const noexcept { return temps_[t].size; }
  bool isBig(std::uint32_t t) const noexcept { return temps_[t].size == ValueSize::big; }
  std::int64_t small(std::uint32_t t) const noexcept { return temps_[t].words.small(); }
  Wide wide(std::uint32_t t) const noexcept { return temps_[t].words.get(temps_[t].size); }
  Int& big(std::uint32_t t) noexcept { return (*bigs_)[t]; }
  void setSmall(std::uint32_t t, std::int64_t value) noexcept {
    temps_[t].words.setSmall(value);
    temps_[t].size = ValueSize::small;
  }
  void setWide(std::uint32_t t, Wide value) noexcept {
    if (fitsSmall(value)) {
      setSmall(t, static_cast<std::int64_t>(value));
      return;
    }
    temps_[t].words.setWide(value);
    temps_[t].size = ValueSize::wide;
  }
  void setInt(std::uint32_t t, Int value) {
    if (const std::optional<Wide> wide = intToWide(value)) {
      setWide(t, *wide);
      return;
    }
    if (bigs_->size() <= t) bigs_->resize(t + 1);
    (*bigs_)[t] = std::move(value);
    temps_[t].size = ValueSize::big;
  }

 private:
  Temp* temps_;
  std::vector<Int>* bigs_;  // by temporary; only the Int path touches it
};

// ---- the machine paths -------------------------------------------------------------------------
// Values within 64 bits take the small path; values within 128 bits, or results that overflow
// 64 bits, the wide path (out of line); longer values the Int path (out of line).

template <Mode M>
inline bool fetchSmall(const Operand& operand, const Frame& frame, std::int64_t& value) noexcept {
  if constexpr (M == Mode::T) {
    if (frame.size(operand.temp) != ValueSize::small) [[unlikely]]
      return false;
    value = frame.small(operand.temp);
  } else if constexpr (M == Mode::V) {
    if (!operand.variable->isSmall()) [[unlikely]]
      return false;  // no value, or one beyond 64 bits
    value = operand.variable->smallValue();
  } else {
    value = operand.constant;
  }
  return true;
}

template <Mode M>
inline bool fetchWide(const Operand& operand, const Frame& frame, Wide& value) noexcept {
  if constexpr (M == Mode::T) {
    if (frame.isBig(operand.temp)) return false;
    value = frame.wide(operand.temp);
  } else if constexpr (M == Mode::V) {
    if (!operand.variable->isWide()) return false;  // no value, or one beyond 128 bits
    value = operand.variable->wideValue();
  } else {
    value = operand.constant;
  }
  return true;
}

// The operation on machine integers of type T (std::int64_t or Wide); false when the exact
// result needs a wider path (overflow, or a zero divisor, whose failure Int raises).
template <Operation op, class T>
[[gnu::always_inline]] inline bool applyMachineInline(T left, T right, T& result) noexcept {
  if constexpr (op == Operation::add) {
    return !__builtin_add_overflow(left, right, &result);
  } else if constexpr (op == Operation::subtract) {
    return !__builtin_sub_overflow(left, right, &result);
  } else if constexpr (op == Operation::multiply) {
    return !__builtin_mul_overflow(left, right, &result);
  } else {
    T quotient, remainder;
    if (!floorDivide<T>(left, right, quotient, remainder)) return false;
    result = op == Operation::floorDivide ? quotient : remainder;
    return true;
  }
}

// Out of line where the compiler sees fit: the 128-bit forms are long. The 64-bit path inlines
// the body itself (binarySmall), since a call and a result through memory were a tenth of a
// loop that divides.
template <Operation op, class T>
inline bool applyMachine(T left, T right, T& result) noexcept {
  return applyMachineInline<op, T>(left, right, result);
}

// ---- the Int path ----------------------------------------------------------------------------

// An operand read as an Int: a reference to a value held elsewhere, or one built here from a
// machine integer. `consumable` marks a temporary's Int, which nothing else holds.
class IntOperand {
 public:
  const Int& value() const noexcept { return *value_; }
  bool consumable() const noexcept { return consumable_; }
  bool held() const noexcept { return held_; }
  Int& consume() noexcept { return *const_cast<Int*>(value_); }

  // False when the operand is a variable without a value.
  template <Mode M>
  bool read(const Operand& operand, Frame& frame) {
    if constexpr (M == Mode::T) {
      if (frame.isBig(operand.temp)) {
        value_ = &frame.big(operand.temp);
        consumable_ = true;
      } else {
        own(frame.wide(operand.temp));
      }
    } else if constexpr (M == Mode::V) {
      const Variable& variable = *operand.variable;
      if (!variable.hasValue()) return false;
      if (variable.isWide()) {
        own(variable.wideValue());
      } else {
        value_ = &variable.bigValue();
        held_ = true;
      }
    } else {
      own(operand.constant);
    }
    return true;
  }

 private:
  void own(Wide value) {
    built_ = wideToInt(value);
    value_ = &built_;
  }

  Int built_;
  const Int* value_ = nullptr;
  bool consumable_ = false;
  bool held_ = false;
};

// The last floor division of a long dividend, kept for its other half: printing peels digits
// with `x MOD 10` and then `x // 10` on the same x, and both come out of one division. The memo
// holds the dividend, so its storage cannot be freed and reused while the memo is filled, and an
// immutable value in the same storage is the same value; a hit hands over the stored half and
// empties the memo. A zero divisor never reaches it (the division throws before it is filled).
struct DivisionMemo {
  Int dividend;
  Int divisor;
  Int other;  // the half that was not asked for
  bool otherIsRemainder = false;
  bool filled = false;
};
thread_local DivisionMemo lastDivision;

// `held`: the dividend is a variable's value, which may come back for its other half.
Int floorDivision(const Int& x, const Int& y, bool wantRemainder, bool held) {
  DivisionMemo& memo = lastDivision;
  if (x.size() > 2 && memo.filled && memo.otherIsRemainder == wantRemainder &&
      x.digits() == memo.dividend.digits() && y == memo.divisor) {
    Int result = std::move(memo.other);
    memo = DivisionMemo();
    return result;
  }
  Int remainder;
  Int quotient = Int::divMod(x, y, remainder, Rounding::floor);  // throws "Divide by zero"
  if (held && x.size() > 2) {
    memo.dividend = x;
    memo.divisor = y;
    memo.otherIsRemainder = !wantRemainder;
    memo.filled = true;
    if (wantRemainder) {
      memo.other = std::move(quotient);
      return remainder;
    }
    memo.other = remainder;
    return quotient;
  }
  if (memo.filled) memo = DivisionMemo();
  return wantRemainder ? remainder : quotient;
}

Int applyInt(Operation op, IntOperand& left, IntOperand& right) {
  const Int& x = left.value();
  const Int& y = right.value();
  switch (op) {
    case Operation::add:
      // A temporary's digits can take the result: t * 256 + 48 then costs one pass over t.
      // Sums are commutative, so either operand may be the one given up.
      if (left.consumable() && x.size() >= y.size())
        return detail::addConsuming(std::move(left.consume()), y);
      if (right.consumable() && y.size() > x.size())
        return detail::addConsuming(std::move(right.consume()), x);
      return x.add(y);
    case Operation::subtract:
      if (left.consumable()) return detail::subtractConsuming(std::move(left.consume()), y);
      return x.subtract(y);
    case Operation::multiply:
      return x.multiply(y);
    case Operation::floorDivide:
    case Operation::modulo:
      break;
  }
  return floorDivision(x, y, op == Operation::modulo, left.held());
}

// The whole instruction on Int, its operands read in evaluation order. Out of line: the
// machine path is the common one.
template <Operation op, Mode L, Mode R>
[[gnu::noinline]] const Variable* binarySlow(const Instruction& instruction, Frame& frame) {
  IntOperand left, right;
  if constexpr (leftFirst(op)) {
    if (!left.read<L>(instruction.left, frame)) return instruction.left.variable;
    if (!right.read<R>(instruction.right, frame)) return instruction.right.variable;
  } else {
    if (!right.read<R>(instruction.right, frame)) return instruction.right.variable;
    if (!left.read<L>(instruction.left, frame)) return instruction.left.variable;
  }
  frame.setInt(instruction.result, applyInt(op, left, right));
  return nullptr;
}

template <Operation op, Mode L, Mode R>
[[gnu::noinline]] const Variable* binaryWide(const Instruction& instruction, Frame& frame) {
  Wide left, right, result;
  if (fetchWide<L>(instruction.left, frame, left) &&
      fetchWide<R>(instruction.right, frame, right) && applyMachine<op>(left, right, result)) {
    frame.setWide(instruction.result, result);
    return nullptr;
  }
  return binarySlow<op, L, R>(instruction, frame);
}

// The small path alone: the result, or false when a wider path is needed.
template <Operation op, Mode L, Mode R>
[[gnu::always_inline]] inline bool binarySmall(const Instruction& instruction, const Frame& frame,
                                               std::int64_t& result) {
  std::int64_t left, right;
  return fetchSmall<L>(instruction.left, frame, left) &&
         fetchSmall<R>(instruction.right, frame, right) &&
         applyMachineInline<op>(left, right, result);
}

template <Operation op, Mode L, Mode R>
[[gnu::always_inline]] inline const Variable* binary(const Instruction& instruction, Frame& frame) {
  std::int64_t result;
  if (binarySmall<op, L, R>(instruction, frame, result)) [[likely]] {
    frame.setSmall(instruction.result, result);
    return nullptr;
  }
  return binaryWide<op, L, R>(instruction, frame);
}

template <Mode M>
[[gnu::always_inline]] inline const Variable* sgn(const Instruction& instruction, Frame& frame) {
  std::int64_t small;
  if (fetchSmall<M>(instruction.left, frame, small)) [[likely]] {
    frame.setSmall(instruction.result, (small > 0) - (small < 0));
    return nullptr;
  }
  Wide value;
  if (fetchWide<M>(instruction.left, frame, value)) {
    frame.setSmall(instruction.result, (value > 0) - (value < 0));
    return nullptr;
  }
  if constexpr (M == Mode::V) {
    if (!instruction.left.variable->hasValue()) return instruction.left.variable;
    frame.setSmall(instruction.result, instruction.left.variable->bigValue().signum());
  } else {
    frame.setSmall(instruction.result, frame.big(instruction.left.temp).signum());
  }
  return nullptr;
}

template <Mode M>
[[gnu::always_inline]] inline const Variable* load(const Instruction& instruction, Frame& frame) {
  if constexpr (M == Mode::V) {
    const Variable& variable = *instruction.left.variable;
    if (variable.isSmall()) [[likely]] {
      frame.setSmall(instruction.result, variable.smallValue());
    } else if (variable.isWide()) {
      frame.setWide(instruction.result, variable.wideValue());
    } else if (variable.hasValue()) {
      frame.setInt(instruction.result, variable.bigValue());
    } else {
      return &variable;
    }
  } else {
    frame.setSmall(instruction.result, instruction.left.constant);
  }
  return nullptr;
}

template <Mode>
inline const Variable* loadBigConstant(const Instruction& instruction, Frame& frame) {
  frame.setInt(instruction.result, *instruction.left.bigConstant);
  return nullptr;
}

// Stores temporary 0 in the variable.
[[gnu::always_inline]] inline void store(Variable& variable, Frame& frame) {
  switch (frame.size(0)) {
    case ValueSize::small:
      variable.assignSmall(frame.small(0));
      break;
    case ValueSize::wide:
      variable.assignWide(frame.wide(0));
      break;
    case ValueSize::big:
      variable.assign(std::move(frame.big(0)));
      break;
  }
}

// Whether storing `value` in the variable leaves every label expression that reads it as it is:
// the variable keeps its value (a flag that stays set), or keeps its sign and is read only for
// it (Variable::keepsLabels). Every label expression's value was checked when it last changed,
// so checking it again with the same value would find the same label: nothing to do.
[[gnu::always_inline]] inline bool keepsLabels(const Variable& variable,
                                               std::int64_t value) noexcept {
  return (variable.isSmall() && variable.smallValue() == value) || variable.keepsLabels(value);
}

inline bool isSign(std::int64_t value) noexcept {
  return static_cast<std::uint64_t>(value) + 1 <= 2;
}

inline std::int64_t signOfSmall(std::int64_t value) noexcept {
  return (value > 0) - (value < 0);
}

// The sign of temporary t, whatever its size.
inline int signOf(Frame& frame, std::uint32_t t) {
  if (frame.isBig(t)) return frame.big(t).signum();
  const Wide value = frame.wide(t);
  return (value > 0) - (value < 0);
}

// The second COME FROM in source order among those naming the label (two or more do).
const ComeFromStatement* secondNaming(const MachineRun& run, std::int32_t label) {
  std::vector<std::uint32_t> naming = run.labels.allNaming(label);
  std::sort(naming.begin(), naming.end());
  return run.comeFroms[naming.at(1)];
}

[[noreturn]] void throwDuplicate(const MachineRun& run, std::int32_t label) {
  throw ProgramRuntimeException("Duplicate COME FROM statements referencing label " +
                                run.labels.labels()[static_cast<std::size_t>(label)].toString());
}

// Points the statementEnd of the label where a run now goes after its statement (see
// Operand::jump).
void repoint(MachineRun& run, std::int32_t label) noexcept {
  if (label == LabelIndex::none) return;
  Instruction& end = run.code[run.labelEnds[static_cast<std::uint32_t>(label)]];
  const std::uint32_t naming = run.labels.namingCount(label);
  end.right.jump = naming == 0   ? &end + 1
                   : naming == 1 ? run.code + run.comeFromTargets[run.labels.anyNaming(label)]
                                 : nullptr;
}

[[gnu::noinline]] void rename(MachineRun& run, std::uint32_t comeFrom, std::int32_t from,
                              std::int32_t to) noexcept {
  run.labels.name(comeFrom, to);
  repoint(run, from);
  repoint(run, to);
}

// Records that the COME FROM names the label (or none), and keeps the jumps of the labels it
// leaves and joins up to date.
[[gnu::always_inline]] inline void nameLabel(MachineRun& run, std::uint32_t comeFrom,
                                             std::int32_t label) noexcept {
  const std::int32_t named = run.labels.named(comeFrom);
  if (named == label) [[likely]]
    return;
  rename(run, comeFrom, named, label);
}

[[noreturn, gnu::noinline]] void throwNoLabel(const Int& value) {
  throw ProgramRuntimeException("No statement with label " + value.toString());
}

#if defined(__GNUC__)
// Labels as values (computed goto) are an extension of GCC and Clang.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#endif

// The machine. With `run` null it evaluates a lone expression into `result`; otherwise it runs
// the program's instructions from `start`.
//
// Checking COME FROMs after an assignment: the variable's list of COME FROM numbers is walked
// with `pendingCheck` / `checksEnd`; each label expression's instructions run, end with
// checkEnd (or its last operation's checking twin), which records the label and goes on with
// the next one, and the last one goes back to `resume`, the instruction after the assignment.
// Checks never nest (a label expression assigns nothing), so these few registers are all the
// state there is. A variable without a value in a label expression means it names no label, so
// the check goes on with the next one. An assignment skips the checks when no label expression
// can change (keepsLabels); recording a label re-points the jumps of the labelled
// statements concerned (nameLabel).
template <bool observed>
const Variable* interpret(const Instruction* const code, std::size_t start, Frame frame,
                          MachineRun* run, Value* result) {
  const Instruction* instruction = code + start;
  const std::uint32_t* pendingCheck = nullptr;
  const std::uint32_t* checksEnd = nullptr;
  const Instruction* resume = nullptr;  // null while no check runs
  std::uint32_t checking = 0;           // the COME FROM whose label expression runs
  std::vector<std::uint32_t> everyComeFrom;
  const Variable* missing = nullptr;
  // Where each COME FROM's label expression begins, kept at hand: the step from an assignment
  // to its first check is a chain of dependent loads.
  const std::uint32_t* const checkStarts = run != nullptr ? run->comeFromChecks.data() : nullptr;

#if defined(__GNUC__)
  // Computed goto: one indirect jump per instruction, each at its own address, so the branch
  // predictor learns each instruction's successor separately.
  static const void* const handlers[] = {
#define TARN_BINARY_LABEL(name, operation, left, right) &&handle_##name,
#define TARN_UNARY_LABEL(name, kind, mode) &&handle_##name,
#define TARN_STATEMENT_LABEL(name) &&handle_##name,
      TARN_CODE_OPCODES(TARN_BINARY_LABEL, TARN_UNARY_LABEL)
              TARN_CODE_STATEMENT_OPCODES(TARN_STATEMENT_LABEL)
#define TARN_ASSIGNING_LABEL(name, operation, left, right) &&handle_##name##Assign,
                  TARN_CODE_OPCODES(TARN_ASSIGNING_LABEL, TARN_CODE_NO_UNARY)
#define TARN_SIGN_LABEL(name, operation, left, right) &&handle_##name##Sgn,
                      TARN_CODE_OPCODES(TARN_SIGN_LABEL, TARN_CODE_NO_UNARY)
#define TARN_CHECKING_LABEL(name, operation, left, right) &&handle_##name##Check,
                          TARN_CODE_OPCODES(TARN_CHECKING_LABEL, TARN_CODE_NO_UNARY)
#define TARN_SIGN_ASSIGNING_LABEL(name, operation, left, right) &&handle_##name##SgnAssign,
                              TARN_CODE_OPCODES(TARN_SIGN_ASSIGNING_LABEL, TARN_CODE_NO_UNARY)
#define TARN_SELECTING_LABEL(name, operation, left, right) &&handle_##name##Select,
                                  TARN_CODE_OPCODES(TARN_SELECTING_LABEL, TARN_CODE_NO_UNARY)
#define TARN_SIGN_SELECTING_LABEL(name, operation, left, right) &&handle_##name##SgnSelect,
                                      TARN_CODE_OPCODES(TARN_SIGN_SELECTING_LABEL,
                                                        TARN_CODE_NO_UNARY) &&
          handle_sgnTSelect,
      &&handle_sgnVSelect,
#undef TARN_SIGN_SELECTING_LABEL
#undef TARN_SELECTING_LABEL
#undef TARN_SIGN_ASSIGNING_LABEL
#undef TARN_CHECKING_LABEL
#undef TARN_SIGN_LABEL
#undef TARN_ASSIGNING_LABEL
#undef TARN_BINARY_LABEL
#undef TARN_UNARY_LABEL
#undef TARN_STATEMENT_LABEL
  };
#define TARN_DISPATCH() goto* handlers[static_cast<std::uint16_t>(instruction->op)]
#define TARN_CASE(name) handle_##name:
#else
#define TARN_DISPATCH() goto dispatch
#define TARN_CASE(name) case Opcode::name:
#endif
// Goes on at `next`. Without an observer, the end of a labelled statement found there is
// passed at once when its jump is known (see statementEnd): the assignment that ends a loop's
// body then goes straight to the loop's head, one dispatch fewer.
#define TARN_GO_ON(next)                                                      \
  do {                                                                        \
    instruction = (next);                                                     \
    if constexpr (!observed) {                                                \
      if (instruction->op == Opcode::statementEnd && instruction->right.jump) \
        instruction = instruction->right.jump;                                \
    }                                                                         \
    TARN_DISPATCH();                                                          \
  } while (false)
// Starts the checks of the COME FROMs listed in `checks` (a vector of their indexes), after
// which the run carries on at `next`.
#define TARN_START_CHECKS(checks, next)         \
  do {                                          \
    pendingCheck = (checks).data();             \
    checksEnd = pendingCheck + (checks).size(); \
    resume = (next);                            \
    goto nextCheck;                             \
  } while (false)

  try {
#if !defined(__GNUC__)
  dispatch:
    switch (instruction->op) {
#endif
      TARN_DISPATCH();
#define TARN_BINARY_HANDLER(name, operation, left, right)                                 \
  TARN_CASE(name) {                                                                       \
    missing = binary<Operation::operation, Mode::left, Mode::right>(*instruction, frame); \
    if (missing != nullptr) [[unlikely]]                                                  \
      goto missingValue;                                                                  \
    ++instruction;                                                                        \
    TARN_DISPATCH();                                                                      \
  }
#define TARN_UNARY_HANDLER(name, kind, mode)               \
  TARN_CASE(name) {                                        \
    missing = kind##Step<Mode::mode>(*instruction, frame); \
    if (missing != nullptr) [[unlikely]]                   \
      goto missingValue;                                   \
    ++instruction;                                         \
    TARN_DISPATCH();                                       \
  }
#define sgnStep sgn
#define loadStep load
#define loadBigStep loadBigConstant
      TARN_CODE_OPCODES(TARN_BINARY_HANDLER, TARN_UNARY_HANDLER)
#undef sgnStep
#undef loadStep
#undef loadBigStep
#undef TARN_BINARY_HANDLER
#undef TARN_UNARY_HANDLER

#define TARN_SIGN_HANDLER(name, operation, leftMode, rightMode)                                 \
  TARN_CASE(name##Sgn) {                                                                        \
    std::int64_t small;                                                                         \
    if (binarySmall<Operation::operation, Mode::leftMode, Mode::rightMode>(*instruction, frame, \
                                                                           small)) [[likely]] { \
      frame.setSmall(instruction->result, (small > 0) - (small < 0));                           \
      ++instruction;                                                                            \
      TARN_DISPATCH();                                                                          \
    }                                                                                           \
    missing =                                                                                   \
        binaryWide<Operation::operation, Mode::leftMode, Mode::rightMode>(*instruction, frame); \
    if (missing != nullptr) [[unlikely]]                                                        \
      goto missingValue;                                                                        \
    frame.setSmall(instruction->result, signOf(frame, instruction->result));                    \
    ++instruction;                                                                              \
    TARN_DISPATCH();                                                                            \
  }
      TARN_CODE_OPCODES(TARN_SIGN_HANDLER, TARN_CODE_NO_UNARY)
#undef TARN_SIGN_HANDLER

#define TARN_ASSIGNING_HANDLER_OF(opname, operation, leftMode, rightMode, toResult, afterWide)  \
  TARN_CASE(opname) {                                                                           \
    std::int64_t small;                                                                         \
    if (binarySmall<Operation::operation, Mode::leftMode, Mode::rightMode>(*instruction, frame, \
                                                                           small)) [[likely]] { \
      small = toResult(small);                                                                  \
      Variable& variable = *instruction[1].left.target;                                         \
      const std::vector<std::uint32_t>& comeFroms = variable.comeFroms();                       \
      if (comeFroms.empty() || keepsLabels(variable, small)) {                                  \
        variable.assignSmall(small);                                                            \
        TARN_GO_ON(instruction + 2);                                                            \
      }                                                                                         \
      variable.assignSmall(small);                                                              \
      TARN_START_CHECKS(comeFroms, instruction + 2);                                            \
    }                                                                                           \
    missing =                                                                                   \
        binaryWide<Operation::operation, Mode::leftMode, Mode::rightMode>(*instruction, frame); \
    if (missing != nullptr) [[unlikely]]                                                        \
      goto missingValue;                                                                        \
    afterWide;                                                                                  \
    ++instruction;                                                                              \
    TARN_DISPATCH();                                                                            \
  }
#define TARN_ASSIGNING_HANDLER(name, operation, leftMode, rightMode) \
  TARN_ASSIGNING_HANDLER_OF(name##Assign, operation, leftMode, rightMode, , )
#define TARN_SIGN_ASSIGNING_HANDLER(name, operation, leftMode, rightMode) \
  TARN_ASSIGNING_HANDLER_OF(                                              \
      name##SgnAssign, operation, leftMode, rightMode, signOfSmall,       \
      frame.setSmall(instruction->result, signOf(frame, instruction->result)))
      TARN_CODE_OPCODES(TARN_ASSIGNING_HANDLER, TARN_CODE_NO_UNARY)
      TARN_CODE_OPCODES(TARN_SIGN_ASSIGNING_HANDLER, TARN_CODE_NO_UNARY)
#undef TARN_SIGN_ASSIGNING_HANDLER
#undef TARN_ASSIGNING_HANDLER
#undef TARN_ASSIGNING_HANDLER_OF

#define TARN_CHECKING_HANDLER(opname, operation, leftMode, rightMode)                           \
  TARN_CASE(opname##Check) {                                                                    \
    std::int64_t small;                                                                         \
    if (binarySmall<Operation::operation, Mode::leftMode, Mode::rightMode>(*instruction, frame, \
                                                                           small)) [[likely]] { \
      const std::int32_t label = run->labels.find(small);                                       \
      nameLabel(*run, checking, label);                                                         \
      if (label == LabelIndex::none) [[unlikely]]                                               \
        throwNoLabel(Int(small));                                                               \
      goto nextCheck;                                                                           \
    }                                                                                           \
    missing =                                                                                   \
        binaryWide<Operation::operation, Mode::leftMode, Mode::rightMode>(*instruction, frame); \
    if (missing != nullptr) [[unlikely]]                                                        \
      goto missingValue;                                                                        \
    ++instruction;                                                                              \
    TARN_DISPATCH();                                                                            \
  }
      TARN_CODE_OPCODES(TARN_CHECKING_HANDLER, TARN_CODE_NO_UNARY)
#undef TARN_CHECKING_HANDLER

// Names the label of the sign table after the instruction for `sign` and goes on with the next
// check, when the table has one; falls through otherwise.
#define TARN_SELECT(sign)                                            \
  do {                                                               \
    const std::int32_t selected = signLabel(instruction[1], (sign)); \
    if (selected != LabelIndex::none) [[likely]] {                   \
      nameLabel(*run, checking, selected);                           \
      goto nextCheck;                                                \
    }                                                                \
  } while (false)
// The value of a plain operation is a sign only by what the compiler has found; the range test
// keeps a wrong finding from choosing a label.
#define TARN_SELECTING_HANDLER(name, operation, leftMode, rightMode)                            \
  TARN_CASE(name##Select) {                                                                     \
    std::int64_t small;                                                                         \
    if (binarySmall<Operation::operation, Mode::leftMode, Mode::rightMode>(*instruction, frame, \
                                                                           small)) [[likely]] { \
      if (isSign(small)) [[likely]]                                                             \
        TARN_SELECT(small);                                                                     \
      frame.setSmall(instruction->result, small);                                               \
      instruction += 2;                                                                         \
      TARN_DISPATCH();                                                                          \
    }                                                                                           \
    missing =                                                                                   \
        binaryWide<Operation::operation, Mode::leftMode, Mode::rightMode>(*instruction, frame); \
    if (missing != nullptr) [[unlikely]]                                                        \
      goto missingValue;                                                                        \
    instruction += 2;                                                                           \
    TARN_DISPATCH();                                                                            \
  }
#define TARN_SIGN_SELECTING_HANDLER(name, operation, leftMode, rightMode)                       \
  TARN_CASE(name##SgnSelect) {                                                                  \
    std::int64_t small;                                                                         \
    if (binarySmall<Operation::operation, Mode::leftMode, Mode::rightMode>(*instruction, frame, \
                                                                           small)) [[likely]] { \
      small = signOfSmall(small);                                                               \
      TARN_SELECT(small);                                                                       \
      frame.setSmall(instruction->result, small);                                               \
      instruction += 2;                                                                         \
      TARN_DISPATCH();                                                                          \
    }                                                                                           \
    missing =                                                                                   \
        binaryWide<Operation::operation, Mode::leftMode, Mode::rightMode>(*instruction, frame); \
    if (missing != nullptr) [[unlikely]]                                                        \
      goto missingValue;                                                                        \
    small = signOf(frame, instruction->result);                                                 \
    frame.setSmall(instruction->result, small);                                                 \
    TARN_SELECT(small);                                                                         \
    instruction += 2;                                                                           \
    TARN_DISPATCH();                                                                            \
  }
      TARN_CODE_OPCODES(TARN_SELECTING_HANDLER, TARN_CODE_NO_UNARY)
      TARN_CODE_OPCODES(TARN_SIGN_SELECTING_HANDLER, TARN_CODE_NO_UNARY)
#undef TARN_SIGN_SELECTING_HANDLER
#undef TARN_SELECTING_HANDLER

      TARN_CASE(sgnTSelect) {
        sgn<Mode::T>(*instruction, frame);
        TARN_SELECT(frame.small(instruction->result));
        instruction += 2;
        TARN_DISPATCH();
      }

      TARN_CASE(sgnVSelect) {
        missing = sgn<Mode::V>(*instruction, frame);
        if (missing != nullptr) [[unlikely]]
          goto missingValue;
        TARN_SELECT(frame.small(instruction->result));
        instruction += 2;
        TARN_DISPATCH();
      }

      TARN_CASE(selectV) {
        // A variable without a value, or one beyond 64 bits, goes the general way.
        const Variable& variable = *instruction->left.variable;
        if (variable.isSmall() && isSign(variable.smallValue())) [[likely]]
          TARN_SELECT(variable.smallValue());
        instruction += 2;
        TARN_DISPATCH();
      }

      TARN_CASE(signTable) {
        // Only read, by the instruction before it, which always steps over it.
        ++instruction;
        TARN_DISPATCH();
      }
#undef TARN_SELECT

      TARN_CASE(assign) {
        Variable& variable = *instruction->left.target;
        const std::vector<std::uint32_t>& comeFroms = variable.comeFroms();
        const bool keeps = comeFroms.empty() || (frame.size(0) == ValueSize::small &&
                                                 keepsLabels(variable, frame.small(0)));
        store(variable, frame);
        if (keeps) [[likely]] {
          ++instruction;
          TARN_DISPATCH();
        }
        TARN_START_CHECKS(comeFroms, instruction + 1);
      }

      TARN_CASE(ask) {
        std::string& line = run->context.scratch();
        run->context.input().readLine(line);
        frame.setInt(0, textToInt(line));
        Variable& variable = *instruction->left.target;
        store(variable, frame);
        const std::vector<std::uint32_t>& comeFroms = variable.comeFroms();
        if (comeFroms.empty()) {
          ++instruction;
          TARN_DISPATCH();
        }
        TARN_START_CHECKS(comeFroms, instruction + 1);
      }

      TARN_CASE(tell) {
        if (frame.isBig(0)) [[unlikely]] {
          tellValue(run->context.io(), run->context.scratch(), frame.big(0));
        } else {
          tellValue(run->context.io(), run->context.scratch(), frame.wide(0));
        }
        ++instruction;
        TARN_DISPATCH();
      }

      TARN_CASE(tellV) {
        const Variable& variable = *instruction->left.variable;
        if (variable.isWide()) [[likely]] {
          tellValue(run->context.io(), run->context.scratch(), variable.wideValue());
        } else if (variable.hasValue()) {
          tellValue(run->context.io(), run->context.scratch(), variable.bigValue());
        } else {
          missing = &variable;
          goto missingValue;
        }
        ++instruction;
        TARN_DISPATCH();
      }

      TARN_CASE(tellC) {
        tellValue(run->context.io(), run->context.scratch(), Wide{instruction->left.constant});
        ++instruction;
        TARN_DISPATCH();
      }

      TARN_CASE(statementEnd) {
        if constexpr (!observed) {
          if (instruction->right.jump != nullptr) [[likely]] {
            instruction = instruction->right.jump;
            TARN_DISPATCH();
          }
        }
        if constexpr (observed)
          run->observer->statementPerformed(*run->statements[instruction->result]);
        const auto label = static_cast<std::int32_t>(instruction->left.constant);
        if (label == LabelIndex::none) {
          ++instruction;
          TARN_DISPATCH();
        }
        const std::uint32_t naming = run->labels.namingCount(label);
        if (naming == 0) {
          ++instruction;
          TARN_DISPATCH();
        }
        if (naming == 1) [[likely]] {
          const std::uint32_t comeFrom = run->labels.anyNaming(label);
          if constexpr (observed) {
            run->observer->comeFromTaken(*run->statements[instruction->result],
                                         *run->comeFroms[comeFrom]);
          }
          instruction = code + run->comeFromTargets[comeFrom];
          TARN_DISPATCH();
        }
        run->culprit = secondNaming(*run, label);
        throwDuplicate(*run, label);
      }

      TARN_CASE(checkEnd) {
        const std::int32_t label = frame.size(0) == ValueSize::small
                                       ? run->labels.find(frame.small(0))
                                   : frame.isBig(0) ? run->labels.find(frame.big(0))
                                                    : run->labels.find(frame.wide(0));
        nameLabel(*run, checking, label);
        if (label == LabelIndex::none) [[unlikely]]
          throwNoLabel(frame.isBig(0) ? frame.big(0) : wideToInt(frame.wide(0)));
        goto nextCheck;
      }

      TARN_CASE(checkAll) {
        // No COME FROM names a label yet.
        for (const std::uint32_t end : run->labelEnds)
          run->code[end].right.jump = run->code + end + 1;
        everyComeFrom.resize(run->comeFroms.size());
        for (std::uint32_t i = 0; i < everyComeFrom.size(); ++i) everyComeFrom[i] = i;
        TARN_START_CHECKS(everyComeFrom, code + instruction->left.constant);
      }

      TARN_CASE(halt) {
        return nullptr;
      }

      TARN_CASE(result) {
        if (frame.isBig(0)) [[unlikely]] {
          result->setBig(std::move(frame.big(0)));
        } else {
          result->setWide(frame.wide(0));
        }
        return nullptr;
      }
#if !defined(__GNUC__)
    }
#endif

  missingValue:
    if (resume != nullptr) {
      // A label expression reading a variable without a value names no label; values are
      // never taken away, so it has named none since the start.
      nameLabel(*run, checking, LabelIndex::none);
      goto nextCheck;
    }
    if (run == nullptr) return missing;
    throw UninitialisedVariableException(missing->name());

  nextCheck:
    if (pendingCheck != checksEnd) {
      checking = *pendingCheck++;
      instruction = code + checkStarts[checking];
      TARN_DISPATCH();
    }
    {
      const Instruction* const next = resume;
      resume = nullptr;
      TARN_GO_ON(next);
    }
  } catch (...) {
    if (run != nullptr) {
      if (resume != nullptr) {
        run->culprit = run->comeFroms[checking];
        run->failingAt = static_cast<std::size_t>(resume - 1 - code);
      } else {
        run->failingAt = static_cast<std::size_t>(instruction - code);
      }
    }
    throw;
  }
#undef TARN_START_CHECKS
#undef TARN_GO_ON
#undef TARN_DISPATCH
#undef TARN_CASE
}

}  // namespace

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

template <bool observed>
void runMachine(MachineRun& run, std::size_t start) {
  const std::unique_ptr<Temp[]> temps =
      std::make_unique_for_overwrite<Temp[]>(std::max<std::uint32_t>(run.temporaries, 1));
  std::vector<Int> bigs;
  interpret<observed>(run.code, start, Frame(temps.get(), bigs), &run, nullptr);
}

template void runMachine<false>(MachineRun& run, std::size_t start);
template void runMachine<true>(MachineRun& run, std::size_t start);

const Variable* evaluateAlone(const Instruction* code, std::uint32_t temporaries, Value& result) {
  // The temporaries of the usual shallow expressions live on the machine stack.
  constexpr std::uint32_t inlineCount = 8;
  Temp inlineTemps[inlineCount];
  std::unique_ptr<Temp[]> heapTemps;
  if (temporaries > inlineCount) heapTemps = std::make_unique_for_overwrite<Temp[]>(temporaries);
  std::vector<Int> bigs;
  return interpret<false>(code, 0, Frame(heapTemps ? heapTemps.get() : inlineTemps, bigs), nullptr,
                          &result);
}

}  // namespace tarn
