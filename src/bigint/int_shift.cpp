// Shifts of Int: left (this * 2^n), arithmetic right (floor(this / 2^n)) and unsigned right
// (the arithmetic shift, refused for negative values). A shift splits into whole digits, which
// move without bit arithmetic, and 0 to 31 bits, which one pass of the digit loops carries across
// digit boundaries. Negative amounts shift the other way.

#include "bigint/check.h"
#include "bigint/int.h"
#include "bigint/lowlevel.h"

namespace tarn {

namespace {

constexpr const char* leftOverflowMessage = "(x << y) overflow: y too big";
constexpr const char* unsignedNegativeMessage = "(x >>> y) not defined for x < 0";

// An amount in the signed 32-bit range: two digits whose sign digit is the sign of digit 0.
bool amountFitsInt(const Int& y) noexcept {
  const Digit* d = y.digits();
  return y.size() == 2 && ((d[0] >> 31) != 0 ? digitMax : 0) == d[1];
}

std::int32_t amountAsInt(const Int& y) noexcept {
  return static_cast<std::int32_t>(y.digits()[0]);
}

// The magnitude of a negative int as a uint: -2^31 becomes 2^31.
std::uint32_t magnitudeOf(std::int32_t n) noexcept {
  return 0u - static_cast<std::uint32_t>(n);
}

}  // namespace

Int Int::shiftLeftUint(std::uint32_t n) const {
  checkNormal();
  if (n == 0 || isZero()) return *this;
  if (isInline() && n < 32) {
    // |this| <= 2^32, so the shifted value is within 2^63 and exact in 64 bits.
    return fromWide(smallValue() * (std::int64_t{1} << n));
  }
  const std::uint32_t words = n / digitBits;
  const unsigned bits = n % digitBits;
  // The receiver's digits, sign digit included, land from position words up; the digits below
  // are zero, and one more digit on top takes the bits shifted out and then the sign digit.
  Int result = withLength(words + size_ + 1);
  Digit* r = result.mutableDigits();
  lowlevel::shiftLeftBits(r + words, digits(), bits, size_);
  r[words + size_] = signDigit();
  result.normalize();
  result.checkNormal();
  return result;
}

Int Int::shiftLeftInt(std::int32_t n) const {
  if (n < 0) return shiftRightUint(magnitudeOf(n));
  return shiftLeftUint(static_cast<std::uint32_t>(n));
}

Int Int::shiftLeft(const Int& y) const {
  checkOperands(y);
  if (amountFitsInt(y)) return shiftLeftInt(amountAsInt(y));
  // Below -2^31 the amount is a right shift past any digit this value could have.
  if (y.isNegative()) return Int(static_cast<std::int32_t>(signDigit()));
  if (isZero()) return *this;
  throw IntException(leftOverflowMessage);
}

Int Int::shiftLeftReversedInt(std::int32_t n) const {
  return Int(n).shiftLeft(*this);
}
Int Int::shiftLeftReversedUint(std::uint32_t n) const {
  return Int(n).shiftLeft(*this);
}

Int Int::shiftRightUint(std::uint32_t n) const {
  checkNormal();
  if (n == 0) return *this;
  if (isInline()) {
    // C++ shifts signed values arithmetically, which is floor(this / 2^n).
    return fromWide(n < 64 ? smallValue() >> n : (isNegative() ? -1 : 0));
  }
  const std::uint32_t words = n / digitBits;
  const unsigned bits = n % digitBits;
  // Dropping every digit but the sign digit leaves only the sign: 0 or -1.
  if (words >= size_ - 1) return isNegative() ? minusOne : zero;
  const std::uint32_t length = size_ - words;
  Int result = withLength(length);
  Digit* r = result.mutableDigits();
  lowlevel::shiftRightBits(r, digits() + words, bits, length);
  // Zeros entered at the top; a negative value needs ones there to stay sign-extended.
  if (isNegative() && bits != 0) r[length - 1] |= ~(digitMax >> bits);
  result.normalize();
  result.checkNormal();
  return result;
}

Int Int::shiftRightInt(std::int32_t n) const {
  if (n < 0) return shiftLeftUint(magnitudeOf(n));
  return shiftRightUint(static_cast<std::uint32_t>(n));
}

Int Int::shiftRight(const Int& y) const {
  checkOperands(y);
  if (amountFitsInt(y)) return shiftRightInt(amountAsInt(y));
  // Below -2^31 the amount is a left shift by 2^31 or more.
  if (y.isNegative()) {
    if (isZero()) return *this;
    throw IntException(leftOverflowMessage);
  }
  return Int(static_cast<std::int32_t>(signDigit()));
}

Int Int::shiftRightReversedUint(std::uint32_t n) const {
  return Int(n).shiftRight(*this);
}
Int Int::shiftRightReversedInt(std::int32_t n) const {
  return Int(n).shiftRight(*this);
}

Int Int::shiftRightUnsignedUint(std::uint32_t n) const {
  checkNormal();
  if (n == 0) return *this;
  if (isNegative()) throw IntException(unsignedNegativeMessage);
  return shiftRightUint(n);
}

Int Int::shiftRightUnsignedInt(std::int32_t n) const {
  if (n < 0) return shiftLeftUint(magnitudeOf(n));
  return shiftRightUnsignedUint(static_cast<std::uint32_t>(n));
}

Int Int::shiftRightUnsigned(const Int& y) const {
  checkOperands(y);
  if (amountFitsInt(y)) return shiftRightUnsignedInt(amountAsInt(y));
  if (y.isNegative()) {
    if (isZero()) return *this;
    throw IntException(leftOverflowMessage);
  }
  if (isNegative()) throw IntException(unsignedNegativeMessage);
  return zero;
}

Int Int::shiftRightUnsignedReversedUint(std::uint32_t n) const {
  return Int(n).shiftRightUnsigned(*this);
}
Int Int::shiftRightUnsignedReversedInt(std::int32_t n) const {
  return Int(n).shiftRightUnsigned(*this);
}

}  // namespace tarn
