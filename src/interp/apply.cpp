/*
 * Computes one binary operation on two Ints: + - * return from the switch, while // and MOD leave
 * it to share one floor division.
 */
#include "interp/apply.h"

namespace tarn {

Int apply(BinaryOperation operation, const Int& left, const Int& right) {
  switch (operation) {
    case BinaryOperation::add:
      return left.add(right);
    case BinaryOperation::subtract:
      return left.subtract(right);
    case BinaryOperation::multiply:
      return left.multiply(right);
    case BinaryOperation::floorDivide:
    case BinaryOperation::modulo:
      break;
  }
  Int remainder;
  // -7 by 2 gives quotient -4 and remainder 1.
  Int quotient = Int::divMod(left, right, remainder, Rounding::floor);  // throws on zero
  return operation == BinaryOperation::floorDivide ? quotient : remainder;
}

}  // namespace tarn
