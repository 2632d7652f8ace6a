// Multiplication and division of a digit array by one digit.

#include <bit>
#include <cstdint>

#include "bigint/check.h"
#include "bigint/lowlevel.h"
#include "bigint/lowlevel_internal.h"

namespace tarn::lowlevel {

namespace {

#if TARN_LOWLEVEL_U128
// r = a * 2^s, 1 <= s <= 31, for arrays that do not overlap: each digit comes from two input
// digits and nothing is carried from one step to the next, so the compiler vectorises the loop.
// Multiplying by 256 this way took a third of the time of the 64-bit multiply loop (the t * 256
// of building a text digit by digit), and half that of the in-place shift.
Digit shiftLeftDistinct(Digit* __restrict r, const Digit* __restrict a, unsigned s,
                        std::size_t n) noexcept {
  const unsigned back = 32 - s;
  r[0] = a[0] << s;
  for (std::size_t i = 1; i < n; ++i) r[i] = (a[i] << s) | (a[i - 1] >> back);
  return a[n - 1] >> back;
}
#else
// mulWord without a 64 x 64 -> 128-bit product (the portable build, which WebAssembly runs):
// a 32 x 32 -> 64-bit product a digit, t = a[i] w + carry, carry = t >> 32 (t never exceeds
// 2^64 - 1). The products wait on nothing; the carry chain is an add and a shift a digit.
// Four digits a round through pointers that advance once a round, so that WebAssembly's
// constant load and store offsets do the addressing. Returns the carry word.
inline DoubleDigit mulChain(Digit* r, const Digit* a, Digit w, std::size_t n,
                            DoubleDigit carry) noexcept {
  for (const Digit* const end = a + (n & ~std::size_t{3}); a != end; a += 4, r += 4) {
    const DoubleDigit t0 = DoubleDigit{a[0]} * w + carry;
    r[0] = static_cast<Digit>(t0);
    const DoubleDigit t1 = DoubleDigit{a[1]} * w + (t0 >> 32);
    r[1] = static_cast<Digit>(t1);
    const DoubleDigit t2 = DoubleDigit{a[2]} * w + (t1 >> 32);
    r[2] = static_cast<Digit>(t2);
    const DoubleDigit t3 = DoubleDigit{a[3]} * w + (t2 >> 32);
    r[3] = static_cast<Digit>(t3);
    carry = t3 >> 32;
  }
  for (std::size_t i = 0; i < (n & 3); ++i) {
    const DoubleDigit t = DoubleDigit{a[i]} * w + carry;
    r[i] = static_cast<Digit>(t);
    carry = t >> 32;
  }
  return carry;
}

// The same for long arrays as two chains side by side: the low half and the high half, each
// from a carry of 0, then the low half's carry word added into the high half's digits (it dies
// out after a digit or two but for digits that are all ones). The sum is the product, whose
// carry word fits a digit, so the high chain's carry plus the carry out of that addition does
// too. Each chain still waits an add and a shift a digit, but the two overlap: under Node,
// 3500 digits took 0.55 ns a digit, against 0.75 for the one chain and 0.89 for the plain
// digit loop (0.60 with two digits a chain a round). Each half reads a position before it writes
// it, so r may be a.
Digit mulHalves(Digit* r, const Digit* a, Digit w, std::size_t n) noexcept {
  const std::size_t half = (n / 2) & ~std::size_t{3};
  const Digit* low = a;
  const Digit* high = a + half;
  Digit* lowOut = r;
  Digit* highOut = r + half;
  DoubleDigit lowCarry = 0;
  DoubleDigit highCarry = 0;
  for (const Digit* const end = a + half; low != end;
       low += 4, high += 4, lowOut += 4, highOut += 4) {
    const DoubleDigit t0 = DoubleDigit{low[0]} * w + lowCarry;
    const DoubleDigit u0 = DoubleDigit{high[0]} * w + highCarry;
    lowOut[0] = static_cast<Digit>(t0);
    highOut[0] = static_cast<Digit>(u0);
    const DoubleDigit t1 = DoubleDigit{low[1]} * w + (t0 >> 32);
    const DoubleDigit u1 = DoubleDigit{high[1]} * w + (u0 >> 32);
    lowOut[1] = static_cast<Digit>(t1);
    highOut[1] = static_cast<Digit>(u1);
    const DoubleDigit t2 = DoubleDigit{low[2]} * w + (t1 >> 32);
    const DoubleDigit u2 = DoubleDigit{high[2]} * w + (u1 >> 32);
    lowOut[2] = static_cast<Digit>(t2);
    highOut[2] = static_cast<Digit>(u2);
    const DoubleDigit t3 = DoubleDigit{low[3]} * w + (t2 >> 32);
    const DoubleDigit u3 = DoubleDigit{high[3]} * w + (u2 >> 32);
    lowOut[3] = static_cast<Digit>(t3);
    highOut[3] = static_cast<Digit>(u3);
    lowCarry = t3 >> 32;
    highCarry = u3 >> 32;
  }
  highCarry = mulChain(r + 2 * half, a + 2 * half, w, n - 2 * half, highCarry);
  DoubleDigit carry = lowCarry;
  for (std::size_t i = half; i < n && carry != 0; ++i) {
    const DoubleDigit s = DoubleDigit{r[i]} + carry;
    r[i] = static_cast<Digit>(s);
    carry = s >> 32;
  }
  return static_cast<Digit>(highCarry + carry);
}
#endif

}  // namespace

Digit mulWord(Digit* r, const Digit* a, Digit w, std::size_t n) noexcept {
#if !TARN_LOWLEVEL_U128
  // A power of two as the shift over 64-bit words, in place or not: without vector instructions
  // the digit-by-digit shift below (two loads and two shifts by a variable count a digit) took
  // 0.9 to 1.2 ns a digit under Node, the word shift 0.35 and the multiply 0.5.
  if ((w & (w - 1)) == 0 && w > 1) {
    return shiftLeftBits(r, a, static_cast<unsigned>(std::countr_zero(w)), n);
  }
  // Below this length the second chain's set-up and the carry's addition cost more than the
  // overlap gains.
  constexpr std::size_t halvesFrom = 128;
  if (n >= halvesFrom) return mulHalves(r, a, w, n);
  return static_cast<Digit>(mulChain(r, a, w, n, 0));
#else
  const auto rAt = reinterpret_cast<std::uintptr_t>(r);
  const auto aAt = reinterpret_cast<std::uintptr_t>(a);
  const std::size_t bytes = n * sizeof(Digit);
  if ((w & (w - 1)) == 0 && w > 1 && n > 0 && (rAt + bytes <= aAt || aAt + bytes <= rAt)) {
    return shiftLeftDistinct(r, a, static_cast<unsigned>(std::countr_zero(w)), n);
  }
  std::size_t i = 0;
  DoubleDigit carry = 0;
  if constexpr (haveU128) {
    // Two digits at a time: (2^64 - 1) * (2^32 - 1) + (2^32 - 1) < 2^96, so the carry stays
    // below 2^32 and is the same carry word as the digit-by-digit loop's.
    for (; i + 2 <= n; i += 2) {
      // Separate words and an explicit carry: one 128-bit sum makes GCC spill to the stack.
      std::uint64_t hi;
      std::uint64_t lo = mul64(load64(a + i), w, hi);
      lo += carry;
      store64(r + i, lo);
      carry = hi + (lo < carry ? 1 : 0);
    }
  }
  for (; i < n; ++i) {
    const DoubleDigit t = DoubleDigit{a[i]} * w + carry;
    r[i] = static_cast<Digit>(t);
    carry = t >> 32;
  }
  return static_cast<Digit>(carry);
#endif
}

#if TARN_LOWLEVEL_U128
namespace {

// divWord two digits at a time: long division in base 2^64 of X = a * 2^h by the normalised
// 64-bit divisor D = d * 2^h (top bit set), h = 32 + s, one 2-by-1 step per quotient word with
// the 64-bit reciprocal of D (Moeller and Granlund, algorithm 4). floor(X / D) = floor(a / d), so
// quotient word j is quotient digits 2j and 2j + 1, and the remainder comes out multiplied by 2^h.
// Word j of X is (A[j] << h) | (A[j - 1] >> (64 - h)) for the 64-bit words A of a; h is 32 to 63,
// so neither shift is ever 0 or 64 and the loop needs no case for them. The top bits of A make
// the first remainder, below D. Word j of the quotient is written after A[j] and A[j - 1] have
// been read, so q may be the same array as a.
// Measured against the digit-at-a-time lambdas this replaces: 10000 digits by 10 in half the
// time, level with the reference library's single-limb division.
Digit divWordWide(Digit* q, const Digit* a, Digit d, unsigned s, std::size_t n) noexcept {
  const unsigned h = 32 + s;
  const std::uint64_t divisor = static_cast<std::uint64_t>(d) << h;
  const std::uint64_t v = static_cast<std::uint64_t>(
      ((static_cast<U128>(~divisor) << 64) | ~std::uint64_t{0}) / divisor);
  const std::size_t words = (n + 1) / 2;
  const bool odd = (n & 1) != 0;
  // The 2-by-1 step of (rem, u) by divisor, rem < divisor.
  const auto step = [divisor, v](std::uint64_t& rem, std::uint64_t u) {
    std::uint64_t high;
    std::uint64_t low = mul64(v, rem, high);
    low += u;
    high += rem + 1 + (low < u ? 1 : 0);
    std::uint64_t quotient = high;
    std::uint64_t r = u - quotient * divisor;
    // Taken about half the time at random: as a branch it was mispredicted so often that the
    // loop ran at twice the latency of its dependency chain. A mask keeps it straight-line.
    const std::uint64_t over = std::uint64_t{0} - static_cast<std::uint64_t>(r > low);
    quotient += over;
    r += over & divisor;
    if (r >= divisor) [[unlikely]] {
      ++quotient;
      r -= divisor;
    }
    rem = r;
    return quotient;
  };
  std::uint64_t current = odd ? std::uint64_t{a[n - 1]} : load64(a + n - 2);
  std::uint64_t rem = current >> (64 - h);
  for (std::size_t j = words - 1; j > 0; --j) {
    const std::uint64_t below = load64(a + 2 * j - 2);
    const std::uint64_t word = step(rem, (current << h) | (below >> (64 - h)));
    if (odd && j == words - 1) {
      TARN_CHECK("lowlevel", (word >> 32) == 0);
      q[2 * j] = static_cast<Digit>(word);
    } else {
      store64(q + 2 * j, word);
    }
    current = below;
  }
  const std::uint64_t word = step(rem, current << h);
  if (odd && words == 1) {
    q[0] = static_cast<Digit>(word);
  } else {
    store64(q, word);
  }
  return static_cast<Digit>(rem >> h);
}

}  // namespace
#endif

Digit divWord(Digit* q, const Digit* a, Digit d, std::size_t n) noexcept {
  TARN_CHECK("lowlevel", d != 0);
  if (n == 0) return 0;
  if ((d & (d - 1)) == 0) {
    // A power of two: the quotient is a right shift, the remainder the low bits.
    const unsigned s = static_cast<unsigned>(std::countr_zero(d));
    const Digit low = a[0] & (d - 1);
    shiftRightBits(q, a, s, n);
    return low;
  }
  // Division by an invariant word with a precomputed reciprocal (Moeller and Granlund, "Improved
  // division by invariant integers", 2011, algorithm 4), on the dividend and divisor both shifted
  // left so that the divisor's top bit is set. The quotient digits are those of the plain
  // digit-by-digit division; the remainder is shifted back at the end.
  const unsigned s = static_cast<unsigned>(std::countl_zero(d));
#if TARN_LOWLEVEL_U128
  if constexpr (haveU128) {
    if (n >= 8) return divWordWide(q, a, d, s, n);
  }
#endif
  const Digit dn = d << s;
  const Digit v = static_cast<Digit>(~DoubleDigit{0} / dn - (DoubleDigit{1} << 32));
  // Remainder (of the shifted dividend) starts with the bits shifted out of the top digit.
  Digit rem = s == 0 ? 0 : a[n - 1] >> (32 - s);
  for (std::size_t i = n; i-- > 0;) {
    Digit u0 = a[i] << s;
    if (s != 0 && i > 0) u0 |= a[i - 1] >> (32 - s);
    // 2/1 division of (rem, u0) by dn, rem < dn.
    const DoubleDigit p = DoubleDigit{v} * rem + ((DoubleDigit{rem} << 32) | u0);
    Digit q1 = static_cast<Digit>(p >> 32) + 1;
    const Digit q0 = static_cast<Digit>(p);
    Digit r = u0 - q1 * dn;
    if (r > q0) {
      --q1;
      r += dn;
    }
    if (r >= dn) [[unlikely]] {
      ++q1;
      r -= dn;
    }
    q[i] = q1;
    rem = r;
  }
  return rem >> s;
}

}  // namespace tarn::lowlevel
