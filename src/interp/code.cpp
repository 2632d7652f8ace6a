#include "interp/code.h"

#include <algorithm>
#include <array>
#include <memory>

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
constexpr std::size_t binaryIndex(Operation operation, Mode left, Mode right) noexcept {
  return (static_cast<std::size_t>(operation) * modeCount + static_cast<std::size_t>(left)) *
             modeCount +
         static_cast<std::size_t>(right);
}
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

bool isPlainBinary(Opcode op) noexcept {
  return op < Opcode::sgnT;
}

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
  pending.clear();
  std::vector<Instruction>& built = code;
  std::uint32_t freeTemp = 0;
  auto takeTemp = [&freeTemp, &temporaries]() {
    const std::uint32_t temp = freeTemp++;
    temporaries = std::max(temporaries, freeTemp);
    return temp;
  };
  auto isLeaf = [](const Expression& node) {
    return node.node() == Expression::Node::variable || node.node() == Expression::Node::number;
  };
  visits.push_back({&root, false, false});
  while (!visits.empty()) {
    const Visit visit = visits.back();
    visits.pop_back();
    const Expression& node = *visit.node;
    switch (node.node()) {
      case Expression::Node::variable: {
        const auto* variable = static_cast<const Variable*>(&node);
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
          visits.push_back({&first, false, !isLeaf(second)});
          break;
        }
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
  if (rootOperand.mode != Mode::T) {
    const std::uint32_t temp = takeTemp();
    built.push_back({rootOperand.mode == Mode::V ? Opcode::loadV : Opcode::loadC,
                     temp,
                     rootOperand.operand,
                     {}});
  }
  // A very deep expression's scratch is not kept for the rest of the thread's life.
  constexpr std::size_t keptCapacity = 4096;
  if (visits.capacity() > keptCapacity) std::vector<Visit>().swap(visits);
  if (pending.capacity() > keptCapacity) std::vector<Pending>().swap(pending);
}

Code::Code(const Expression& root) {
  compileExpression(root, instructions_, temporaries_);
  instructions_.push_back({Opcode::result, 0, {}, {}});
  instructions_.shrink_to_fit();
}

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

bool Code::readsOnlySign(const Variable& variable) const {
  for (const Instruction& instruction : instructions_) {
    switch (instruction.op) {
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

std::vector<const Variable*> Code::variables() const {
  std::vector<const Variable*> result;
  auto note = [&result](const Variable* variable) {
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
