// Division by way of an approximate reciprocal, for long divisors and long quotients.
//
// The reciprocal of the normalised divisor V (n digits, top bit set) is floor(B^(2n) / V),
// B = 2^32. It is found by Newton's iteration X' = X + X (B^(2n) - V X) / B^(2n), starting from
// the reciprocal of the top half of V: each step doubles the correct digits, so the whole costs
// a few products of the final size. Every step carries one guard digit beyond the half, which
// keeps the error of the result to a few units instead of letting it grow with the depth.
//
// The quotient is then formed a chunk of up to n digits at a time from the top, like long
// division with B^n as its radix: the chunk is estimated from the top digits of the partial
// remainder times the reciprocal, multiplied back by the divisor, and corrected by adding or
// subtracting the divisor while the remainder is out of range. The corrections make the result
// exact whatever the estimate; the error bound only keeps them to a few passes.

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

// -1, 0 or +1 for a (la digits) against b (lb digits); high zero digits are allowed.
int compareLong(const Digit* a, std::size_t la, const Digit* b, std::size_t lb) noexcept {
  la = significantLength(a, la);
  lb = significantLength(b, lb);
  if (la != lb) return la < lb ? -1 : 1;
  return lowlevel::compareDigits(a, b, la);
}

// a (n digits) -= b (m <= n digits); the caller knows a >= b.
void subtractInPlace(Digit* a, std::size_t n, const Digit* b, std::size_t m) noexcept {
  m = std::min(significantLength(b, m), n);
  [[maybe_unused]] const Digit borrow = lowlevel::subDigitsUnequal(a, a, n, b, m);
  TARN_CHECK("divide", borrow == 0);
}

// W -= qc V for a window W (wLength digits) whose remainder by V (n digits) is W - qc V up to
// a few times V either way, from the product modulo M = B^k - 1: W - qc V mod M is the
// remainder when small, M minus its magnitude when negative, which the top bit tells apart
// (M is far above a few times V). qc is corrected until the remainder is not negative; the
// remainder is left in W, its digits above n zero.
void remainderModulo(Digit* W, std::size_t wLength, Digit* qc, std::size_t chunk, const Digit* V,
                     std::size_t n, std::size_t k, Digit* product, Digit* folded) {
  multiply::transformMultiplyModulo(product, k, qc, chunk, V, n);
  // W mod M: the digits from k on are added in again at the bottom.
  Digit* const F = folded;
  const std::size_t low = std::min(wLength, k);
  lowlevel::copyDigits(F, W, low);
  lowlevel::zeroDigits(F + low, k - low);
  if (wLength > k) {
    Digit carry = lowlevel::addDigitsUnequal(F, F, k, W + k, wLength - k);
    while (carry != 0) carry = lowlevel::addWord(F, F, carry, k);
  }
  // F - P mod M: a borrow out of the top means B^k was added, one more than M.
  if (lowlevel::subDigits(F, F, product, k) != 0) lowlevel::subWord(F, F, 1, k);
  if ((F[k - 1] >> (digitBits - 1)) != 0) {
    // Negative: -F is its magnitude; add V (and take one from qc) until it is not.
    lowlevel::notDigits(F, F, k);
    for (;;) {
      lowlevel::subWord(qc, qc, 1, chunk);
      if (compareLong(F, k, V, n) <= 0) {
        lowlevel::subDigits(F, V, F, n);
        break;
      }
      subtractInPlace(F, k, V, n);
    }
  }
  TARN_CHECK("divide", significantLength(F, k) <= n + 2);
  const std::size_t rest = std::min(significantLength(F, k), wLength);
  lowlevel::copyDigits(W, F, rest);
  lowlevel::zeroDigits(W + rest, wLength - rest);
}

}  // namespace

void approximateReciprocal(Digit* x, const Digit* v, std::size_t n) {
  TARN_CHECK("divide", n >= 1 && (v[n - 1] >> (digitBits - 1)) != 0);
  if (n <= thresholds::reciprocalBase) {
    // B^(2n) / v exactly, by long division.
    Scratch<Digit> u(2 * n + 1, true);
    u[2 * n] = 1;
    Scratch<Digit> rest(n);
    schoolbookDivide(x, n + 2, rest.data(), u.data(), 2 * n + 1, v, n);
    return;
  }
  // The top h digits of v, with h a guard digit above half of n.
  const std::size_t h = (n + 1) / 2 + 1;
  Scratch<Digit> xh(h + 2);
  approximateReciprocal(xh.data(), v + (n - h), h);
  const std::size_t xhLength = significantLength(xh.data(), h + 2);

  // E = B^(n + h) - v Xh, whose size is about B^(n + 1): Xh is close to B^(2h) / (top of v).
  // For long operands the product modulo M = B^k - 1 is enough (k a little above n digits, the
  // transform half as long): B^(n + h) - v Xh mod M is E when small, M - |E| when negative.
  const std::size_t k = multiply::transformAvailable && n + h >= thresholds::transformWrapped
                            ? multiply::transformModulusDigits(n + 4)
                            : 0;
  const bool wrapped = k != 0 && k <= n + h && xhLength <= k;
  const std::size_t pLength = wrapped ? k : n + h + 2;
  Scratch<Digit> e(pLength);
  bool negative;
  if (wrapped) {
    multiply::transformMultiplyModulo(e.data(), k, v, n, xh.data(), xhLength);
    // Modulo M, -P is the complement of P and B^(n + h) is B^(n + h - k); a carry out of the
    // top comes back in at the bottom.
    lowlevel::notDigits(e.data(), e.data(), k);
    const std::size_t j = n + h - k;
    Digit carry = lowlevel::addWord(e.data() + j, e.data() + j, 1, k - j);
    while (carry != 0) carry = lowlevel::addWord(e.data(), e.data(), carry, k);
    negative = (e[k - 1] >> (digitBits - 1)) != 0;
    if (negative) lowlevel::notDigits(e.data(), e.data(), k);
  } else {
    multiply::multiplyDigits(e.data(), pLength, v, n, xh.data(), xhLength);
    negative = e[n + h] != 0 || e[n + h + 1] != 0;
    if (negative) {
      lowlevel::subWord(e.data() + n + h, e.data() + n + h, 1, 2);
    } else {
      lowlevel::negateDigits(e.data(), e.data(), n + h);
    }
  }
  const std::size_t eLength = significantLength(e.data(), pLength);
  TARN_CHECK("divide", eLength <= n + 2);

  // X = Xh B^(n - h) +- Xh E / B^(2h), with the low h - 1 digits of E left out (they move the
  // correction by less than one unit).
  lowlevel::zeroDigits(x, n - h);
  lowlevel::copyDigits(x + (n - h), xh.data(), h + 2);
  const std::size_t dropped = h - 1;
  if (eLength > dropped) {
    const std::size_t etLength = eLength - dropped;
    const std::size_t cLength = xhLength + etLength;
    Scratch<Digit> c(cLength);
    multiply::multiplyDigits(c.data(), cLength, xh.data(), xhLength, e.data() + dropped, etLength);
    const std::size_t shift = h + 1;
    if (cLength > shift) {
      const Digit* correction = c.data() + shift;
      const std::size_t length = std::min(significantLength(correction, cLength - shift), n + 2);
      if (negative) {
        lowlevel::subDigitsUnequal(x, x, n + 2, correction, length);
      } else {
        lowlevel::addDigitsUnequal(x, x, n + 2, correction, length);
      }
    }
  }
  TARN_CHECK("divide", x[n + 1] == 0);
}

void prepareDivisor(Divisor& d, const Digit* v, std::size_t n, std::size_t precision) {
  TARN_CHECK("divide", precision >= 1 && precision <= n && v[n - 1] != 0);
  d.length = n;
  d.shift = static_cast<unsigned>(std::countl_zero(v[n - 1]));
  d.normalised = Scratch<Digit>(n);
  lowlevel::shiftLeftBits(d.normalised.data(), v, d.shift, n);
  d.precision = precision;
  d.reciprocal = Scratch<Digit>(precision + 2);
  approximateReciprocal(d.reciprocal.data(), d.normalised.data() + (n - precision), precision);
}

void newtonDivide(Digit* q, std::size_t qLength, Digit* rem, const Digit* u, std::size_t uLength,
                  const Digit* v, std::size_t vLength) {
  // The reciprocal of the top p digits of V, two guard digits more than a chunk of the quotient,
  // estimates each chunk to within a few units.
  const std::size_t m = uLength + 1 - vLength;
  Divisor d;
  prepareDivisor(d, v, vLength, std::min(vLength, std::min(m, vLength) + 2));
  newtonDivide(q, qLength, rem, u, uLength, d);
}

void newtonDivide(Digit* q, std::size_t qLength, Digit* rem, const Digit* u, std::size_t uLength,
                  const Divisor& d) {
  const std::size_t n = d.length;
  const unsigned s = d.shift;
  const Digit* const V = d.normalised.data();
  Scratch<Digit> remainder = shiftedDividend(u, uLength, s);
  Digit* const R = remainder.data();
  const std::size_t m = uLength + 1 - n;  // quotient digits
  TARN_CHECK("divide", m <= qLength);
  lowlevel::zeroDigits(q, qLength);

  // Chunks of k quotient digits, each estimated from the window's top digits times the
  // reciprocal of the top p digits of V.
  const std::size_t k = std::min(m, n);
  const std::size_t p = d.precision;
  TARN_CHECK("divide", p >= 2);
  const Digit* const reciprocal = d.reciprocal.data();
  const std::size_t xLength = significantLength(reciprocal, p + 2);

  Scratch<Digit> estimate(k + 2 + xLength);
  // Long products go through the transform, and there the remainder needs only the product
  // modulo B^wrap - 1 (half the transform): wrap digits hold the remainder with room to spare.
  const std::size_t wrap = multiply::transformAvailable && n + k >= thresholds::transformWrapped
                               ? multiply::transformModulusDigits(n + 4)
                               : 0;
  Scratch<Digit> product(std::max(n + k + 2, wrap));
  Scratch<Digit> folded(wrap);
  std::size_t chunk = m - (m - 1) / k * k;  // the top chunk takes what the others leave
  for (std::size_t pos = m - chunk;; pos -= k, chunk = k) {
    // The window W = R / B^pos, below V B^chunk.
    Digit* const W = R + pos;
    const std::size_t wLength = n + chunk;
    // Its top p + chunk digits over B^(n - p), times the reciprocal, over B^(2p). The low p - 2
    // of those digits move the estimate by less than 2 / B^2 and are left out.
    const std::size_t dropped = p - 2;
    const std::size_t tLength = chunk + 2 + xLength;
    multiply::multiplyDigits(estimate.data(), tLength, W + (n - 2), chunk + 2, reciprocal, xLength);
    Digit* const qc = estimate.data() + 2 * p - dropped;
    if (!lowlevel::allZero(qc + chunk, tLength - (2 * p - dropped) - chunk)) {
      // Above the largest possible chunk: the chunk is at most B^chunk - 1.
      for (std::size_t i = 0; i < chunk; ++i) qc[i] = digitMax;
    }
    if (wrap != 0) {
      remainderModulo(W, wLength, qc, chunk, V, n, wrap, product.data(), folded.data());
    } else {
      multiply::multiplyDigits(product.data(), wLength + 1, qc, chunk, V, n);
      while (compareLong(product.data(), wLength + 1, W, wLength) > 0) {
        lowlevel::subWord(qc, qc, 1, chunk);
        subtractInPlace(product.data(), wLength + 1, V, n);
      }
      subtractInPlace(W, wLength, product.data(), wLength + 1);
    }
    while (compareLong(W, wLength, V, n) >= 0) {
      lowlevel::addWord(qc, qc, 1, chunk);
      subtractInPlace(W, wLength, V, n);
    }
    lowlevel::copyDigits(q + pos, qc, chunk);
    if (pos == 0) break;
  }
  lowlevel::shiftRightBits(rem, R, s, n);
}

}  // namespace tarn::divide
