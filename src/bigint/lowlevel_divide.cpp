// Long division of digit arrays: the method for short quotients and short divisors, and the base
// case of the methods of divide.h.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#include "bigint/check.h"
#include "bigint/lowlevel.h"
#include "bigint/lowlevel_internal.h"
#include "bigint/residue.h"
#include "bigint/scratch.h"

namespace tarn::lowlevel {

namespace {

#if !TARN_LOWLEVEL_U128
// r = u - v * w over n digits without a 64 x 64 product (the portable build, which
// WebAssembly runs); returns the word to subtract from the digit above. One 64-bit multiply-add
// a digit, t = v[i] w + ~u[i] + carry: its low digit is the complement of the difference's digit
// and its high digit the next carry (the number of 2^32 borrowed). t never exceeds 2^64 - 1
// ((2^32 - 1)^2 + 2 (2^32 - 1)), so nothing is lost, and the chain from digit to digit is an add
// and a shift, as in mulWord. Four digits a round through pointers, for WebAssembly's constant
// offsets. Under Node, 3000 digits: 1.0 ns a digit, against 2.7 for mulWord and then
// subDigits. Each digit of u is read before r's is written, so r may be u. Unlike mulWord it
// stays one chain for long arrays: with three arrays and two carries, two chains side by side
// ran V8 short of registers (3500 digits, 1.2 ns a digit against 1.0).
Digit subMulInto(Digit* r, const Digit* u, const Digit* v, Digit w, std::size_t n) noexcept {
  DoubleDigit carry = 0;
  for (const Digit* const end = v + (n & ~std::size_t{3}); v != end; u += 4, v += 4, r += 4) {
    const DoubleDigit t0 = DoubleDigit{v[0]} * w + static_cast<Digit>(~u[0]) + carry;
    r[0] = ~static_cast<Digit>(t0);
    const DoubleDigit t1 = DoubleDigit{v[1]} * w + static_cast<Digit>(~u[1]) + (t0 >> 32);
    r[1] = ~static_cast<Digit>(t1);
    const DoubleDigit t2 = DoubleDigit{v[2]} * w + static_cast<Digit>(~u[2]) + (t1 >> 32);
    r[2] = ~static_cast<Digit>(t2);
    const DoubleDigit t3 = DoubleDigit{v[3]} * w + static_cast<Digit>(~u[3]) + (t2 >> 32);
    r[3] = ~static_cast<Digit>(t3);
    carry = t3 >> 32;
  }
  for (std::size_t i = 0; i < (n & 3); ++i) {
    const DoubleDigit t = DoubleDigit{v[i]} * w + static_cast<Digit>(~u[i]) + carry;
    r[i] = ~static_cast<Digit>(t);
    carry = t >> 32;
  }
  return static_cast<Digit>(carry);
}

#endif

// u[0..n-1] -= v * w; returns the word to subtract from u[n] (the high product word plus the
// borrow). Together with that subtraction this is "T = V * w; U[j..j+n] -= T, borrow dropped".
Digit subMulWord(Digit* u, const Digit* v, Digit w, std::size_t n) noexcept {
#if !TARN_LOWLEVEL_U128
  return subMulInto(u, u, v, w, n);
#else
  std::size_t i = 0;
  DoubleDigit carry = 0;
  if constexpr (haveU128) {
    for (; i + 2 <= n; i += 2) {
      std::uint64_t hi;
      std::uint64_t lo = mul64(load64(v + i), w, hi);
      lo += carry;
      hi += lo < carry ? 1 : 0;
      const std::uint64_t x = load64(u + i);
      store64(u + i, x - lo);
      carry = hi + (x < lo ? 1 : 0);
    }
  }
  for (; i < n; ++i) {
    const DoubleDigit t = DoubleDigit{v[i]} * w + carry;
    const Digit lo = static_cast<Digit>(t);
    const Digit x = u[i];
    u[i] = x - lo;
    carry = (t >> 32) + (x < lo ? 1 : 0);
  }
  return static_cast<Digit>(carry);
#endif
}

}  // namespace

#if TARN_LOWLEVEL_U128
namespace {

// Long division on 64-bit words (two digits each), for little-endian machines with 128-bit
// intermediates. It is Knuth's Algorithm D with one quotient word per step, and each estimate is
// the quotient of the window's top three words by the divisor's top two, formed with a
// precomputed reciprocal (Moller and Granlund, "Improved division by invariant integers", 2011:
// the 3-by-2 division and its reciprocal). That estimate is never too low and at most one too
// high, so a step is one fused multiply-subtract pass over the divisor and, rarely, one
// add-back. A quarter of the digit products of the digit-by-digit form, and no correction loop.
// Quotient and remainder are unique, so the results are those of the digit-by-digit form.

// The reciprocal floor((2^128 - 1) / d) - 2^64 of a normalised word d (top bit set).
inline std::uint64_t reciprocalWord(std::uint64_t d) noexcept {
  return static_cast<std::uint64_t>(((static_cast<U128>(~d) << 64) | ~std::uint64_t{0}) / d);
}

// The reciprocal floor((2^192 - 1) / (d1, d0)) - 2^64 for the 3-by-2 division.
std::uint64_t reciprocal3by2(std::uint64_t d1, std::uint64_t d0) noexcept {
  std::uint64_t v = reciprocalWord(d1);
  std::uint64_t p = d1 * v;
  p += d0;
  if (p < d0) {
    --v;
    if (p >= d1) {
      --v;
      p -= d1;
    }
    p -= d1;
  }
  const U128 t = static_cast<U128>(v) * d0;
  const auto t1 = static_cast<std::uint64_t>(t >> 64);
  const auto t0 = static_cast<std::uint64_t>(t);
  p += t1;
  if (p < t1) {
    --v;
    if (p > d1 || (p == d1 && t0 >= d0)) --v;
  }
  return v;
}

// The quotient of (u2, u1, u0) by (d1, d0), which requires (u2, u1) < (d1, d0).
inline std::uint64_t divide3by2(std::uint64_t u2, std::uint64_t u1, std::uint64_t u0,
                                std::uint64_t d1, std::uint64_t d0, std::uint64_t v) noexcept {
  const U128 q = static_cast<U128>(v) * u2 + ((static_cast<U128>(u2) << 64) | u1);
  auto q1 = static_cast<std::uint64_t>(q >> 64);
  const auto q0 = static_cast<std::uint64_t>(q);
  const std::uint64_t r1 = u1 - q1 * d1;
  const U128 d = (static_cast<U128>(d1) << 64) | d0;
  U128 r = ((static_cast<U128>(r1) << 64) | u0) - d - static_cast<U128>(d0) * q1;
  ++q1;
  if (static_cast<std::uint64_t>(r >> 64) >= q0) {
    --q1;
    r += d;
  }
  if (r >= d) [[unlikely]]
    ++q1;
  return q1;
}

// u[0..n-1] += v[0..n-1]; returns the carry.
inline std::uint64_t addWordsBack(std::uint64_t* u, const std::uint64_t* v,
                                  std::size_t n) noexcept {
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const U128 t = static_cast<U128>(u[i]) + v[i] + carry;
    u[i] = static_cast<std::uint64_t>(t);
    carry = static_cast<std::uint64_t>(t >> 64);
  }
  return carry;
}

// Digit-array a (n digits) as `words` 64-bit words shifted left by s bits (0 <= s <= 63) into
// r; returns the bits shifted out of the top.
std::uint64_t loadShiftedWords(std::uint64_t* r, const Digit* a, std::size_t n, unsigned s,
                               std::size_t words) noexcept {
  std::uint64_t previous = 0;
  for (std::size_t k = 0; k < words; ++k) {
    const std::uint64_t low = 2 * k < n ? a[2 * k] : 0;
    const std::uint64_t high = 2 * k + 1 < n ? a[2 * k + 1] : 0;
    const std::uint64_t x = low | (high << 32);
    r[k] = s == 0 ? x : (x << s) | (previous >> (64 - s));
    previous = x;
  }
  return s == 0 ? 0 : previous >> (64 - s);
}

void divModWords(Digit* q, std::size_t qLength, Digit* rem, const Digit* u, std::size_t uLength,
                 const Digit* v, std::size_t vLength) {
  const std::size_t uWords = (uLength + 1) / 2;
  const std::size_t n = (vLength + 1) / 2;
  Scratch<std::uint64_t, 128> scratch(uWords + 1 + n);
  std::uint64_t* const U = scratch.data();
  std::uint64_t* const V = U + uWords + 1;

  // Normalise: the divisor's top word gets its top bit set; U gains one word on top.
  const std::uint64_t vTop = (vLength % 2 == 0 ? std::uint64_t{v[vLength - 1]} << 32 : 0) |
                             (vLength % 2 == 0 ? v[vLength - 2] : v[vLength - 1]);
  const auto s = static_cast<unsigned>(std::countl_zero(vTop));
  loadShiftedWords(V, v, vLength, s, n);
  U[uWords] = loadShiftedWords(U, u, uLength, s, uWords);

  zeroDigits(q, qLength);
  const auto putQuotient = [q, qLength](std::size_t j, std::uint64_t word) {
    if (2 * j < qLength) q[2 * j] = static_cast<Digit>(word);
    if (2 * j + 1 < qLength) q[2 * j + 1] = static_cast<Digit>(word >> 32);
    TARN_CHECK("lowlevel", 2 * j + 1 < qLength || (word >> 32) == 0);
    TARN_CHECK("lowlevel", 2 * j < qLength || word == 0);
  };

  const std::uint64_t d1 = V[n - 1];
  if (n == 1) {
    // A one-word divisor: the 2-by-1 division with its reciprocal, word by word from the top.
    const std::uint64_t inverse = reciprocalWord(d1);
    std::uint64_t r = U[uWords];
    for (std::size_t j = uWords; j-- > 0;) {
      const U128 p = static_cast<U128>(inverse) * r + ((static_cast<U128>(r) << 64) | U[j]);
      std::uint64_t q1 = static_cast<std::uint64_t>(p >> 64) + 1;
      std::uint64_t rest = U[j] - q1 * d1;
      if (rest > static_cast<std::uint64_t>(p)) {
        --q1;
        rest += d1;
      }
      if (rest >= d1) [[unlikely]] {
        ++q1;
        rest -= d1;
      }
      r = rest;
      putQuotient(j, q1);
    }
    U[0] = r;
  } else {
    const std::uint64_t d0 = V[n - 2];
    const std::uint64_t inverse = reciprocal3by2(d1, d0);
    const SubMulWords subMulWords = subMulWordsKernel();
    for (std::size_t j = uWords + 1 - n; j-- > 0;) {
      std::uint64_t* const window = U + j;  // n + 1 words, below V * 2^64
      const std::uint64_t u2 = window[n];
      const std::uint64_t u1 = window[n - 1];
      // With (u2, u1) = (d1, d0) the quotient word is 2^64 - 1 exactly.
      const std::uint64_t estimate = (u2 == d1 && u1 == d0)
                                         ? ~std::uint64_t{0}
                                         : divide3by2(u2, u1, window[n - 2], d1, d0, inverse);
      std::uint64_t word = estimate;
      const std::uint64_t high = subMulWords(window, V, estimate, n);
      if (high > window[n]) [[unlikely]] {
        // One too high: add the divisor back once.
        --word;
        window[n] = window[n] - high + addWordsBack(window, V, n);
      } else {
        window[n] -= high;
      }
      TARN_CHECK("lowlevel", window[n] == 0);
      putQuotient(j, word);
    }
  }

  // The remainder, shifted back, as digits.
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint64_t above = k + 1 < n ? U[k + 1] : 0;
    const std::uint64_t x = s == 0 ? U[k] : (U[k] >> s) | (above << (64 - s));
    if (2 * k < vLength) rem[2 * k] = static_cast<Digit>(x);
    if (2 * k + 1 < vLength) rem[2 * k + 1] = static_cast<Digit>(x >> 32);
  }
}

}  // namespace
#endif

}  // namespace tarn::lowlevel

namespace tarn::lowlevel {

Digit divideShortQuotient(Digit* r, const Digit* u, std::size_t uLength, const Digit* v,
                          std::size_t n) noexcept {
  TARN_CHECK("lowlevel", n >= 3 && (uLength == n || (uLength == n + 1 && u[n] < v[n - 1])));
  __extension__ typedef unsigned __int128 Wide;
  // The top four digits of u by the top three of v give an estimate q' with q <= q' <= q + 2
  // (the three digits are at least 2^64, so their truncation moves a quotient below 2^33 by
  // less than 2), and u - q' v (a product pass and a subtraction pass, or one fused pass in the
  // portable build), with v added back while it is negative, gives q and the remainder.
  const Wide top = (Wide{uLength > n ? u[n] : 0u} << 96) | (Wide{u[n - 1]} << 64) |
                   (Wide{u[n - 2]} << 32) | u[n - 3];
  const Wide divisorTop = (Wide{v[n - 1]} << 64) | (Wide{v[n - 2]} << 32) | v[n - 3];
  const Wide estimate = top / divisorTop;
  Digit q = estimate > digitMax ? digitMax : static_cast<Digit>(estimate);
  Digit borrow;
#if !TARN_LOWLEVEL_U128
  // u - q' v in one pass; the digit above is u's top digit (or 0) less the carry word, and the
  // difference is negative exactly when that subtraction borrows.
  {
    const Digit high = subMulInto(r, u, v, q, n);
    const Digit uTop = uLength > n ? u[n] : 0;
    r[n] = uTop - high;
    borrow = uTop < high ? 1 : 0;
  }
#else
  r[n] = mulWord(r, v, q, n);
  if (uLength > n) {
    borrow = subDigits(r, u, r, n + 1);
  } else {
    borrow = subDigits(r, u, r, n);
    const Digit high = r[n];
    r[n] = 0 - high - borrow;
    borrow = (high | borrow) != 0 ? 1 : 0;
  }
#endif
  // A negative difference in n + 1 digits of two's complement: adding v carries out of the top
  // exactly when the sum is no longer negative.
  while (borrow != 0) {
    --q;
    const Digit carry = addDigits(r, r, v, n);
    r[n] += carry;
    borrow = (carry != 0 && r[n] == 0) ? 0 : 1;
  }
  return q;
}

namespace {
void longDivision(Digit* q, std::size_t qLength, Digit* rem, const Digit* u, std::size_t uLength,
                  const Digit* v, std::size_t vLength);
}  // namespace

void divModDigits(Digit* q, std::size_t qLength, Digit* rem, std::size_t remLength, const Digit* u,
                  std::size_t uLength, const Digit* v, std::size_t vLength) {
  TARN_CHECK("lowlevel", vLength >= 1);
  TARN_CHECK("lowlevel", uLength >= vLength);
  TARN_CHECK("lowlevel", qLength >= uLength - vLength + 1);
  TARN_CHECK("lowlevel", qLength <= uLength + 1);
  TARN_CHECK("lowlevel", remLength >= vLength);
  TARN_CHECK("lowlevel", v[vLength - 1] != 0);
  (void)remLength;
  longDivision(q, qLength, rem, u, uLength, v, vLength);
  TARN_CHECK("lowlevel", residue::divisionAgrees(u, uLength, q, qLength, v, vLength, rem, vLength));
  TARN_CHECK("lowlevel", compareDigits(rem, v, vLength) < 0);
}

namespace {

void longDivision(Digit* q, std::size_t qLength, Digit* rem, const Digit* u, std::size_t uLength,
                  const Digit* v, std::size_t vLength) {
#if TARN_LOWLEVEL_U128
  if constexpr (haveU128) {
    divModWords(q, qLength, rem, u, uLength, v, vLength);
    return;
  }
#endif
  // The digit-by-digit form, for machines without 128-bit intermediates. U gets one digit more
  // than u for the normalising shift; the product of a quotient digit and V is subtracted in the
  // same pass that forms it (subMulWord), so no product row is kept.
  Scratch<Digit, 192> scratch(uLength + 1 + vLength, true);
  Digit* const U = scratch.data();
  Digit* const V = U + uLength + 1;

  // Normalise: the divisor's top digit gets its top bit set, which keeps the estimates below
  // within a few units of the quotient digit.
  const unsigned s = static_cast<unsigned>(std::countl_zero(v[vLength - 1]));
  shiftLeftBits(V, v, s, vLength);
  U[uLength] = shiftLeftBits(U, u, s, uLength);
  zeroDigits(q, qLength);

  // One quotient digit per position, estimated from below (the top two window digits over the
  // divisor's top digit plus one) and corrected upwards.
  const Digit top = V[vLength - 1];
  for (std::size_t j = uLength + 1 - vLength; j-- > 0;) {
    Digit* const window = U + j;  // vLength + 1 digits: window[0 .. vLength]
    Digit estimate;
    if (top == digitMax) {
      estimate = window[vLength];
    } else {
      const DoubleDigit high = (DoubleDigit{window[vLength]} << 32) | window[vLength - 1];
      estimate = static_cast<Digit>(high / (DoubleDigit{top} + 1));
    }
    if (estimate != 0) window[vLength] -= subMulWord(window, V, estimate, vLength);
    while (window[vLength] != 0 || compareDigits(window, V, vLength) >= 0) {
      ++estimate;
      window[vLength] -= subDigits(window, window, V, vLength);
    }
    if (j < qLength) q[j] = estimate;
  }

  // The remainder, shifted back.
  shiftRightBits(rem, U, s, vLength);
}

}  // namespace

}  // namespace tarn::lowlevel
