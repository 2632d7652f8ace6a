// Division of Int with a choice of rounding: the digit-array case behind the inline fast path of
// divMod, and the division and remainder forms with machine-integer operands.
//
// The magnitudes are divided (one digit pass for a one-digit divisor, long division otherwise),
// the signs give the truncated result, and ceiling or floor move the quotient by one when the
// remainder points the wrong way.

#include "bigint/check.h"
#include "bigint/divide.h"
#include "bigint/int.h"
#include "bigint/lowlevel.h"
#include "bigint/magnitude.h"

namespace tarn {

__extension__ typedef unsigned __int128 UInt128;

void Int::throwDivideByZero(Int& remainder) {
  remainder = zero;
  throw IntException("Divide by zero");
}

namespace {

// -1, 0 or +1 for the magnitudes a against b (significant lengths, no high zero digits).
int compareMagnitudes(const MagnitudeView& a, const MagnitudeView& b) noexcept {
  if (a.length() != b.length()) return a.length() < b.length() ? -1 : 1;
  return lowlevel::compareDigits(a.digits(), b.digits(), a.length());
}

}  // namespace

Int Int::divModSlow(const Int& x, const Int& y, Int& remainder, Rounding rounding) {
  x.checkOperands(y);
  if (y.isZero()) [[unlikely]]
    throwDivideByZero(remainder);
  // Magnitudes read in place when not negative, negated into the views' buffers otherwise.
  const MagnitudeView xMagnitude(x);
  const MagnitudeView yMagnitude(y);
  const bool xNegative = xMagnitude.negative();
  const bool yNegative = yMagnitude.negative();

  Int quotient;
  Int rest;
  if (compareMagnitudes(xMagnitude, yMagnitude) < 0) {
    // The truncated quotient is zero and the remainder the dividend itself.
    quotient = zero;
    rest = x;
  } else {
    const Digit* u = xMagnitude.digits();
    const std::size_t uLength = xMagnitude.length();
    const std::size_t vLength = yMagnitude.length();
    if (uLength <= 4) {
      // Both magnitudes are below 2^128 (|y| <= |x|): one machine division, 64-bit when the
      // dividend allows.
      const auto wide = [](const MagnitudeView& v) {
        UInt128 w = 0;
        for (std::size_t i = v.length(); i-- > 0;) w = (w << digitBits) | v.digits()[i];
        return w;
      };
      const UInt128 a = wide(xMagnitude);
      const UInt128 b = wide(yMagnitude);
      if (uLength <= 2) {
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
    } else if (vLength == 1) {
      // A one-digit divisor: a single pass from the top, no scratch.
      quotient = withLengthForOverwrite(static_cast<std::uint32_t>(uLength + 1));
      Digit* q = quotient.mutableDigits();
      q[uLength] = 0;
      const Digit r = lowlevel::divWord(q, u, yMagnitude.digits()[0], uLength);
      rest = Int(r);
    } else if (const Digit* v = yMagnitude.digits();
               uLength == vLength || (uLength == vLength + 1 && u[vLength] < v[vLength - 1])) {
      // The quotient is below 2^32 (with a longer dividend, its top digit is below the
      // divisor's): the pidigits shape, divisions of similar-sized values, one estimate and two
      // passes instead of long division's normalised copies.
      rest = withLength(static_cast<std::uint32_t>(vLength + 2));
      const Digit q = lowlevel::divideShortQuotient(rest.mutableDigits(), u, uLength, v, vLength);
      rest.normalize();
      quotient = Int(q);
    } else {
      quotient = withLength(static_cast<std::uint32_t>(uLength - vLength + 2));
      rest = withLength(static_cast<std::uint32_t>(vLength + 1));
      divide::divideDigits(quotient.mutableDigits(), uLength - vLength + 1, rest.mutableDigits(),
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
