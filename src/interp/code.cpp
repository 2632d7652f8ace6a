/*
 * Turns an expression tree into a flat list of instructions over numbered temporaries, and answers
 * questions about such a list. compileExpression() walks the tree in evaluation order, appends to
 * the caller's vector and raises the caller's count of temporaries. Code owns one such list,
 * closes it with a result instruction and runs it through evaluateAlone(). foldSignSelect()
 * rewrites the tail of a list that is already compiled, so it has to run after
 * compileExpression(). The twin functions map an opcode to a variant of itself, with cases
 * generated from the same opcode list as the lookup table.
 */
#include "interp/code.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "bigint/machine_int.h"
#include "interp/arithmetic_expression.h"
#include "interp/exceptions.h"
#include "interp/machine.h"
#include "interp/number_expression.h"
#include "interp/sgn_expression.h"
#include "interp/variable.h"

namespace tarn {

namespace {

using Mode = OperandMode;
using Operation = BinaryOperation;

// The opcode of each binary operation and pair of operand modes, taken from the rule that
// generates the opcodes.
constexpr std::size_t modeCount = 3;
// The operation is the leading base-3 digit, then the left mode, then the right one: operation 2
// with modes 1 and 2 gives (2 * 3 + 1) * 3 + 2 = 23. Five operations fill 0 to 44, which relies on
// each mode's value staying below modeCount.
constexpr std::size_t binaryIndex(Operation operation, Mode left, Mode right) noexcept {
  return (static_cast<std::size_t>(operation) * modeCount + static_cast<std::size_t>(left)) *
             modeCount +
         static_cast<std::size_t>(right);
}
// Entries are placed by operation and modes, not by their order in the list, so reordering the
// list does not disturb the lookup. A combination that the list left out would hold the opcode
// whose value is 0.
constexpr auto binaryOpcodes = [] {
  std::array<Opcode, 5 * modeCount * modeCount> table{};
#define TARN_BINARY_ENTRY(name, operation, left, right) \
  table[binaryIndex(Operation::operation, Mode::left, Mode::right)] = Opcode::name;
#define TARN_UNARY_ENTRY(name, kind, mode)
  TARN_CODE_OPCODES(TARN_BINARY_ENTRY, TARN_UNARY_ENTRY)
#undef TARN_BINARY_ENTRY
#undef TARN_UNARY_ENTRY
  return table;
}();

}  // namespace

// This compares enum positions, so it holds only while the plain binary opcodes, and no others,
// are declared before sgnT.
bool isPlainBinary(Opcode op) noexcept {
  return op < Opcode::sgnT;
}

// An opcode that is not plain binary comes back unchanged, here and in the other twin functions,
// so a caller detects a missing twin by comparing the result with the argument.
Opcode signTwin(Opcode op) noexcept {
  switch (op) {
#define TARN_TWIN(name, operation, left, right) \
  case Opcode::name:                            \
    return Opcode::name##Sgn;
    TARN_CODE_OPCODES(TARN_TWIN, TARN_CODE_NO_UNARY)
#undef TARN_TWIN
    default:
      return op;
  }
}

// Both the plain and the Sgn forms have an assigning twin. When both changes are wanted,
// signTwin() has to come first, since it leaves an Assign opcode as it is.
Opcode assigningTwin(Opcode op) noexcept {
  switch (op) {
#define TARN_TWIN(name, operation, left, right) \
  case Opcode::name:                            \
    return Opcode::name##Assign;                \
  case Opcode::name##Sgn:                       \
    return Opcode::name##SgnAssign;
    TARN_CODE_OPCODES(TARN_TWIN, TARN_CODE_NO_UNARY)
#undef TARN_TWIN
    default:
      return op;
  }
}

// Only plain forms have a checking twin; a Sgn form passes through unchanged.
Opcode checkingTwin(Opcode op) noexcept {
  switch (op) {
#define TARN_TWIN(name, operation, left, right) \
  case Opcode::name:                            \
    return Opcode::name##Check;
    TARN_CODE_OPCODES(TARN_TWIN, TARN_CODE_NO_UNARY)
#undef TARN_TWIN
    default:
      return op;
  }
}

namespace {

// The operation and operand modes of every binary opcode, and its selecting twin.
struct BinaryShape {
  Operation operation;
  Mode left;
  Mode right;
};

// The reverse lookup of binaryOpcodes. Sgn twins have no shape here, so a shape means that the
// instruction yields the full value of the operation and not its sign.
std::optional<BinaryShape> plainShape(Opcode op) noexcept {
  switch (op) {
#define TARN_SHAPE(name, operation, left, right) \
  case Opcode::name:                             \
    return BinaryShape{Operation::operation, Mode::left, Mode::right};
    TARN_CODE_OPCODES(TARN_SHAPE, TARN_CODE_NO_UNARY)
#undef TARN_SHAPE
    default:
      return std::nullopt;
  }
}

bool isSignTwin(Opcode op) noexcept {
  switch (op) {
// The generated case labels have no bodies and fall through together to the single return true.
#define TARN_SIGN_CASE(name, operation, left, right) case Opcode::name##Sgn:
    TARN_CODE_OPCODES(TARN_SIGN_CASE, TARN_CODE_NO_UNARY)
#undef TARN_SIGN_CASE
    return true;
    default:
      return false;
  }
}

// The selecting twin of an instruction whose value is a sign, or `op` itself when it has none.
Opcode selectingTwin(Opcode op) noexcept {
  switch (op) {
#define TARN_TWIN(name, operation, left, right) \
  case Opcode::name:                            \
    return Opcode::name##Select;                \
  case Opcode::name##Sgn:                       \
    return Opcode::name##SgnSelect;
    TARN_CODE_OPCODES(TARN_TWIN, TARN_CODE_NO_UNARY)
#undef TARN_TWIN
    case Opcode::sgnT:
      return Opcode::sgnTSelect;
    case Opcode::sgnV:
      return Opcode::sgnVSelect;
    // sgnC ends up here too, so foldSignSelect() treats it as a sign that cannot select.
    default:
      return op;
  }
}

bool isSignConstant(std::int64_t value) noexcept {
  return value >= -1 && value <= 1;
}

// c op s or s op c on Int, or nothing for a zero divisor (whose failure the run must raise).
std::optional<Int> applyConstant(Operation operation, const Int& left, const Int& right) {
  switch (operation) {
    case Operation::add:
      return left.add(right);
    case Operation::subtract:
      return left.subtract(right);
    case Operation::multiply:
      return left.multiply(right);
    case Operation::floorDivide:
    case Operation::modulo:
      break;
  }
  if (right.signum() == 0) return std::nullopt;
  Int remainder;
  Int quotient = Int::divMod(left, right, remainder, Rounding::floor);
  return operation == Operation::floorDivide ? quotient : remainder;
}

}  // namespace

// Looks at most one multiplication deep: SGN, a number from -1 to 1, or a product of two of these,
// since a product of signs is again a sign while a sum may reach 2. False means only that no sign
// was recognised: a product of three SGNs gives false although its value is a sign.
bool isSignValued(const Expression& root) noexcept {
  auto isSignLeaf = [](const Expression& node) {
    if (node.node() == Expression::Node::sgn) return true;
    if (node.node() != Expression::Node::number) return false;
    const Int& value = static_cast<const NumberExpression&>(node).value();
    // fitsLong() is tested first so that toLong() is not asked for a value outside its range.
    return value.fitsLong() && isSignConstant(value.toLong());
  };
  if (isSignLeaf(root)) return true;
  if (root.node() != Expression::Node::arithmetic) return false;
  const auto& arithmetic = static_cast<const ArithmeticExpression&>(root);
  return arithmetic.operation() == Operation::multiply && isSignLeaf(arithmetic.left()) &&
         isSignLeaf(arithmetic.right());
}

// Handles the instructions from `from` to the end as one expression and changes them only when the
// value is a sign, or a constant combined with a sign. Such a value has at most three outcomes, so
// labelOf() can be asked for each label now. When no form fits, the code stays as it was.
void foldSignSelect(std::vector<Instruction>& code, std::size_t from,
                    const std::function<std::int32_t(const Int&)>& labelOf,
                    const std::function<bool(const Variable&)>& signValued) {
  // Without this check the last instruction taken below would belong to an earlier expression, or
  // not exist.
  if (code.size() <= from) return;
  // Which temporaries hold a sign, as the instructions leave them.
  std::vector<bool> signTemp;
  auto holdsSign = [&signTemp](std::uint32_t temp) {
    return temp < signTemp.size() && signTemp[temp];
  };
  auto operandIsSign = [&](Mode mode, const Operand& operand) {
    switch (mode) {
      case Mode::T:
        return holdsSign(operand.temp);
      case Mode::V:
        return signValued(*operand.variable);
      case Mode::C:
        return isSignConstant(operand.constant);
    }
    return false;
  };
  // Loads are not counted, so a temporary loaded from a sign-valued variable is not recorded as a
  // sign. For a plain operation, only a product of two signs qualifies.
  auto givesSign = [&](const Instruction& instruction) {
    if (isSignTwin(instruction.op) || instruction.op == Opcode::sgnT ||
        instruction.op == Opcode::sgnV || instruction.op == Opcode::sgnC)
      return true;
    const std::optional<BinaryShape> shape = plainShape(instruction.op);
    return shape && shape->operation == Operation::multiply &&
           operandIsSign(shape->left, instruction.left) &&
           operandIsSign(shape->right, instruction.right);
  };
  // Up to the last instruction, which the cases below look at against what came before it.
  for (std::size_t i = from; i + 1 < code.size(); ++i) {
    // Worked out before signTemp changes, because an instruction may read the temporary it writes,
    // as in t0 = t0 * t1. The entry is then overwritten even when false, since temporaries are
    // reused.
    const bool sign = givesSign(code[i]);
    if (signTemp.size() <= code[i].result) signTemp.resize(code[i].result + 1);
    signTemp[code[i].result] = sign;
  }
  // The table of labels, with the value for each sign computed by `valueOf`.
  auto table = [&labelOf](const auto& valueOf) {
    Instruction entry{Opcode::signTable, 0, {}, {}};
    std::int32_t labels[3];
    for (int sign = -1; sign <= 1; ++sign) {
      const std::optional<Int> value = valueOf(Int(sign));
      // With 5 // s the signs -1 and 1 give labelOf(-5) and labelOf(5), while s = 0 has no value
      // and gets -1.
      labels[sign + 1] = value ? labelOf(*value) : -1;
    }
    // The three labels are spread over both operands in the order -1, 0, 1; the fourth slot is
    // filled with -1.
    entry.left.labels[0] = labels[0];
    entry.left.labels[1] = labels[1];
    entry.right.labels[0] = labels[2];
    entry.right.labels[1] = -1;
    return entry;
  };
  Instruction& last = code.back();
  // The whole expression is a sign.
  if (givesSign(last) && selectingTwin(last.op) != last.op) {
    last.op = selectingTwin(last.op);
    // The value is the sign itself, so the table holds labelOf(-1), labelOf(0) and labelOf(1), and
    // no arithmetic has to follow it.
    code.push_back(table([](const Int& sign) { return std::optional<Int>(sign); }));
    return;
  }
  // c op s or s op c.
  const std::optional<BinaryShape> shape = plainShape(last.op);
  // Equal flags mean that both operands are constants or neither is; exactly one has to be. A load
  // or a Sgn twin has no shape and also stops here.
  if (!shape || (shape->left == Mode::C) == (shape->right == Mode::C)) return;
  const bool constantLeft = shape->left == Mode::C;
  const Mode signMode = constantLeft ? shape->right : shape->left;
  const Operand signOperand = constantLeft ? last.right : last.left;
  const Int constant(constantLeft ? last.left.constant : last.right.constant);
  // The side of the constant matters: 10 - s gives 11, 10, 9 for the signs -1, 0, 1, while s - 10
  // gives -11, -10, -9.
  auto valueOf = [&](const Int& sign) {
    return constantLeft ? applyConstant(shape->operation, constant, sign)
                        : applyConstant(shape->operation, sign, constant);
  };
  // This has to be a copy: `last` refers into the vector, where its slot is overwritten below and
  // push_back may move the storage.
  const Instruction final = last;
  if (signMode == Mode::V && signValued(*signOperand.variable)) {
    // A variable needs no producing instruction, so selectV is put in front of the table and one
    // instruction becomes three.
    code.back() = {Opcode::selectV, 0, {.variable = signOperand.variable}, {}};
    code.push_back(table(valueOf));
    code.push_back(final);
    return;
  }
  // A sign in a temporary needs the instruction that made it, inside this expression, so there
  // must be at least two.
  if (signMode != Mode::T || code.size() - from < 2) return;
  Instruction& producer = code[code.size() - 2];
  // The producer has to stand directly before the arithmetic, because the table takes the place
  // right after it.
  if (producer.result != signOperand.temp || !holdsSign(producer.result) ||
      selectingTwin(producer.op) == producer.op)
    return;
  // For 10 + SGN x, the sgnV and the addition become sgnVSelect, a table with the labels of 9, 10
  // and 11, and the unchanged addition. The producer is edited before the push, which may
  // invalidate the reference.
  producer.op = selectingTwin(producer.op);
  code.back() = table(valueOf);
  code.push_back(final);
}

// Appends without clearing and never lowers `temporaries`, so one vector and one count can serve
// several expressions in turn. Instructions point at the tree's variables and big constants, so
// the tree must outlive the code.
void compileExpression(const Expression& root, std::vector<Instruction>& code,
                       std::uint32_t& temporaries) {
  // The tree is walked in evaluation order with an explicit stack: a node is visited first to
  // schedule its operands (the one evaluated first on top), then, `expanded`, to emit its own
  // instruction. Leaves become pending operands that the instruction using them reads itself;
  // `load` marks a variable that must be read before its sibling's work (see the header).
  struct Visit {
    const Expression* node;
    bool expanded;
    bool load;
  };
  struct Pending {
    Mode mode;
    Operand operand;
  };
  // Scratch kept per thread with its capacity: growing fresh vectors for each expression was a
  // fifth of the time of parsing a large program.
  thread_local std::vector<Visit> visits;
  thread_local std::vector<Pending> pending;
  visits.clear();
  // Needed on each call, since even a normal run leaves the root's operand on this stack.
  pending.clear();
  std::vector<Instruction>& built = code;
  // A subtree begun with freeTemp at n leaves its value in temporary n, or pending as a leaf that
  // takes none. The root begins at 0, so its value ends in temporary 0.
  std::uint32_t freeTemp = 0;
  auto takeTemp = [&freeTemp, &temporaries]() {
    const std::uint32_t temp = freeTemp++;
    // The count keeps the highest point reached, even after temporaries are given back.
    temporaries = std::max(temporaries, freeTemp);
    return temp;
  };
  auto isLeaf = [](const Expression& node) {
    return node.node() == Expression::Node::variable || node.node() == Expression::Node::number;
  };
  visits.push_back({&root, false, false});
  while (!visits.empty()) {
    // A copy, because the entry is popped at once and the pushes below may reuse or move its
    // storage.
    const Visit visit = visits.back();
    visits.pop_back();
    const Expression& node = *visit.node;
    switch (node.node()) {
      case Expression::Node::variable: {
        const auto* variable = static_cast<const Variable*>(&node);
        // In a // (b + c), a is loaded into t0 and the sum then goes to t1. Left pending, a would
        // be read only by the division, after c and b.
        if (visit.load) {
          const std::uint32_t temp = takeTemp();
          built.push_back({Opcode::loadV, temp, {.variable = variable}, {}});
          pending.push_back({Mode::T, {.temp = temp}});
        } else {
          pending.push_back({Mode::V, {.variable = variable}});
        }
        break;
      }
      case Expression::Node::number: {
        const Int& value = static_cast<const NumberExpression&>(node).value();
        // A number outside the 64-bit range cannot sit in an operand as a constant, so it takes a
        // temporary of its own.
        if (value.fitsLong()) {
          pending.push_back({Mode::C, {.constant = value.toLong()}});
        } else {
          const std::uint32_t temp = takeTemp();
          built.push_back({Opcode::loadBig, temp, {.bigConstant = &value}, {}});
          pending.push_back({Mode::T, {.temp = temp}});
        }
        break;
      }
      case Expression::Node::sgn: {
        const Expression& operand = static_cast<const SgnExpression&>(node).operand();
        if (!visit.expanded) {
          visits.push_back({&node, true, false});
          // No load is asked for: the sign instruction comes straight after this visit and reads a
          // variable itself, before any sibling's work starts.
          visits.push_back({&operand, false, false});
          break;
        }
        const Pending only = pending.back();
        pending.pop_back();
        if (only.mode == Mode::T && !built.empty() && isPlainBinary(built.back().op) &&
            built.back().result == only.operand.temp) {
          // The operation that has just computed the operand gives its sign instead.
          built.back().op = signTwin(built.back().op);
          pending.push_back(only);
          break;
        }
        // An operand already in a temporary is replaced by its sign in place; only a leaf needs a
        // new one.
        const std::uint32_t temp = only.mode == Mode::T ? only.operand.temp : takeTemp();
        const Opcode op = only.mode == Mode::T   ? Opcode::sgnT
                          : only.mode == Mode::V ? Opcode::sgnV
                                                 : Opcode::sgnC;
        built.push_back({op, temp, only.operand, {}});
        pending.push_back({Mode::T, {.temp = temp}});
        break;
      }
      case Expression::Node::arithmetic: {
        const auto& arithmetic = static_cast<const ArithmeticExpression&>(node);
        const Operation operation = arithmetic.operation();
        const Expression& first = leftFirst(operation) ? arithmetic.left() : arithmetic.right();
        const Expression& second = leftFirst(operation) ? arithmetic.right() : arithmetic.left();
        if (!visit.expanded) {
          visits.push_back({&node, true, false});
          visits.push_back({&second, false, false});
          // Pushed last so that it is visited first. If the sibling is a leaf it emits no
          // arithmetic, and the operation can read both operands itself. A number ignores the
          // flag.
          visits.push_back({&first, false, !isLeaf(second)});
          break;
        }
        // The operand evaluated second was pushed last, so it comes off first; swapping these pops
        // would exchange the operands of - // and MOD.
        const Pending secondOperand = pending.back();
        pending.pop_back();
        const Pending firstOperand = pending.back();
        pending.pop_back();
        const Pending& left = leftFirst(operation) ? firstOperand : secondOperand;
        const Pending& right = leftFirst(operation) ? secondOperand : firstOperand;
        // Temporaries are taken and given back like a stack, so the result goes to the lower
        // of the operands' temporaries, and every temporary above it is free again.
        std::uint32_t temp;
        if (left.mode == Mode::T && right.mode == Mode::T) {
          // In a * b - c * d the right product is computed first into t0 and the left one into t1;
          // the difference goes to t0 and t1 is free again.
          temp = std::min(left.operand.temp, right.operand.temp);
        } else if (left.mode == Mode::T) {
          temp = left.operand.temp;
        } else if (right.mode == Mode::T) {
          temp = right.operand.temp;
        } else {
          temp = takeTemp();
        }
        freeTemp = temp + 1;
        built.push_back({binaryOpcodes[binaryIndex(operation, left.mode, right.mode)], temp,
                         left.operand, right.operand});
        pending.push_back({Mode::T, {.temp = temp}});
        break;
      }
    }
  }
  const Pending rootOperand = pending.back();
  // A root that is a single variable or small number has no instruction to read it, so it gets a
  // load of its own. A big number already has one.
  if (rootOperand.mode != Mode::T) {
    const std::uint32_t temp = takeTemp();
    built.push_back({rootOperand.mode == Mode::V ? Opcode::loadV : Opcode::loadC,
                     temp,
                     rootOperand.operand,
                     {}});
  }
  // A very deep expression's scratch is not kept for the rest of the thread's life.
  constexpr std::size_t keptCapacity = 4096;
  // Swapping with an empty vector gives the memory back, which clear() would not do.
  if (visits.capacity() > keptCapacity) std::vector<Visit>().swap(visits);
  if (pending.capacity() > keptCapacity) std::vector<Pending>().swap(pending);
}

Code::Code(const Expression& root) {
  compileExpression(root, instructions_, temporaries_);
  // evaluateAlone() is given a pointer and no length, so the list itself has to carry its end.
  instructions_.push_back({Opcode::result, 0, {}, {}});
  instructions_.shrink_to_fit();
}

// Returns null on success, otherwise the variable that had no value; `result` is to be used only
// after null.
const Variable* Code::evaluate(Value& result) const {
  return evaluateAlone(instructions_.data(), temporaries_, result);
}

Int Code::evaluateOrThrow() const {
  Value result;
  if (const Variable* missing = evaluate(result)) {
    throw UninitialisedVariableException(missing->name());
  }
  return result.toInt();
}

// SGN x keeps this true, but SGN (x - 1) makes it false because the subtraction needs the full
// value of x. A variable that is not read at all also gives true. Only the forms that
// compileExpression() emits are examined: reads in an Assign, Check or Select twin would fall to
// the default and be missed.
bool Code::readsOnlySign(const Variable& variable) const {
  for (const Instruction& instruction : instructions_) {
    switch (instruction.op) {
// The mode decides at compile time which operands hold a variable, so the pointer is not read from
// an operand that holds a temporary or a constant.
#define TARN_BINARY_READS(name, operation, leftMode, rightMode)  \
  case Opcode::name:                                             \
    if constexpr (Mode::leftMode == Mode::V) {                   \
      if (instruction.left.variable == &variable) return false;  \
    }                                                            \
    if constexpr (Mode::rightMode == Mode::V) {                  \
      if (instruction.right.variable == &variable) return false; \
    }                                                            \
    break;
#define TARN_SIGN_READS(name, operation, leftMode, rightMode) \
  TARN_BINARY_READS(name##Sgn, operation, leftMode, rightMode)
#define TARN_NO_UNARY_READS(name, kind, mode)
      TARN_CODE_OPCODES(TARN_BINARY_READS, TARN_NO_UNARY_READS)
      TARN_CODE_OPCODES(TARN_SIGN_READS, TARN_CODE_NO_UNARY)
#undef TARN_BINARY_READS
#undef TARN_SIGN_READS
#undef TARN_NO_UNARY_READS
      case Opcode::loadV:
        if (instruction.left.variable == &variable) return false;
        break;
      default:  // sgnV reads the sign alone; the others read no variable
        break;
    }
  }
  return true;
}

// Lists each variable once, in the order of first reading: a - b gives b then a, and a // b gives
// a then b.
std::vector<const Variable*> Code::variables() const {
  std::vector<const Variable*> result;
  auto note = [&result](const Variable* variable) {
    // A linear search keeps that order without a second container, at a cost that grows with the
    // number of distinct variables.
    if (std::find(result.begin(), result.end(), variable) == result.end())
      result.push_back(variable);
  };
  for (const Instruction& instruction : instructions_) {
    switch (instruction.op) {
#define TARN_BINARY_VARIABLES(name, operation, leftMode, rightMode)               \
  case Opcode::name:                                                              \
    if constexpr (leftFirst(Operation::operation)) {                              \
      if constexpr (Mode::leftMode == Mode::V) note(instruction.left.variable);   \
      if constexpr (Mode::rightMode == Mode::V) note(instruction.right.variable); \
    } else {                                                                      \
      if constexpr (Mode::rightMode == Mode::V) note(instruction.right.variable); \
      if constexpr (Mode::leftMode == Mode::V) note(instruction.left.variable);   \
    }                                                                             \
    break;
// A unary instruction keeps its one operand in `left`.
#define TARN_UNARY_VARIABLES(name, kind, mode)                            \
  case Opcode::name:                                                      \
    if constexpr (Mode::mode == Mode::V) note(instruction.left.variable); \
    break;
      TARN_CODE_OPCODES(TARN_BINARY_VARIABLES, TARN_UNARY_VARIABLES)
#define TARN_SIGN_VARIABLES(name, operation, leftMode, rightMode) \
  TARN_BINARY_VARIABLES(name##Sgn, operation, leftMode, rightMode)
      TARN_CODE_OPCODES(TARN_SIGN_VARIABLES, TARN_CODE_NO_UNARY)
#undef TARN_SIGN_VARIABLES
#undef TARN_BINARY_VARIABLES
#undef TARN_UNARY_VARIABLES
      default:
        break;
    }
  }
  return result;
}

}  // namespace tarn
