#pragma once

// One instruction of an expression compiled to postfix form (see Code).

#include <cstdint>

#include "bigint/int.h"

namespace tarn {

class Variable;

enum class PostfixOp : std::uint8_t {
  pushConstant,
  pushVariable,
  add,
  subtract,
  multiply,
  floorDivide,
  modulo,
  sgn,
};

struct PostfixInstruction {
  PostfixOp op;
  union {
    const Int* constant;         // pushConstant
    const Variable* variable;    // pushVariable
    const void* none = nullptr;  // the operations
  };
};

// Whether the left operand is evaluated first (// and MOD) rather than the right one (+ - *).
constexpr bool leftFirst(PostfixOp op) noexcept {
  return op == PostfixOp::floorDivide || op == PostfixOp::modulo;
}

}  // namespace tarn
