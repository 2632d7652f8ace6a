#pragma once

// The instructions of an image (see image.h), declared in instructions.def.
//
// An instruction applies one operation to operands that are registers or constants and gives
// the result to its tail (see instructions.def); the operand modes and the tail are part of the
// opcode, so the machine never asks what shape an expression has. The controls:
//   ask           reads an input line into the variable register `target`, then starts the
//                 checks of the label expressions that read it
//   tell          writes register `left.reg` as TELL does
//   tellConstant  writes the constant `left.constant`
//   statementEnd  ends statement `left.reg` (its position in the program): the observer's
//                 step, then the COME FROM lookup for its label (number `target`, or noLabel)
//   repeatedLabelEnd  statementEnd for a label that an earlier statement has too (a program
//                 the front end rejects, but one that can be built in memory): the lookup
//                 without the label's kept jump, which leads after the other statement
//   checkAll      checks every COME FROM, then goes on at instruction `left.reg`
//   select        picks the label of select table `target` by the signs of its registers
//   failDivide    fails with "Divide by zero": an operation on constants that divides by zero,
//                 at the point where the language evaluates it
//   halt          ends the run, or a lone expression's evaluation

#include <cstdint>
#include <string_view>

#include "interp/binary_operation.h"

namespace tarn {

enum class Opcode : std::uint16_t {
#define TARN_OPERATION(name, operation, left, right, tail) name,
#define TARN_CONTROL(name) name,
#include "interp/instructions.def"
};

inline constexpr std::size_t opcodeCount = 0
#define TARN_OPERATION(name, operation, left, right, tail) +1
#define TARN_CONTROL(name) +1
#include "interp/instructions.def"
    ;

// What an operation computes: the five binary operations, then the two of one operand.
enum class Operation : std::uint8_t { add, subtract, multiply, floorDivide, modulo, sgn, move };

// Where an operand is: a register, a constant in the instruction, or no operand.
enum class Mode : std::uint8_t { R, C, N };

// What happens to an operation's result (see instructions.def).
enum class Tail : std::uint8_t { plain, sign, store, signStore, check, signSelect };

constexpr Operation operationOf(BinaryOperation operation) noexcept {
  return static_cast<Operation>(operation);
}
constexpr BinaryOperation binaryOf(Operation operation) noexcept {
  return static_cast<BinaryOperation>(operation);
}
constexpr bool isBinary(Operation operation) noexcept {
  return operation < Operation::sgn;
}

// The declared facts of an opcode.
struct OpcodeFacts {
  std::string_view name;
  bool isOperation;  // false for the controls
  Operation operation;
  Mode left;
  Mode right;
  Tail tail;
};

inline constexpr OpcodeFacts opcodeFacts[] = {
#define TARN_OPERATION(name, operation, left, right, tail) \
  {#name, true, Operation::operation, Mode::left, Mode::right, Tail::tail},
#define TARN_CONTROL(name) {#name, false, Operation::move, Mode::N, Mode::N, Tail::plain},
#include "interp/instructions.def"
};

constexpr const OpcodeFacts& factsOf(Opcode op) noexcept {
  return opcodeFacts[static_cast<std::size_t>(op)];
}

// The opcode of an operation with those modes and tail; false when none is declared.
constexpr bool findOpcode(Operation operation, Mode left, Mode right, Tail tail,
                          Opcode& found) noexcept {
  for (std::size_t i = 0; i < opcodeCount; ++i) {
    const OpcodeFacts& facts = opcodeFacts[i];
    if (facts.isOperation && facts.operation == operation && facts.left == left &&
        facts.right == right && facts.tail == tail) {
      found = static_cast<Opcode>(i);
      return true;
    }
  }
  return false;
}

union Operand {
  std::uint32_t reg;
  std::int64_t constant;
};

inline constexpr std::uint32_t noLabel = UINT32_MAX;

struct Instruction {
  Opcode op;
  // The register written, the select table, or the label of a statementEnd (see above).
  std::uint32_t target;
  Operand left;
  Operand right;
};

}  // namespace tarn
