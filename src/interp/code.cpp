#include "interp/code.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <new>

#include "interp/arithmetic_expression.h"
#include "interp/exceptions.h"
#include "interp/number_expression.h"
#include "interp/sgn_expression.h"
#include "interp/variable.h"

namespace tarn {

namespace {

Code::Op opOf(BinaryOperation operation) noexcept {
  switch (operation) {
    case BinaryOperation::add:
      return Code::Op::add;
    case BinaryOperation::subtract:
      return Code::Op::subtract;
    case BinaryOperation::multiply:
      return Code::Op::multiply;
    case BinaryOperation::floorDivide:
      return Code::Op::floorDivide;
    case BinaryOperation::modulo:
      break;
  }
  return Code::Op::modulo;
}

// Every value from -2^32 to 2^32 - 1 is held inline in two digits; those are the small values
// computed here in 64-bit arithmetic, which cannot overflow for + and - and is checked for *.
bool smallValue(const Int& value, std::int64_t& out) noexcept {
  if (value.size() != 2) return false;
  const Digit* digits = value.digits();
  out = static_cast<std::int64_t>(digits[0]);
  if (digits[1] != 0) out -= std::int64_t{1} << 32;
  return true;
}

Int fromSmall(std::int64_t value) {
  if (value >= std::numeric_limits<std::int32_t>::min() &&
      value <= std::numeric_limits<std::int32_t>::max()) {
    return Int(static_cast<std::int32_t>(value));
  }
  if (value >= 0 && value <= std::numeric_limits<std::uint32_t>::max()) {
    return Int(static_cast<std::uint32_t>(value));
  }
  return Int::fromLong(value);
}

const Int& sign(const Int& x) noexcept {
  switch (x.signum()) {
    case -1:
      return Int::minusOne;
    case 0:
      return Int::zero;
    default:
      return Int::one;
  }
}

// The evaluation stack: values are constructed in place as they are pushed, in a buffer inside
// the object for the usual shallow expressions and on the heap for deep ones.
class ValueStack {
 public:
  explicit ValueStack(std::uint32_t capacity)
      : base_(capacity <= inlineCapacity ? reinterpret_cast<Int*>(inline_)
                                         : std::allocator<Int>().allocate(capacity)),
        capacity_(capacity) {}
  ValueStack(const ValueStack&) = delete;
  ValueStack& operator=(const ValueStack&) = delete;
  ~ValueStack() {
    while (size_ != 0) pop();
    if (capacity_ > inlineCapacity) std::allocator<Int>().deallocate(base_, capacity_);
  }

  void push(const Int& value) noexcept { new (base_ + size_++) Int(value); }
  void pop() noexcept { base_[--size_].~Int(); }
  Int& fromTop(std::uint32_t depth) noexcept { return base_[size_ - 1 - depth]; }
  // Replaces the two top values by `value`.
  void replaceTwo(Int value) noexcept {
    base_[size_ - 2] = std::move(value);
    pop();
  }
  // The same for a small result, built in place: a temporary would be written as two 32-bit
  // halves and then moved as one 64-bit word, a store-forwarding stall that cost a third of
  // the time of an evaluation in a counting loop.
  void replaceTwoSmall(std::int64_t value) {
    pop();
    Int* slot = base_ + size_ - 1;
    slot->~Int();
    new (slot) Int(fromSmall(value));
  }

 private:
  static constexpr std::uint32_t inlineCapacity = 16;

  alignas(Int) unsigned char inline_[inlineCapacity * sizeof(Int)];
  Int* base_;
  std::uint32_t capacity_;
  std::uint32_t size_ = 0;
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

Int floorDivision(const Int& x, const Int& y, bool wantRemainder) {
  DivisionMemo& memo = lastDivision;
  if (x.size() > 2) {
    if (memo.filled && memo.otherIsRemainder == wantRemainder &&
        x.digits() == memo.dividend.digits() && y == memo.divisor) {
      Int result = std::move(memo.other);
      memo = DivisionMemo();
      return result;
    }
  }
  Int remainder;
  Int quotient = Int::divMod(x, y, remainder, Rounding::floor);  // throws "Divide by zero"
  // Only a dividend someone else also holds (a variable) can come back; a dying temporary is
  // not worth keeping alive.
  if (x.sharesStorage()) {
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

// Applies a binary operation to the two top values.
void binary(ValueStack& stack, Code::Op op) {
  bool leftOnTop = !leftFirst(op);
  Int& x = stack.fromTop(leftOnTop ? 0 : 1);
  Int& y = stack.fromTop(leftOnTop ? 1 : 0);
  std::int64_t a, b, r;
  if (smallValue(x, a) && smallValue(y, b)) [[likely]] {
    switch (op) {
      case Code::Op::add:
        return stack.replaceTwoSmall(a + b);
      case Code::Op::subtract:
        return stack.replaceTwoSmall(a - b);
      case Code::Op::multiply:
        if (__builtin_mul_overflow(a, b, &r)) break;
        return stack.replaceTwoSmall(r);
      default:
        if (b == 0) break;  // Int::divMod raises the failure
        // Floor division: C++ truncates toward zero, so a quotient with a remainder whose sign
        // differs from the divisor's is one too large.
        std::int64_t quotient = a / b;
        std::int64_t remainder = a % b;
        if (remainder != 0 && ((remainder < 0) != (b < 0))) {
          quotient -= 1;
          remainder += b;
        }
        return stack.replaceTwoSmall(op == Code::Op::modulo ? remainder : quotient);
    }
  }
  // A value that only the stack holds (a result of an earlier operation) is consumed, so that
  // its digits can take the result: t * 256 + 48 then costs one pass over t, not three. Sums
  // are commutative, so either operand may be the one given up.
  switch (op) {
    case Code::Op::add:
      if (!x.sharesStorage() && x.size() >= y.size())
        return stack.replaceTwo(Int::addConsuming(std::move(x), y));
      if (!y.sharesStorage() && y.size() > x.size())
        return stack.replaceTwo(Int::addConsuming(std::move(y), x));
      return stack.replaceTwo(x.add(y));
    case Code::Op::subtract:
      if (!x.sharesStorage()) return stack.replaceTwo(Int::subtractConsuming(std::move(x), y));
      return stack.replaceTwo(x.subtract(y));
    case Code::Op::multiply:
      return stack.replaceTwo(x.multiply(y));
    default:
      return stack.replaceTwo(floorDivision(x, y, op == Code::Op::modulo));
  }
}

}  // namespace

Code::Code(const Expression& root) {
  // Postfix order by an explicit walk: a node is visited twice, first to schedule its operands
  // (the one evaluated first ends on top), then, `expanded`, to emit its own operation.
  struct Visit {
    const Expression* node;
    bool expanded;
  };
  // The walk's stack and the instructions are built in per-thread scratch vectors that keep
  // their capacity, and the instructions copied out in one allocation: growing fresh vectors
  // step by step was a fifth of the time of parsing and checking a large program.
  thread_local std::vector<Visit> pending;
  thread_local std::vector<Instruction> built;
  pending.clear();
  built.clear();
  pending.push_back({&root, false});
  std::uint32_t depth = 0;
  while (!pending.empty()) {
    Visit visit = pending.back();
    pending.pop_back();
    Instruction instruction;
    switch (visit.node->node()) {
      case Expression::Node::variable:
        instruction.op = Op::pushVariable;
        instruction.variable = static_cast<const Variable*>(visit.node);
        maxDepth_ = std::max(maxDepth_, ++depth);
        break;
      case Expression::Node::number:
        instruction.op = Op::pushConstant;
        instruction.constant = &static_cast<const NumberExpression*>(visit.node)->value();
        maxDepth_ = std::max(maxDepth_, ++depth);
        break;
      case Expression::Node::arithmetic: {
        const auto& arithmetic = static_cast<const ArithmeticExpression&>(*visit.node);
        Op op = opOf(arithmetic.operation());
        if (!visit.expanded) {
          pending.push_back({visit.node, true});
          const Expression& first = leftFirst(op) ? arithmetic.left() : arithmetic.right();
          const Expression& second = leftFirst(op) ? arithmetic.right() : arithmetic.left();
          pending.push_back({&second, false});
          pending.push_back({&first, false});
          continue;
        }
        instruction.op = op;
        --depth;
        break;
      }
      case Expression::Node::sgn:
        if (!visit.expanded) {
          pending.push_back({visit.node, true});
          pending.push_back({&static_cast<const SgnExpression*>(visit.node)->operand(), false});
          continue;
        }
        instruction.op = Op::sgn;
        break;
    }
    built.push_back(instruction);
  }
  instructions_.assign(built.begin(), built.end());
  // A very deep expression's scratch is not kept for the rest of the thread's life.
  constexpr std::size_t keptCapacity = 4096;
  if (built.capacity() > keptCapacity) std::vector<Instruction>().swap(built);
  if (pending.capacity() > keptCapacity) std::vector<Visit>().swap(pending);
  machine_ = MachineCode(instructions_);
}

const Variable* Code::evaluate(Int& result) const {
  std::int64_t small;
  if (machine_.evaluate(small)) [[likely]] {
    result = fromSmall(small);
    return nullptr;
  }
  // A lone constant or variable (COME FROM 10, TELL x) needs no stack.
  if (instructions_.size() == 1) [[likely]] {
    const Instruction& only = instructions_.front();
    if (only.op == Op::pushConstant) {
      result = *only.constant;
      return nullptr;
    }
    if (!only.variable->hasValue()) return only.variable;
    result = only.variable->value();
    return nullptr;
  }
  ValueStack stack(maxDepth_);
  for (const Instruction& instruction : instructions_) {
    switch (instruction.op) {
      case Op::pushConstant:
        stack.push(*instruction.constant);
        break;
      case Op::pushVariable:
        if (!instruction.variable->hasValue()) [[unlikely]]
          return instruction.variable;
        stack.push(instruction.variable->value());
        break;
      // For + - * the right operand was pushed first, so the left one is on top; for // and
      // MOD the left operand was pushed first.
      case Op::add:
      case Op::subtract:
      case Op::multiply:
      case Op::floorDivide:
      case Op::modulo:
        binary(stack, instruction.op);
        break;
      case Op::sgn:
        stack.fromTop(0) = sign(stack.fromTop(0));
        break;
    }
  }
  result = std::move(stack.fromTop(0));
  return nullptr;
}

Int Code::evaluateOrThrow() const {
  Int result;
  if (const Variable* missing = evaluate(result)) {
    throw UninitialisedVariableException(missing->name());
  }
  return result;
}

std::vector<const Variable*> Code::variables() const {
  std::vector<const Variable*> result;
  for (const Instruction& instruction : instructions_) {
    if (instruction.op == Op::pushVariable &&
        std::find(result.begin(), result.end(), instruction.variable) == result.end()) {
      result.push_back(instruction.variable);
    }
  }
  return result;
}

}  // namespace tarn
