// Recursive division (the method of Burnikel and Ziegler, in the form that takes any lengths):
// the quotient's top half comes from dividing the dividend's top part by the divisor's top part,
// which leaves a remainder that the divisor's low part, times that half, is subtracted from;
// the same again gives the low half. Each half is off by a few units at most, mended by adding
// the divisor back. The work is two recursive divisions of half the size and two products of
// half the size, so with Karatsuba's products the whole costs about twice one product, where
// long division costs the square of the length.

#include <algorithm>
#include <bit>
#include <cstddef>

#include "bigint/check.h"
#include "bigint/divide.h"
#include "bigint/lowlevel.h"
#include "bigint/multiply.h"
#include "bigint/scratch.h"
#include "bigint/thresholds.h"

namespace tarn::divide {

namespace {

using lowlevel::significantLength;

// a (length digits) -= t (tLength digits) * B^0; returns whether the result went negative (it is
// then in two's complement over the length).
bool subtractProduct(Digit* a, std::size_t length, const Digit* t, std::size_t tLength) noexcept {
  tLength = std::min(significantLength(t, tLength), length);
  return lowlevel::subDigitsUnequal(a, a, length, t, tLength) != 0;
}

// While a (length digits, two's complement, negative) is below zero: q -= 1, a += b.
void addBackWhileNegative(Digit* a, std::size_t length, const Digit* b, std::size_t n, Digit* q,
                          std::size_t qLength) noexcept {
  for (;;) {
    lowlevel::subWord(q, q, 1, qLength);
    // The sum carries out of the top exactly when it is no longer negative.
    if (lowlevel::addDigitsUnequal(a, a, length, b, n) != 0) return;
  }
}

// The quotient of a (n + m digits, in place) by b (n digits, top bit set), m <= n, given
// a < B^m (b + 1): q gets m + 1 digits, a is left holding the remainder in its low n digits and
// zeros above. Every estimate below is at least the true quotient (it divides by a truncated,
// smaller divisor) and at most about two above it.
void divideInPlace(Digit* q, Digit* a, std::size_t m, const Digit* b, std::size_t n) {
  if (m < thresholds::recursiveBase) {
    Scratch<Digit> rest(n);
    schoolbookDivide(q, m + 1, rest.data(), a, n + m, b, n);
    lowlevel::copyDigits(a, rest.data(), n);
    lowlevel::zeroDigits(a + n, m);
    return;
  }
  if (m < n) {
    // A short quotient needs only the divisor's top m digits (bt) for its estimate: a / B^(n - m)
    // by bt, then the divisor's low digits times that subtracted, which leaves the estimate at
    // most a few units high (the low digits weigh below 1 / bt of the divisor).
    const std::size_t low = n - m;
    divideInPlace(q, a + low, m, b + low, m);
    Scratch<Digit> t(n + 1);
    multiply::multiplyDigits(t.data(), n + 1, q, m + 1, b, low);
    if (subtractProduct(a, n + m, t.data(), n + 1)) addBackWhileNegative(a, n + m, b, n, q, m + 1);
    TARN_CHECK("divide", lowlevel::allZero(a + n, m));
    return;
  }
  const std::size_t k = m / 2;
  const Digit* const b1 = b + k;  // n - k digits, top bit set
  const Digit* const b0 = b;      // k digits

  // The top m - k + 1 quotient digits: a / B^(2k) divided by b1.
  Scratch<Digit> q1(m - k + 1);
  divideInPlace(q1.data(), a + 2 * k, m - k, b1, n - k);
  // a is now r1 B^(2k) + a mod B^(2k); subtract q1 b0 B^k.
  Scratch<Digit> t(m + 2);
  multiply::multiplyDigits(t.data(), m + 2, q1.data(), m - k + 1, b0, k);
  if (subtractProduct(a + k, n + m - k, t.data(), m + 2)) {
    addBackWhileNegative(a + k, n + m - k, b, n, q1.data(), m - k + 1);
  }
  TARN_CHECK("divide", lowlevel::allZero(a + n + k, m - k));

  // The low k + 1 quotient digits from a / B^k (n digits), the same way.
  Scratch<Digit> q0(k + 1);
  divideInPlace(q0.data(), a + k, k, b1, n - k);
  multiply::multiplyDigits(t.data(), 2 * k + 1, q0.data(), k + 1, b0, k);
  if (subtractProduct(a, n + k, t.data(), 2 * k + 1)) {
    addBackWhileNegative(a, n + k, b, n, q0.data(), k + 1);
  }
  TARN_CHECK("divide", lowlevel::allZero(a + n, k));

  // q = q1 B^k + q0.
  lowlevel::copyDigits(q, q0.data(), k + 1);
  lowlevel::zeroDigits(q + k + 1, m - k);
  [[maybe_unused]] const Digit carry = lowlevel::addDigits(q + k, q + k, q1.data(), m - k + 1);
  TARN_CHECK("divide", carry == 0);
}

}  // namespace

void recursiveDivide(Digit* q, std::size_t qLength, Digit* rem, const Digit* u, std::size_t uLength,
                     const Digit* v, std::size_t vLength) {
  const std::size_t n = vLength;
  const auto s = static_cast<unsigned>(std::countl_zero(v[n - 1]));
  Scratch<Digit> divisor(n);
  Digit* const V = divisor.data();
  lowlevel::shiftLeftBits(V, v, s, n);
  Scratch<Digit> remainder = shiftedDividend(u, uLength, s);
  Digit* const R = remainder.data();
  const std::size_t m = uLength + 1 - n;  // quotient digits
  TARN_CHECK("divide", m <= qLength);
  lowlevel::zeroDigits(q, qLength);

  // Chunks of up to n quotient digits from the top, as in long division with radix B^n; each
  // window W = R / B^pos is below V B^chunk.
  const std::size_t k = std::min(m, n);
  Scratch<Digit> chunkQuotient(k + 1);
  std::size_t chunk = m - (m - 1) / k * k;
  for (std::size_t pos = m - chunk;; pos -= k, chunk = k) {
    divideInPlace(chunkQuotient.data(), R + pos, chunk, V, n);
    TARN_CHECK("divide", chunkQuotient[chunk] == 0);
    lowlevel::copyDigits(q + pos, chunkQuotient.data(), chunk);
    if (pos == 0) break;
  }
  lowlevel::shiftRightBits(rem, R, s, n);
}

}  // namespace tarn::divide
