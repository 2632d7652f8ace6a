// Addition, subtraction and multiplication of Int: the digit-array cases behind the inline fast
// paths of int.h.
//
// Sums and differences work on the two's-complement arrays directly: the shorter operand is
// extended over the longer one's remaining digits by its sign digit (the fill word), and one
// extra digit on top receives the sign extension of the exact result. Products work on
// magnitudes and fix the sign afterwards.

#include "bigint/check.h"
#include "bigint/int.h"
#include "bigint/lowlevel.h"
#include "bigint/magnitude.h"
#include "bigint/multiply.h"

namespace tarn {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

namespace {

// A value of at most three digits (below 2^64 in magnitude) as a 128-bit number.
Int128 wideOf(const Digit* d, std::uint32_t size) noexcept {
  const std::uint64_t low = (std::uint64_t{d[1]} << digitBits) | d[0];
  const std::int64_t high = size == 3 ? std::int64_t{static_cast<std::int32_t>(d[2])}
                                      : static_cast<std::int64_t>(low) >> 63;
  return (Int128{high} << 64) | Int128{low};
}

// The magnitude of a value of at most four digits below its sign digit, when it is below 2^128
// (all such values but -2^128); false otherwise.
bool magnitude128(const Digit* d, std::uint32_t size, UInt128& magnitude, bool& negative) noexcept {
  const Digit sign = d[size - 1];
  UInt128 bits = 0;
  for (std::uint32_t i = 4; i-- > 0;) bits = (bits << digitBits) | (i < size ? d[i] : sign);
  negative = sign != 0;
  if (!negative) {
    magnitude = bits;
    return true;
  }
  // The value is bits - 2^128, so its magnitude is 2^128 - bits: -bits modulo 2^128, which is
  // exact unless bits is 0.
  magnitude = -bits;
  return bits != 0;
}

}  // namespace

Int Int::fromWideWords(std::uint64_t low, std::uint64_t high) {
  const std::uint64_t lowSign = static_cast<std::uint64_t>(static_cast<std::int64_t>(low) >> 63);
  if (high == lowSign) [[likely]]
    return fromWide(static_cast<std::int64_t>(low));
  // Beyond 64 bits: at least two digits below the sign digit, at most four.
  const Digit sign = static_cast<Digit>(static_cast<std::int64_t>(high) >> 63);
  Int result = withLengthForOverwrite(5);
  Digit* r = result.u_.heap->digits();
  r[0] = static_cast<Digit>(low);
  r[1] = static_cast<Digit>(low >> digitBits);
  r[2] = static_cast<Digit>(high);
  r[3] = static_cast<Digit>(high >> digitBits);
  // Two digits below the sign digit when high is all sign (then digit 1 is not, or the value
  // would fit in 64 bits), three when only its upper half is, four otherwise.
  const std::uint64_t signWord = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) >> 63);
  const std::uint32_t n = high == signWord                                ? 2
                          : static_cast<Digit>(high >> digitBits) == sign ? 3
                                                                          : 4;
  r[n] = sign;
  result.size_ = n + 1;
  result.checkNormal();
  return result;
}

// The length comes straight from the words, with no trimming pass: the value does not fit in
// two digits (callers see to that) and is below 2^96 in magnitude, so it takes three digits when
// high is all sign (0 or all ones) and four otherwise, the top one then the sign digit.
Int Int::fromWideSlow(std::uint64_t low, std::uint64_t high) {
  const bool three = high == 0 || high == ~std::uint64_t{0};
  // Both lengths take the same block; the length is set after the four digits are written.
  Int result = withLengthForOverwrite(4);
  Digit* r = result.u_.heap->digits();  // four digits are never inline
  r[0] = static_cast<Digit>(low);
  r[1] = static_cast<Digit>(low >> digitBits);
  r[2] = static_cast<Digit>(high);
  r[3] = static_cast<Digit>(high >> digitBits);
  if (three) result.size_ = 3;
  result.checkNormal();
  return result;
}

// A sum or difference of operands of at most three digits, exact in 128 bits (below 2^65 in
// magnitude): the values just past two digits, made and dropped at the rate of the arithmetic,
// skip the digit loops and the trimming scan, which were two thirds of adding two of them.
Int Int::fromWords(std::uint64_t low, std::uint64_t high) {
  if (high == static_cast<std::uint64_t>(static_cast<std::int64_t>(low) >> 63))
    return fromWide(static_cast<std::int64_t>(low));
  return fromWideSlow(low, high);
}

Int Int::productSlow(std::int64_t a, std::int64_t b) {
  // |a|, |b| <= 2^32, so the product is at most 2^64 in magnitude: exact in 128 bits.
  const Int128 product = Int128{a} * b;
  return fromWideSlow(static_cast<std::uint64_t>(product),
                      static_cast<std::uint64_t>(product >> 64));
}

void Int::negateOwned() noexcept {
  TARN_CHECK("bigint_int", !isNegative());
  Digit* d = mutableDigits();
  lowlevel::negateDigits(d, d, size_);
  normalize();
}

Int Int::addSlow(const Int& y) const {
  checkOperands(y);
  if (y.isZero()) return *this;
  if (size_ <= 3 && y.size_ <= 3) {
    const Int128 exact = wideOf(digits(), size_) + wideOf(y.digits(), y.size_);
    return fromWords(static_cast<std::uint64_t>(exact), static_cast<std::uint64_t>(exact >> 64));
  }
  const bool receiverLong = size_ >= y.size_;
  const Int& longer = receiverLong ? *this : y;
  const Int& shorter = receiverLong ? y : *this;
  const std::uint32_t n = longer.size_;
  const std::uint32_t k = shorter.size_;
  const Digit fill = shorter.signDigit();
  Int result = withLengthForOverwrite(n + 1);  // every digit is written below
  Digit* r = result.mutableDigits();
  const Digit* a = longer.digits();
  Digit carry = lowlevel::addDigits(r, a, shorter.digits(), k);
  // Over no digits the loops return 0, not the carry in: call them only for a real surplus.
  if (n > k) carry = lowlevel::addFill(r + k, a + k, fill, carry, n - k);
  r[n] = longer.signDigit() + fill + carry;  // the sign extension of the exact sum
  result.normalize();
  result.checkNormal();
  return result;
}

// In place: r = x + y over x's own digits, y no longer than x. Past y's digits each step adds
// y's fill word and the carry; once the carry equals fill & 1 (no carry over a zero fill, a carry
// over an all-ones fill) a digit comes out as it went in and so does every one above it, so the
// loop stops there. The exact sign extension on top is then x's sign digit, as the full sum gives.
Int Int::addConsumingSlow(Int&& x, const Int& y) {
  x.checkOperands(y);
  if (y.size_ > x.size_ || !x.u_.heap->unique()) return x.addSlow(y);
  const std::uint32_t n = x.size_;
  const std::uint32_t k = y.size_;
  const Digit fill = y.signDigit();  // read before writing: y may be x itself
  const Digit sign = x.signDigit();
  Digit* r = x.mutableDigits();
  Digit carry = lowlevel::addDigits(r, r, y.digits(), k);
  const Digit settled = fill & 1u;
  for (std::uint32_t i = k; i < n && carry != settled; ++i) {
    const DoubleDigit sum = DoubleDigit{r[i]} + fill + carry;
    r[i] = static_cast<Digit>(sum);
    carry = static_cast<Digit>(sum >> digitBits);
  }
  return x.finishInPlace(sign + fill + carry);
}

// The same for r = x - y: a borrow equal to fill & 1 leaves the digits above unchanged.
Int Int::subtractConsumingSlow(Int&& x, const Int& y) {
  x.checkOperands(y);
  if (y.size_ > x.size_ || !x.u_.heap->unique()) return x.subtractSlow(y);
  const std::uint32_t n = x.size_;
  const std::uint32_t k = y.size_;
  const Digit fill = y.signDigit();
  const Digit sign = x.signDigit();
  Digit* r = x.mutableDigits();
  Digit borrow = lowlevel::subDigits(r, r, y.digits(), k);
  const Digit settled = fill & 1u;
  for (std::uint32_t i = k; i < n && borrow != settled; ++i) {
    const DoubleDigit difference = DoubleDigit{r[i]} - fill - borrow;
    r[i] = static_cast<Digit>(difference);
    borrow = static_cast<Digit>(difference >> digitBits) & 1u;
  }
  return x.finishInPlace(sign - fill - borrow);
}

Int Int::finishInPlace(Digit top) {
  const std::uint32_t n = size_;
  Digit* r = mutableDigits();
  if (r[n - 1] != top) {
    // The result needs one digit more, the top one: in the slack of the array when it has any
    // (sums are built one digit longer than they end up), else in a new array.
    if (u_.heap->capacity() > n) {
      r[n] = top;
      size_ = n + 1;
    } else {
      Int longer = withLength(n + 1);
      Digit* d = longer.mutableDigits();
      lowlevel::copyDigits(d, r, n);
      d[n] = top;
      swap(longer);
    }
  }
  normalize();
  checkNormal();
  return std::move(*this);
}

Int Int::addIntSlow(std::int32_t n) const {
  checkNormal();
  if (n == 0) return *this;
  const Digit fill = n < 0 ? digitMax : 0;
  Int result = withLength(size_ + 1);
  Digit* r = result.mutableDigits();
  const Digit* a = digits();
  Digit carry = lowlevel::addWord(r, a, static_cast<Digit>(n), 1);
  carry = lowlevel::addFill(r + 1, a + 1, fill, carry, size_ - 1);
  r[size_] = signDigit() + fill + carry;
  result.normalize();
  result.checkNormal();
  return result;
}

Int Int::addUintSlow(std::uint32_t n) const {
  checkNormal();
  if (n == 0) return *this;
  Int result = withLength(size_ + 1);
  Digit* r = result.mutableDigits();
  const Digit carry = lowlevel::addWord(r, digits(), n, size_);
  r[size_] = signDigit() + carry;
  result.normalize();
  result.checkNormal();
  return result;
}

Int Int::subtractSlow(const Int& y) const {
  checkOperands(y);
  if (y.isZero()) return *this;
  if (size_ <= 3 && y.size_ <= 3) {
    const Int128 exact = wideOf(digits(), size_) - wideOf(y.digits(), y.size_);
    return fromWords(static_cast<std::uint64_t>(exact), static_cast<std::uint64_t>(exact >> 64));
  }
  const std::uint32_t n = size_ >= y.size_ ? size_ : y.size_;
  Int result = withLengthForOverwrite(n + 1);  // every digit is written below
  Digit* r = result.mutableDigits();
  if (size_ >= y.size_) {
    const std::uint32_t k = y.size_;
    const Digit* a = digits();
    const Digit fill = y.signDigit();
    Digit borrow = lowlevel::subDigits(r, a, y.digits(), k);
    if (n > k) borrow = lowlevel::subFill(r + k, a + k, fill, borrow, n - k);
    r[n] = signDigit() - fill - borrow;
  } else {
    // The receiver is the shorter operand. Rather than form y - this and negate it into a second
    // array, use this - y = ~(~this + y), all in the result's own digits.
    const std::uint32_t k = size_;
    const Digit* b = y.digits();
    const Digit fill = ~signDigit();
    lowlevel::notDigits(r, digits(), k);
    Digit carry = lowlevel::addDigits(r, r, b, k);
    carry = lowlevel::addFill(r + k, b + k, fill, carry, n - k);
    r[n] = y.signDigit() + fill + carry;
    lowlevel::notDigits(r, r, n + 1);
  }
  result.normalize();
  result.checkNormal();
  return result;
}

Int Int::subtractIntSlow(std::int32_t n) const {
  checkNormal();
  if (n == 0) return *this;
  const Digit fill = n < 0 ? digitMax : 0;
  Int result = withLength(size_ + 1);
  Digit* r = result.mutableDigits();
  const Digit* a = digits();
  Digit borrow = lowlevel::subWord(r, a, static_cast<Digit>(n), 1);
  borrow = lowlevel::subFill(r + 1, a + 1, fill, borrow, size_ - 1);
  r[size_] = signDigit() - fill - borrow;
  result.normalize();
  result.checkNormal();
  return result;
}

Int Int::subtractUintSlow(std::uint32_t n) const {
  checkNormal();
  if (n == 0) return *this;
  Int result = withLength(size_ + 1);
  Digit* r = result.mutableDigits();
  const Digit borrow = lowlevel::subWord(r, digits(), n, size_);
  r[size_] = signDigit() - borrow;
  result.normalize();
  result.checkNormal();
  return result;
}

// Products of operands below 2^128 in magnitude (values of up to four digits and a sign digit,
// which a loop over numbers just past two or four words makes at the rate of its arithmetic):
// the four 64-bit partial products in registers and one array written once. The digit path
// costs more in its set-up (magnitude views, the square test, the method choice, zeroing) than
// in its arithmetic at these lengths.
Int Int::multiplyShort(const Int& y, bool& done) const {
  UInt128 a, b;
  bool aNegative, bNegative;
  done = magnitude128(digits(), size_, a, aNegative) &&
         magnitude128(y.digits(), y.size_, b, bNegative);
  if (!done) return zero;
  if (a == 0 || b == 0) return zero;
  // The factor 1 of two non-negative operands gives the other operand, as on the digit path.
  if (b == 1 && !aNegative && !bNegative) return *this;
  if (a == 1 && !aNegative && !bNegative) return y;
  return productOfMagnitudes(static_cast<std::uint64_t>(a), static_cast<std::uint64_t>(a >> 64),
                             static_cast<std::uint64_t>(b), static_cast<std::uint64_t>(b >> 64),
                             aNegative != bNegative);
}

Int Int::productOfMagnitudes(std::uint64_t a0, std::uint64_t a1, std::uint64_t b0, std::uint64_t b1,
                             bool negative) {
  // (a1 B + a0)(b1 B + b0) with B = 2^64, the middle column summed in 192 bits.
  const UInt128 low = UInt128{a0} * b0;
  const UInt128 cross0 = UInt128{a0} * b1;
  const UInt128 cross1 = UInt128{a1} * b0;
  const UInt128 high = UInt128{a1} * b1;
  const UInt128 middle =
      (low >> 64) + static_cast<std::uint64_t>(cross0) + static_cast<std::uint64_t>(cross1);
  const UInt128 upper = high + (cross0 >> 64) + (cross1 >> 64) + (middle >> 64);
  std::uint64_t words[4] = {static_cast<std::uint64_t>(low), static_cast<std::uint64_t>(middle),
                            static_cast<std::uint64_t>(upper),
                            static_cast<std::uint64_t>(upper >> 64)};
  // The length from the top non-zero word, not a scan of the digits; zero takes two digits.
  const std::uint32_t top = words[3] != 0 ? 3 : words[2] != 0 ? 2 : words[1] != 0 ? 1 : 0;
  const std::uint32_t n = 2 * top + ((words[top] >> digitBits) != 0 ? 2 : 1);
  if (n <= 2 && words[0] <= digitMax) [[unlikely]] {
    const std::int64_t small = static_cast<std::int64_t>(words[0]);
    return fromWide(negative ? -small : small);
  }
  // -m fits in the n digits of m and a sign digit: m < 2^(32n).
  Int product = withLengthForOverwrite(n + 1);
  Digit* r = product.u_.heap->digits();
  Digit sign = 0;
  if (negative) {
    // Two's complement word by word: ~w plus the carry that runs up from the bottom.
    std::uint64_t carry = 1;
    for (std::uint64_t& w : words) {
      w = ~w + carry;
      carry = w == 0 && carry != 0 ? 1 : 0;
    }
    sign = digitMax;
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    r[i] = static_cast<Digit>(words[i / 2] >> (i % 2 == 0 ? 0 : digitBits));
  }
  r[n] = sign;
  product.size_ = n + 1;
  // A negative product may end on a digit that is all sign (-2^32k); only then is there any
  // trimming to do.
  if (negative) product.normalize();
  return product;
}

Int Int::multiplySlow(const Int& y) const {
  checkOperands(y);
  if (size_ <= 5 && y.size_ <= 5) {
    bool done;
    Int product = multiplyShort(y, done);
    if (done) [[likely]] {
      product.checkNormal();
      return product;
    }
  }
  // On magnitudes: read in place when not negative, negated into the views' own buffers
  // otherwise (no negated Int is built); the product's sign is applied in its own array.
  const MagnitudeView x(*this);
  const MagnitudeView z(y);
  const bool receiverLong = size_ >= y.size_;
  const MagnitudeView& longer = receiverLong ? x : z;
  const MagnitudeView& shorter = receiverLong ? z : x;
  const std::size_t la = longer.length();
  const std::size_t lb = shorter.length();
  if (lb == 0) return zero;
  Int product;
  if (lb == 1) {
    // A one-digit factor: a single digit pass, never the multi-digit algorithms. It gives the
    // digits the small-factor recipes give (the product is unique), and for the factor 1 of two
    // non-negative operands it is the longer operand itself.
    const Digit w = shorter.digits()[0];
    if (w == 1 && !x.negative() && !z.negative()) return receiverLong ? *this : y;
    product = withLengthForOverwrite(static_cast<std::uint32_t>(la + 2));
    Digit* r = product.mutableDigits();
    // mulWord takes a power of two as a shift: the product's array is its own.
    r[la] = lowlevel::mulWord(r, longer.digits(), w, la);
    r[la + 1] = 0;
  } else {
    // withLength's array is zero, as the product routines require; the top digit stays 0 as the
    // sign digit.
    product = withLength(static_cast<std::uint32_t>(la + lb + 1));
    multiply::multiplyDispatch(product.mutableDigits(), longer.digits(), la, shorter.digits(), lb);
  }
  if (x.negative() != z.negative()) {
    product.negateOwned();
  } else {
    product.normalize();
  }
  product.checkNormal();
  return product;
}

Int Int::multiplyUintSlow(std::uint32_t n) const {
  checkNormal();
  // Small factors as at most three shifts, additions or subtractions.
  switch (n) {
    case 0:
      return zero;
    case 1:
      return *this;
    case 2:
      return add(*this);
    case 3:
      return add(*this).add(*this);
    case 4:
      return shiftLeftUint(2);
    case 5:
      return shiftLeftUint(2).add(*this);
    case 6:
      return shiftLeftUint(2).add(*this).add(*this);
    case 7:
      return shiftLeftUint(3).subtract(*this);
    case 8:
      return shiftLeftUint(3);
    case 9:
      return shiftLeftUint(3).add(*this);
    case 10:
      return shiftLeftUint(3).add(*this).add(*this);
    default:
      break;
  }
  // One pass over all digits, the sign digit included, as one unsigned number. With the sign
  // digit on top the result is exact for either sign: |this| < 2^(32(size-1)), so the product is
  // within 32 * size bits of two's complement, whose low digits the pass computes.
  Int result = withLength(size_ + 1);
  Digit* r = result.mutableDigits();
  lowlevel::mulWord(r, digits(), n, size_);
  r[size_] = signDigit();
  result.normalize();
  result.checkNormal();
  return result;
}

}  // namespace tarn
