#pragma once

#include <cstdint>
#include <string_view>

namespace tarn {

// The five binary operations of expressions. + - * evaluate the right operand first, // and MOD
// the left one first; // and MOD round the quotient toward minus infinity.
enum class BinaryOperation : std::uint8_t { add, subtract, multiply, floorDivide, modulo };

// Whether the left operand is evaluated first (// and MOD) rather than the right one (+ - *).
constexpr bool leftFirst(BinaryOperation operation) noexcept {
  return operation == BinaryOperation::floorDivide || operation == BinaryOperation::modulo;
}

// "+", "-", "*", "//", "MOD".
constexpr std::string_view symbolOf(BinaryOperation operation) noexcept {
  switch (operation) {
    case BinaryOperation::add:
      return "+";
    case BinaryOperation::subtract:
      return "-";
    case BinaryOperation::multiply:
      return "*";
    case BinaryOperation::floorDivide:
      return "//";
    case BinaryOperation::modulo:
      return "MOD";
  }
  return "";
}

}  // namespace tarn
