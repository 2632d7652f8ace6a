// Zimmermann's Karatsuba square root ("Karatsuba Square Root", INRIA RR-3805, 1999): with
// a = ah 4^k + a1 2^k + a0 (a1, a0 below 2^k) and the root s' and remainder r' of ah, the root is
// s' 2^k + q for the quotient q of (r' 2^k + a1) by 2 s', less one when the remainder comes out
// negative. That holds when s' >= 2^(k-1), that is when ah has at least 2k - 1 bits, which any
// k <= (bits + 1) / 4 gives. A level costs a division of half the length by a quarter and the
// square of a quarter, where Newton's iteration would divide the whole value by half of it.

#include "bigint/isqrt_karatsuba.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>

#include "bigint/check.h"
#include "bigint/int_number_theory.h"
#include "bigint/scratch.h"

namespace tarn::isqrtreduce {

namespace {

// isqrt of a value below 2^64, in machine arithmetic: the double estimate corrected both ways.
std::uint64_t isqrtWord(std::uint64_t n) noexcept {
  auto r = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
  while (r > 0 && (r > 0xFFFFFFFFu || r * r > n)) --r;
  while (r < 0xFFFFFFFFu && (r + 1) * (r + 1) <= n) ++r;
  return r;
}

#if defined(__SIZEOF_INT128__) && !defined(TARN_BIGINT_PORTABLE)
constexpr bool wideBase = true;
__extension__ typedef unsigned __int128 Wide;

Int intOfWide(Wide v) {
  Digit digits[4];
  for (Digit& d : digits) {
    d = static_cast<Digit>(v);
    v >>= 32;
  }
  return Int(std::span<const Digit>(digits), false);
}

// The root and remainder of a value below 2^128 (the bottom two levels of the recursion, whose
// every Int would be a heap value): Newton's iteration from above, which stops at the floor of
// the root, started from the double estimate raised past its rounding error.
RootAndRemainder rootAndRemainderWide(const Int& a) {
  Wide n = 0;
  for (std::uint32_t i = 4; i-- > 0;) n = (n << 32) | a.digitAt(i);
  const double estimate = std::sqrt(static_cast<double>(n)) * (1 + 0x1p-48) + 2;
  Wide x = estimate >= 0x1p64 ? Wide{~std::uint64_t{0}} : static_cast<Wide>(estimate);
  for (;;) {
    const Wide next = (x + n / x) / 2;
    if (next >= x) break;
    x = next;
  }
  TARN_CHECK("bigint_isqrt", x * x <= n && n - x * x <= 2 * x);
  return {intOfWide(x), intOfWide(n - x * x)};
}
#else
constexpr bool wideBase = false;
RootAndRemainder rootAndRemainderWide(const Int&) {
  return {};
}
#endif

// Digits from .. to - 1 of a non-negative x, as a non-negative value.
Int digitSlice(const Int& x, std::uint32_t from, std::uint32_t to) {
  const std::uint32_t length = x.size() - 1;
  from = std::min(from, length);
  to = std::min(to, length);
  return Int(std::span<const Digit>(x.digits() + from, to - from), false);
}

// high B^words + low for non-negative values with low < B^words: the digits side by side.
Int concatenate(const Int& high, const Int& low, std::uint32_t words) {
  const std::uint32_t lowLength = std::min(low.size() - 1, words);
  const std::uint32_t highLength = high.size() - 1;
  Scratch<Digit, 256> digits(words + highLength);
  std::copy_n(low.digits(), lowLength, digits.data());
  std::fill_n(digits.data() + lowLength, words - lowLength, Digit{0});
  std::copy_n(high.digits(), highLength, digits.data() + words);
  return Int(std::span<const Digit>(digits.data(), digits.size()), false);
}

RootAndRemainder correct(RootAndRemainder result) {
  while (result.remainder.isNegative()) {
    // (s - 1)^2 = s^2 - 2s + 1: the remainder grows by 2s - 1.
    result.remainder = result.remainder.add(result.root.shiftLeftInt(1)).subtractInt(1);
    result.root = result.root.subtractInt(1);
  }
  TARN_CHECK("bigint_isqrt", result.remainder <= result.root.shiftLeftInt(1));
  return result;
}

}  // namespace

namespace {

// A level of the recursion before its correction: the root s' 2^k + q, which is the root or one
// more, and u 2^k + a0, from which q^2 is still to be taken to make the remainder.
struct Level {
  Int root;
  Int low;
  Int q;
};

// For a of more than 128 bits (more than 64 without 128-bit arithmetic).
Level level(const Int& a) {
  const std::uint64_t k = (bitLength(a) + 1) / 4;
  if (k >= 32) {
    // k rounded down to whole digits: the three parts are slices of a's digits and the sums
    // by powers of 2^k are digits side by side, with no shifts or masks.
    const auto words = static_cast<std::uint32_t>(k / 32);
    const RootAndRemainder high = rootAndRemainder(digitSlice(a, 2 * words, a.size()));
    Int u;
    Int q = Int::divMod(concatenate(high.remainder, digitSlice(a, words, 2 * words), words),
                        high.root.shiftLeftInt(1), u, Rounding::truncate);
    // q <= 2^k: the root is a concatenation unless q is 2^k itself.
    Int root = q.size() - 1 <= words ? concatenate(high.root, q, words)
                                     : (high.root << Int(k / 32 * 32)).add(q);
    return {std::move(root), concatenate(u, digitSlice(a, 0, words), words), std::move(q)};
  }
  const Int mask = (Int(1) << Int(k)).subtractInt(1);
  const RootAndRemainder high = rootAndRemainder(a >> Int(2 * k));
  Int u;
  Int q = Int::divMod((high.remainder << Int(k)).add((a >> Int(k)).and_(mask)),
                      high.root.shiftLeftInt(1), u, Rounding::truncate);
  return {(high.root << Int(k)).add(q), (u << Int(k)).add(a.and_(mask)), std::move(q)};
}

// The sign of low - q^2 (+1 for zero or more, -1 below zero) when the leading 63 bits of q
// settle it, else 0: with q = qh 2^t + ql, qh^2 4^t <= q^2 < (qh + 1)^2 4^t, and low lies in
// [lh 4^t, (lh + 1) 4^t) for lh = low >> 2t.
int signAgainstSquare(const Int& low, const Int& q) {
  const std::uint64_t qBits = bitLength(q);
  if (qBits <= 63) return 0;
  const std::uint64_t t = qBits - 63;
  const Int qh = q >> Int(t);
  const Int lh = low >> Int(2 * t);
  if (lh >= qh.addInt(1).multiply(qh.addInt(1))) return 1;
  if (lh.addInt(1) <= qh.multiply(qh)) return -1;
  return 0;
}

}  // namespace

RootAndRemainder rootAndRemainder(const Int& a) {
  if (a.fitsUlong()) {
    const std::uint64_t n = a.toUlong();
    const std::uint64_t root = isqrtWord(n);
    return {Int(root), Int(n - root * root)};
  }
  if (wideBase && bitLength(a) <= 128) return rootAndRemainderWide(a);
  Level l = level(a);
  return correct({std::move(l.root), l.low.subtract(l.q.multiply(l.q))});
}

Int root(const Int& a) {
  if (a.fitsUlong() || (wideBase && bitLength(a) <= 128)) return rootAndRemainder(a).root;
  Level l = level(a);
  // The top level needs the remainder's sign only, and the leading bits of q^2 mostly settle it:
  // the square of a quarter of the length is saved. A negative remainder takes one correction:
  // with s' >= 2^(k-1), q^2 - (u 2^k + a0) is at most 2 root - 1.
  const int sign = signAgainstSquare(l.low, l.q);
  if (sign > 0) return std::move(l.root);
  if (sign < 0) return l.root.subtractInt(1);
  return correct({std::move(l.root), l.low.subtract(l.q.multiply(l.q))}).root;
}

}  // namespace tarn::isqrtreduce
