#pragma once

// Signed intermediates of the Toom-Cook splits (multiply_toom3.cpp, multiply_toom4.cpp): their
// evaluations at negative points and their interpolations pass through negative values, so
// each is held in two's complement over one fixed width that holds every value it takes. A
// SignedDigits is a view of `width` digits of a scratch array its split owns (one array a
// level, cleared on release), so a level allocates once however many values it keeps.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "bigint/check.h"
#include "bigint/digit.h"
#include "bigint/lowlevel.h"
#include "bigint/lowlevel_internal.h"
#include "bigint/multiply.h"
#include "bigint/scratch.h"

namespace tarn::multiply {

class SignedDigits {
 public:
  SignedDigits(Digit* digits, std::size_t width) noexcept : digits_(digits), width_(width) {}
  Digit* data() noexcept { return digits_; }
  const Digit* data() const noexcept { return digits_; }
  std::size_t width() const noexcept { return width_; }
  bool negative() const noexcept { return (digits_[width_ - 1] >> (digitBits - 1)) != 0; }

  void clear() noexcept { lowlevel::zeroDigits(digits_, width_); }
  // Becomes x, which has the same width.
  void assign(const SignedDigits& x) noexcept { lowlevel::copyDigits(digits_, x.digits_, width_); }
  // Becomes x + y or x - y, both of the same width (either may be this value).
  void assignSum(const SignedDigits& x, const SignedDigits& y) noexcept {
    lowlevel::addDigits(digits_, x.digits_, y.digits_, width_);
  }
  void assignDifference(const SignedDigits& x, const SignedDigits& y) noexcept {
    lowlevel::subDigits(digits_, x.digits_, y.digits_, width_);
  }
  // Becomes the magnitude x (n digits, n < width) times 2^s, 0 < s < 32.
  void assignShifted(const Digit* x, std::size_t n, unsigned s) noexcept {
    TARN_CHECK("multiply", n < width_);
    digits_[n] = lowlevel::shiftLeftBits(digits_, x, s, n);
    lowlevel::zeroDigits(digits_ + n + 1, width_ - n - 1);
  }
  // Adds or subtracts a magnitude of n digits (its significant digits must fit the width).
  void add(const Digit* x, std::size_t n) noexcept {
    n = std::min(lowlevel::significantLength(x, n), width_);
    lowlevel::addDigitsUnequal(digits_, digits_, width_, x, n);
  }
  void subtract(const Digit* x, std::size_t n) noexcept {
    n = std::min(lowlevel::significantLength(x, n), width_);
    lowlevel::subDigitsUnequal(digits_, digits_, width_, x, n);
  }
  void add(const SignedDigits& x) noexcept {
    lowlevel::addDigits(digits_, digits_, x.digits_, width_);
  }
  void subtract(const SignedDigits& x) noexcept {
    lowlevel::subDigits(digits_, digits_, x.digits_, width_);
  }
  void negate() noexcept { lowlevel::negateDigits(digits_, digits_, width_); }
  // Times 2^s, 0 < s < 32 (the value must stay within the width).
  void shiftLeft(unsigned s) noexcept { lowlevel::shiftLeftBits(digits_, digits_, s, width_); }
  // Exact division by 2^s, 0 < s < 32: an arithmetic shift right, which rounds nothing away
  // because the low s bits are zero.
  void shiftRight(unsigned s) noexcept {
    const bool wasNegative = negative();
    lowlevel::shiftRightBits(digits_, digits_, s, width_);
    if (wasNegative) digits_[width_ - 1] |= ~(digitMax >> s);
  }
  // Times a small word (modulo 2^(32 width), which is exact while the value fits).
  void multiplyWord(Digit w) noexcept { lowlevel::mulWord(digits_, digits_, w, width_); }
  // Exact division by d: the value is a multiple of d.
  void divideExact(Digit d) noexcept {
#if TARN_LOWLEVEL_U128
    if constexpr (lowlevel::haveU128) {
      if (width_ % 2 == 0 && ~std::uint64_t{0} % d == 0) {
        divideByFactorOfWordMax(d);
        return;
      }
    }
#endif
    const bool wasNegative = negative();
    if (wasNegative) negate();
    [[maybe_unused]] const Digit rest = lowlevel::divWord(digits_, digits_, d, width_);
    TARN_CHECK("multiply", rest == 0);
    if (wasNegative) negate();
  }
  // Turns the value into its magnitude in place; returns whether it was negative.
  bool makeMagnitude() noexcept {
    if (!negative()) return false;
    negate();
    return true;
  }

 private:
#if TARN_LOWLEVEL_U128
  // Exact division by a d that divides W = 2^64 - 1 (3, 5 and 15 do), on 64-bit words, in two's
  // complement as it stands (the quotient modulo 2^(32 width) is the exact one). With
  // m = W / d, the quotient q is x m / W, so q 2^64 - q = x m: word i of q is word i - 1 of q
  // less word i of x m, with the borrows of that subtraction. Word i of x m is the low word of
  // x_i m plus the high word of x_(i-1) m, so each step subtracts both, and the borrow is 0, 1 or
  // 2. One multiplication a word and a chain of subtractions, where a division by d would wait
  // on each remainder.
  void divideByFactorOfWordMax(Digit d) noexcept {
    const std::uint64_t m = ~std::uint64_t{0} / d;
    std::uint64_t quotient = 0;  // the previous word of q
    std::uint64_t high = 0;      // the high word of the previous x_i m
    std::uint64_t borrow = 0;
    for (std::size_t i = 0; i < width_; i += 2) {
      std::uint64_t nextHigh;
      const std::uint64_t low = lowlevel::mul64(lowlevel::load64(digits_ + i), m, nextHigh);
      const lowlevel::U128 t = static_cast<lowlevel::U128>(quotient) - low - high - borrow;
      quotient = static_cast<std::uint64_t>(t);
      borrow = std::uint64_t{0} - static_cast<std::uint64_t>(t >> 64);
      high = nextHigh;
      lowlevel::store64(digits_ + i, quotient);
    }
  }
#endif

  Digit* digits_;
  std::size_t width_;
};

// The zeroed scratch array of one split level, handed out as signed values in turn.
class SignedScratch {
 public:
  explicit SignedScratch(std::size_t digits) : digits_(digits, true), next_(digits_.data()) {}
  SignedDigits take(std::size_t width) noexcept {
    TARN_CHECK("multiply", next_ + width <= digits_.data() + digits_.size());
    SignedDigits value(next_, width);
    next_ += width;
    return value;
  }

 private:
  Scratch<Digit> digits_;
  Digit* next_;
};

// out (zero, width at least twice x's) = x * y, where x and y have one width; x and
// y become their magnitudes. same says they are one value (a square), whose magnitude is formed
// once and squared.
inline void signedProduct(SignedDigits& out, SignedDigits& x, SignedDigits& y, bool same) {
  TARN_CHECK("multiply", out.width() >= 2 * x.width() && x.width() == y.width());
  TARN_CHECK("multiply", lowlevel::allZero(out.data(), out.width()));
  const bool negativeX = x.makeMagnitude();
  const bool negativeY = same ? negativeX : y.makeMagnitude();
  multiplyDispatch(out.data(), x.data(), x.width(), same ? x.data() : y.data(), y.width());
  if (negativeX != negativeY) out.negate();
}

// r (total digits) += c B^offset for a coefficient c of the product polynomial, which is not
// negative and fits below the top of r.
inline void addCoefficient(Digit* r, std::size_t total, std::size_t offset, const SignedDigits& c) {
  TARN_CHECK("multiply", !c.negative());
  const std::size_t length =
      std::min(lowlevel::significantLength(c.data(), c.width()), total - offset);
  [[maybe_unused]] const Digit carry =
      lowlevel::addDigitsUnequal(r + offset, r + offset, total - offset, c.data(), length);
  TARN_CHECK("multiply", carry == 0);
}

}  // namespace tarn::multiply
