// AND, OR, exclusive OR and complement of Int, read as infinite two's-complement bit strings: a
// negative value has infinitely many one bits above its stored digits, a non-negative value
// infinitely many zeros. So the shorter operand's sign digit decides what happens to the longer
// operand's surplus digits, and the two sign digits combined give the result's sign digit.

#include "bigint/check.h"
#include "bigint/int.h"
#include "bigint/lowlevel.h"

namespace tarn {

Int Int::and_(const Int& y) const {
  checkOperands(y);
  const Digit* a = digits();
  const Digit* b = y.digits();
  if (isInline() && y.isInline()) return Int(a[0] & b[0], a[1] & b[1], InlineDigits{});
  const bool receiverLong = size_ >= y.size_;
  const Int& longer = receiverLong ? *this : y;
  const Int& shorter = receiverLong ? y : *this;
  const std::uint32_t k = shorter.size_ - 1;
  const bool copy = shorter.isNegative();  // AND with ones keeps the surplus; with zeros clears it
  const std::uint32_t length = copy ? longer.size_ : k + 1;
  Int result = withLength(length);
  Digit* r = result.mutableDigits();
  lowlevel::andDigits(r, longer.digits(), shorter.digits(), k);
  if (copy) lowlevel::copyDigits(r + k, longer.digits() + k, longer.size_ - 1 - k);
  r[length - 1] = signDigit() & y.signDigit();
  result.normalize();
  result.checkNormal();
  return result;
}

Int Int::or_(const Int& y) const {
  checkOperands(y);
  const Digit* a = digits();
  const Digit* b = y.digits();
  if (isInline() && y.isInline()) return Int(a[0] | b[0], a[1] | b[1], InlineDigits{});
  const bool receiverLong = size_ >= y.size_;
  const Int& longer = receiverLong ? *this : y;
  const Int& shorter = receiverLong ? y : *this;
  const std::uint32_t k = shorter.size_ - 1;
  const bool copy = !shorter.isNegative();  // OR with zeros keeps the surplus; with ones sets it
  const std::uint32_t length = copy ? longer.size_ : k + 1;
  Int result = withLength(length);
  Digit* r = result.mutableDigits();
  lowlevel::orDigits(r, longer.digits(), shorter.digits(), k);
  if (copy) lowlevel::copyDigits(r + k, longer.digits() + k, longer.size_ - 1 - k);
  r[length - 1] = signDigit() | y.signDigit();
  result.normalize();
  result.checkNormal();
  return result;
}

Int Int::xor_(const Int& y) const {
  checkOperands(y);
  const Digit* a = digits();
  const Digit* b = y.digits();
  if (isInline() && y.isInline()) return Int(a[0] ^ b[0], a[1] ^ b[1], InlineDigits{});
  const bool receiverLong = size_ >= y.size_;
  const Int& longer = receiverLong ? *this : y;
  const Int& shorter = receiverLong ? y : *this;
  const std::uint32_t k = shorter.size_ - 1;
  const std::uint32_t length = longer.size_;
  Int result = withLength(length);
  Digit* r = result.mutableDigits();
  lowlevel::xorDigits(r, longer.digits(), shorter.digits(), k);
  // XOR with ones inverts the surplus, with zeros keeps it.
  if (shorter.isNegative()) {
    lowlevel::notDigits(r + k, longer.digits() + k, length - 1 - k);
  } else {
    lowlevel::copyDigits(r + k, longer.digits() + k, length - 1 - k);
  }
  r[length - 1] = signDigit() ^ y.signDigit();
  result.normalize();
  result.checkNormal();
  return result;
}

// andInt, orUint and xorUint change digit 0 alone. In a normal form of three or more digits that
// is never the digit next to the sign digit, so their copies are normal as they stand.

Int Int::andInt(std::int32_t n) const {
  checkNormal();
  const Digit low = digits()[0];
  if (n < 0) {
    // The sign extension of n is all ones: only digit 0 can change.
    const Digit masked = low & static_cast<Digit>(n);
    if (masked == low) return *this;
    if (isInline()) return Int(masked, signDigit(), InlineDigits{});
    Int result = withLength(size_);
    Digit* r = result.mutableDigits();
    lowlevel::copyDigits(r, digits(), size_);
    r[0] = masked;
    result.checkNormal();
    return result;
  }
  return Int(low & static_cast<Digit>(n));
}

std::uint32_t Int::andUint(std::uint32_t n) const noexcept {
  return digits()[0] & n;
}

Int Int::orInt(std::int32_t n) const {
  checkNormal();
  // The sign extension of n is all ones, so every bit above digit 0 is set: a negative one-digit
  // value.
  if (n < 0) return Int(static_cast<std::int32_t>(digits()[0] | static_cast<Digit>(n)));
  return orUint(static_cast<std::uint32_t>(n));
}

Int Int::orUint(std::uint32_t n) const {
  checkNormal();
  const Digit low = digits()[0];
  const Digit combined = low | n;
  if (combined == low) return *this;
  if (isInline()) return Int(combined, signDigit(), InlineDigits{});
  Int result = withLength(size_);
  Digit* r = result.mutableDigits();
  lowlevel::copyDigits(r, digits(), size_);
  r[0] = combined;
  result.checkNormal();
  return result;
}

Int Int::xorInt(std::int32_t n) const {
  checkNormal();
  if (n >= 0) return xorUint(static_cast<std::uint32_t>(n));
  // The sign extension of n is all ones: digit 0 meets n, every higher digit is inverted.
  if (isInline()) return Int(digits()[0] ^ static_cast<Digit>(n), ~signDigit(), InlineDigits{});
  Int result = withLength(size_);
  Digit* r = result.mutableDigits();
  r[0] = digits()[0] ^ static_cast<Digit>(n);
  lowlevel::notDigits(r + 1, digits() + 1, size_ - 1);
  result.normalize();
  result.checkNormal();
  return result;
}

Int Int::xorUint(std::uint32_t n) const {
  checkNormal();
  if (n == 0) return *this;
  const Digit combined = digits()[0] ^ n;
  if (isInline()) return Int(combined, signDigit(), InlineDigits{});
  Int result = withLength(size_);
  Digit* r = result.mutableDigits();
  lowlevel::copyDigits(r, digits(), size_);
  r[0] = combined;
  result.checkNormal();
  return result;
}

// -this - 1. Inverting every digit keeps the normal form: the sign digit and the digit below it
// still differ.
Int Int::complement() const {
  checkNormal();
  if (isInline()) return Int(~digits()[0], ~signDigit(), InlineDigits{});
  Int result = withLength(size_);
  lowlevel::notDigits(result.mutableDigits(), digits(), size_);
  result.checkNormal();
  return result;
}

// this - 2^(32 digitCount) when non-negative, this + 2^(32 digitCount) when negative: the same
// digits under the opposite sign digit.
Int Int::flipSignDigit() const {
  checkNormal();
  Int result = withLength(size_);
  Digit* r = result.mutableDigits();
  lowlevel::copyDigits(r, digits(), size_);
  r[size_ - 1] = ~r[size_ - 1];
  result.normalize();
  result.checkNormal();
  return result;
}

}  // namespace tarn
