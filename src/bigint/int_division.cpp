// Division of Int with a choice of rounding: the digit-array case behind the inline fast path of
// divMod, and the division and remainder forms with machine-integer operands.
//
// The magnitudes are divided (one digit pass for a one-digit divisor, long division otherwise),
// the signs give the truncated result, and ceiling or floor move the quotient by one when the
// remainder points the wrong way.

#include "bigint/check.h"
#include "bigint/int.h"
#include "bigint/lowlevel.h"

namespace tarn {

__extension__ typedef unsigned __int128 UInt128;

void Int::throwDivideByZero(Int& remainder) {
  remainder = zero;
  throw IntException("Divide by zero");
}

namespace {

// -1, 0 or +1 for a against b, both non-negative and in normal form: a longer array is the larger
// value, and arrays of equal length compare digit by digit from the top.
int compareMagnitudes(const Int& a, const Int& b) noexcept {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return lowlevel::compareDigits(a.digits(), b.digits(), a.size());
}

}  // namespace

Int Int::divModSlow(const Int& x, const Int& y, Int& remainder, Rounding rounding) {
  x.checkOperands(y);
  if (y.isZero()) [[unlikely]]
    throwDivideByZero(remainder);
  const bool xNegative = x.isNegative();
  const bool yNegative = y.isNegative();
  const Int xMagnitude = xNegative ? x.negate() : x;
  const Int yMagnitude = yNegative ? y.negate() : y;

  Int quotient;
  Int rest;
  if (compareMagnitudes(xMagnitude, yMagnitude) < 0) {
    // The truncated quotient is zero and the remainder the dividend itself.
    quotient = zero;
    rest = x;
  } else {
    const Digit* u = xMagnitude.digits();
    const std::uint32_t uLength = xMagnitude.size_ - 1;
    if (xMagnitude.size_ <= 5) {
      // Both magnitudes are below 2^128 (|y| <= |x|): one machine division, 64-bit when the
      // dividend allows.
      const auto wide = [](const Int& v) {
        UInt128 w = 0;
        for (std::uint32_t i = v.size_ - 1; i-- > 0;) w = (w << digitBits) | v.digits()[i];
        return w;
      };
      const UInt128 a = wide(xMagnitude);
      const UInt128 b = wide(yMagnitude);
      if (xMagnitude.size_ <= 3) {
        quotient = fromUlong(static_cast<std::uint64_t>(a) / static_cast<std::uint64_t>(b));
        rest = fromUlong(static_cast<std::uint64_t>(a) % static_cast<std::uint64_t>(b));
      } else {
        const auto build = [](UInt128 v) {
          Int result = withLength(5);
          Digit* d = result.mutableDigits();
          for (int i = 0; i < 4; ++i, v >>= digitBits) d[i] = static_cast<Digit>(v);
          return std::move(result.normalize());
        };
        quotient = build(a / b);
        rest = build(a % b);
      }
    } else if (yMagnitude.size_ == 2) {
      // A one-digit divisor: a single pass from the top, no scratch.
      quotient = withLength(xMagnitude.size_);
      const Digit r =
          lowlevel::divWord(quotient.mutableDigits(), u, yMagnitude.digits()[0], uLength);
      rest = Int(r);
    } else {
      const std::uint32_t vLength = yMagnitude.size_ - 1;
      quotient = withLength(uLength - vLength + 2);
      rest = withLength(vLength + 1);
      lowlevel::divModDigits(quotient.mutableDigits(), uLength - vLength + 1, rest.mutableDigits(),
                             vLength, u, uLength, yMagnitude.digits(), vLength);
      rest.normalize();
    }
    quotient.normalize();
    // However built, both are fresh, non-negative arrays that nobody else holds yet.
    if (xNegative != yNegative) quotient.negateOwned();
    if (xNegative) rest.negateOwned();
  }

  if (!rest.isZero()) {
    if (rounding == Rounding::ceiling && xNegative == yNegative) {
      quotient = quotient.addInt(1);
      rest = rest.subtract(y);
    } else if (rounding == Rounding::floor && xNegative != yNegative) {
      quotient = quotient.subtractInt(1);
      rest = rest.add(y);
    }
  }
  quotient.checkNormal();
  rest.checkNormal();
  if constexpr (internalChecksEnabled) {
    TARN_CHECK("bigint_int", y.multiply(quotient).add(rest).equals(x));
  }
  remainder = std::move(rest);  // last: remainder may be x or y itself
  return quotient;
}

Int Int::divideInt(std::int32_t n) const {
  return divide(Int(n));
}
Int Int::divideUint(std::uint32_t n) const {
  return divide(Int(n));
}
Int Int::divideReversedInt(std::int32_t n) const {
  return Int(n).divide(*this);
}
Int Int::divideReversedUint(std::uint32_t n) const {
  return Int(n).divide(*this);
}
Int Int::remainderInt(std::int32_t n) const {
  return remainder(Int(n));
}
Int Int::remainderUint(std::uint32_t n) const {
  return remainder(Int(n));
}
Int Int::remainderReversedInt(std::int32_t n) const {
  return Int(n).remainder(*this);
}
Int Int::remainderReversedUint(std::uint32_t n) const {
  return Int(n).remainder(*this);
}

}  // namespace tarn
