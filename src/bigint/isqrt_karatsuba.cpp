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
#include <cstddef>
#include <cstdint>
#include <span>

#include "bigint/check.h"
#include "bigint/divide.h"
#include "bigint/int_number_theory.h"
#include "bigint/lowlevel.h"
#include "bigint/multiply.h"
#include "bigint/residue.h"
#include "bigint/scratch.h"

namespace tarn::isqrtreduce {

namespace {

// Values of fewer than this many digits go through Int; longer ones through digit arrays, where
// a level costs one scratch allocation instead of a dozen Int values (the profile at a thousand
// decimal digits was mostly allocation). From it on k is at least two digits, so the divisor
// 2 s' has at least three and the division is the library's general one.
constexpr std::size_t digitLevelFrom = 9;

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

// One level on Int values, for a of more than 128 bits (more than 64 without 128-bit
// arithmetic) and fewer than digitLevelFrom digits.
RootAndRemainder shortLevel(const Int& a) {
  const std::uint64_t k = (bitLength(a) + 1) / 4;
  if (k >= 32) {
    // k rounded down to whole digits: the three parts are slices of a's digits and the sums
    // by powers of 2^k are digits side by side, with no shifts or masks.
    const auto words = static_cast<std::uint32_t>(k / 32);
    const RootAndRemainder high = rootAndRemainder(digitSlice(a, 2 * words, a.size()));
    Int u;
    const Int q = Int::divMod(concatenate(high.remainder, digitSlice(a, words, 2 * words), words),
                              high.root.shiftLeftInt(1), u, Rounding::truncate);
    // q <= 2^k: the root is a concatenation unless q is 2^k itself.
    Int root = q.size() - 1 <= words ? concatenate(high.root, q, words)
                                     : (high.root << Int(k / 32 * 32)).add(q);
    return correct(
        {std::move(root), concatenate(u, digitSlice(a, 0, words), words).subtract(q.multiply(q))});
  }
  const Int mask = (Int(1) << Int(k)).subtractInt(1);
  const RootAndRemainder high = rootAndRemainder(a >> Int(2 * k));
  Int u;
  const Int q = Int::divMod((high.remainder << Int(k)).add((a >> Int(k)).and_(mask)),
                            high.root.shiftLeftInt(1), u, Rounding::truncate);
  return correct(
      {(high.root << Int(k)).add(q), (u << Int(k)).add(a.and_(mask)).subtract(q.multiply(q))});
}

RootAndRemainder shortRootAndRemainder(const Int& a) {
  if (a.fitsUlong()) {
    const std::uint64_t n = a.toUlong();
    const std::uint64_t root = isqrtWord(n);
    return {Int(root), Int(n - root * root)};
  }
  if (wideBase && bitLength(a) <= 128) return rootAndRemainderWide(a);
  return shortLevel(a);
}

struct Lengths {
  std::size_t root, remainder;
};

// Room for the root and the remainder of n digits, and a few digits of working space.
constexpr std::size_t rootRoom(std::size_t n) {
  return (n + 1) / 2 + 2;
}
constexpr std::size_t remainderRoom(std::size_t n) {
  return (n + 1) / 2 + 3;
}

Lengths copyOut(const RootAndRemainder& result, Digit* s, Digit* r) {
  const std::size_t rootLength = result.root.size() - 1;
  const std::size_t remainderLength = result.remainder.size() - 1;
  lowlevel::copyDigits(s, result.root.digits(), rootLength);
  lowlevel::copyDigits(r, result.remainder.digits(), remainderLength);
  return {lowlevel::significantLength(s, rootLength),
          lowlevel::significantLength(r, remainderLength)};
}

int compareLengths(const Digit* a, std::size_t la, const Digit* b, std::size_t lb) {
  if (la != lb) return la < lb ? -1 : 1;
  return lowlevel::compareDigits(a, b, la);
}

// Whether s^2 + r = a modulo the check primes and r <= 2 s: the internal check of a level.
[[maybe_unused]] bool rootAgrees(const Digit* s, std::size_t ls, const Digit* r, std::size_t lr,
                                 const Digit* a, std::size_t n) {
  for (std::uint64_t p : residue::checkPrimes) {
    const std::uint64_t root = residue::of(s, ls, p);
    if ((root * root % p + residue::of(r, lr, p)) % p != residue::of(a, n, p)) return false;
  }
  return lr <= ls + 1;
}

#if defined(__SIZEOF_INT128__) && !defined(TARN_BIGINT_PORTABLE)
// Bits shift .. shift + 63 of the n digits at x.
std::uint64_t bitsAt(const Digit* x, std::size_t n, std::uint64_t shift) noexcept {
  std::uint64_t bits = 0;
  const std::size_t first = shift / 32;
  const auto offset = static_cast<int>(shift % 32);
  for (std::size_t i = first; i < n && i < first + 3; ++i) {
    const std::uint64_t digit = x[i];
    const int at = static_cast<int>(i - first) * 32 - offset;
    if (at < 64) bits |= at >= 0 ? digit << at : digit >> -at;
  }
  return bits;
}
#endif

// The sign of low - q^2 (+1 for zero or more, -1 below zero) when the leading 63 bits of q
// settle it, else 0: with q = qh 2^t + ql, qh^2 4^t <= q^2 < (qh + 1)^2 4^t, and low lies in
// [lh 4^t, (lh + 1) 4^t) for lh = low >> 2t. Without 128-bit arithmetic it is always 0.
int signAgainstSquare(const Digit* low, std::size_t ll, const Digit* q, std::size_t lq) {
  if (lq == 0) return 1;
#if defined(__SIZEOF_INT128__) && !defined(TARN_BIGINT_PORTABLE)
  const std::uint64_t qBits = std::uint64_t{lq - 1} * 32 + std::bit_width(q[lq - 1]);
  if (qBits <= 63) return 0;
  const std::uint64_t t = qBits - 63;
  const std::uint64_t qh = bitsAt(q, lq, t);  // below 2^63
  const std::uint64_t lowBits =
      ll == 0 ? 0 : std::uint64_t{ll - 1} * 32 + std::bit_width(low[ll - 1]);
  Wide lh = 0;
  if (lowBits > 2 * t) {
    if (lowBits - 2 * t > 127) return 1;  // lh >= 2^127 > (qh + 1)^2
    lh = Wide{bitsAt(low, ll, 2 * t + 64)} << 64 | bitsAt(low, ll, 2 * t);
  }
  if (lh >= Wide{qh + 1} * (qh + 1)) return 1;
  if (lh + 1 <= Wide{qh} * qh) return -1;
#else
  (void)low;
  (void)ll;
  (void)q;
#endif
  return 0;
}

// The root (into s, rootRoom(n) digits) and the remainder (into r, remainderRoom(n) digits) of
// the n digits at a, by the same level as above on digit arrays; returns their significant
// lengths. With rootOnly the remainder may be left out (its length 0): the top level needs its
// sign only, which the leading bits of q^2 mostly settle, and so saves the square of a quarter
// of the length. A negative remainder takes one correction: with s' >= 2^(k-1),
// q^2 - (u 2^k + a0) is at most 2 root - 1.
Lengths rootAndRemainderDigits(Digit* s, Digit* r, const Digit* a, std::size_t n, bool rootOnly) {
  using namespace lowlevel;
  n = significantLength(a, n);
  if (n < digitLevelFrom) {
    return copyOut(shortRootAndRemainder(Int(std::span<const Digit>(a, n), false)), s, r);
  }
  const std::uint64_t bits = std::uint64_t{n - 1} * 32 + std::bit_width(a[n - 1]);
  const std::size_t w = (bits + 1) / 4 / 32;  // k in digits, at least 2
  const std::size_t hn = n - 2 * w;
  const std::size_t hs = rootRoom(hn), hr = remainderRoom(hn);
  const std::size_t nRoom = w + hr, dRoom = hs + 1, qRoom = nRoom + 1, uRoom = dRoom;
  const std::size_t tRoom = w + hs + 5, squareRoom = 2 * qRoom;
  ScratchDigits work(hs + hr + nRoom + dRoom + qRoom + uRoom + 2 * tRoom + squareRoom);
  Digit* const highRoot = work.data();
  Digit* const highRemainder = highRoot + hs;
  Digit* const numerator = highRemainder + hr;
  Digit* const divisor = numerator + nRoom;
  Digit* const q = divisor + dRoom;
  Digit* const u = q + qRoom;
  Digit* const t = u + uRoom;
  Digit* const twiceRoot = t + tRoom;
  Digit* const square = twiceRoot + tRoom;

  const Lengths high = rootAndRemainderDigits(highRoot, highRemainder, a + 2 * w, hn, false);
  // (r' 2^k + a1) / 2 s'.
  copyDigits(numerator, a + w, w);
  copyDigits(numerator + w, highRemainder, high.remainder);
  const std::size_t nLength = significantLength(numerator, w + high.remainder);
  divisor[high.root] = shiftLeftBits(divisor, highRoot, 1, high.root);
  const std::size_t dLength = high.root + (divisor[high.root] != 0 ? 1 : 0);
  std::size_t lq = 0, lu = 0;
  if (compareLengths(numerator, nLength, divisor, dLength) < 0) {
    copyDigits(u, numerator, nLength);
    lu = nLength;
  } else {
    const std::size_t qLength = nLength - dLength + 1;
    divide::divideDigits(q, qLength, u, dLength, numerator, nLength, divisor, dLength);
    lq = significantLength(q, qLength);
    lu = significantLength(u, dLength);
  }
  // The root s' 2^k + q: q <= 2^k, so only a q of 2^k itself reaches above the low w digits.
  zeroDigits(s, w);
  copyDigits(s, q, std::min(lq, w));
  copyDigits(s + w, highRoot, high.root);
  s[w + high.root] = 0;
  if (lq > w) {
    const Digit carry = addDigitsUnequal(s + w, s + w, high.root + 1, q + w, lq - w);
    TARN_CHECK("bigint_isqrt", carry == 0);
  }
  std::size_t ls = significantLength(s, w + high.root + 1);
  // The remainder u 2^k + a0 - q^2.
  copyDigits(t, a, w);
  copyDigits(t + w, u, lu);
  std::size_t lt = significantLength(t, w + lu);
  if (rootOnly) {
    if (const int sign = signAgainstSquare(t, lt, q, lq); sign != 0) {
      if (sign < 0) {
        subWord(s, s, 1, ls);
        ls = significantLength(s, ls);
      }
      return {ls, 0};
    }
  }
  std::size_t lsq = 0;
  if (lq > 0) {
    multiply::multiplyDigits(square, 2 * lq, q, lq, q, lq);
    lsq = significantLength(square, 2 * lq);
  }
  if (compareLengths(t, lt, square, lsq) < 0) {
    // One correction: (s - 1)^2 = s^2 - 2 s + 1, so the remainder grows by 2 (s - 1) + 1.
    subWord(s, s, 1, ls);
    ls = significantLength(s, ls);
    twiceRoot[ls] = shiftLeftBits(twiceRoot, s, 1, ls);
    const std::size_t l2 = ls + 1;
    addWord(twiceRoot, twiceRoot, 1, l2);  // 2 (s - 1) is even: no carry
    const std::size_t sum = std::max(lt, l2) + 1;
    zeroDigits(t + lt, sum - lt);
    addDigitsUnequal(t, t, sum, twiceRoot, l2);
    lt = significantLength(t, sum);
    TARN_CHECK("bigint_isqrt", compareLengths(t, lt, square, lsq) >= 0);
  }
  const Digit borrow = subDigitsUnequal(t, t, lt, square, lsq);
  TARN_CHECK("bigint_isqrt", borrow == 0);
  const std::size_t lr = significantLength(t, lt);
  TARN_CHECK("bigint_isqrt", lr <= remainderRoom(n) && ls <= rootRoom(n));
  copyDigits(r, t, lr);
  TARN_CHECK("bigint_isqrt", rootAgrees(s, ls, r, lr, a, n));
  return {ls, lr};
}

}  // namespace

RootAndRemainder rootAndRemainder(const Int& a) {
  const std::size_t n = a.size() - 1;
  if (n < digitLevelFrom) return shortRootAndRemainder(a);
  ScratchDigits root(rootRoom(n)), remainder(remainderRoom(n));
  const Lengths lengths =
      rootAndRemainderDigits(root.data(), remainder.data(), a.digits(), n, false);
  return {Int(std::span<const Digit>(root.data(), lengths.root), false),
          Int(std::span<const Digit>(remainder.data(), lengths.remainder), false)};
}

Int root(const Int& a) {
  const std::size_t n = a.size() - 1;
  if (n < digitLevelFrom) return shortRootAndRemainder(a).root;
  ScratchDigits root(rootRoom(n)), remainder(remainderRoom(n));
  const Lengths lengths =
      rootAndRemainderDigits(root.data(), remainder.data(), a.digits(), n, true);
  return Int(std::span<const Digit>(root.data(), lengths.root), false);
}

}  // namespace tarn::isqrtreduce
