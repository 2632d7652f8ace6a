#include "bigint/multiply.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bigint/check.h"
#include "bigint/lowlevel.h"
#include "bigint/lowlevel_internal.h"
#include "bigint/multiply_vector.h"
#include "bigint/residue.h"
#include "bigint/scratch.h"

// Implementation notes.
//
// This file holds the dispatcher, the schoolbook rows and Karatsuba's split. The split is at
// m = min(floor(la / 2), lb), squares are detected digit by digit, and each split level has one
// zeroed scratch array, cleared before it is released.
//
// Each schoolbook row adds one multiple of the multiplicand into the result where it stands,
// r += a * w in a single multiply-accumulate pass, with no intermediate row to add afterwards.
// On a little-endian machine with 128-bit intermediates the multiplier w is taken two digits (64
// bits) at a time and the multiplicand two digits at a time, so one 64 x 64 -> 128-bit machine
// product does the work of four digit products. The sums are exact, so the result is the same
// digit for digit, and the routines need no scratch at all (in particular no heap allocation).
//
// Split levels keep their scratch array on the stack when it is small (cleared before the
// function returns, like a heap array) and take it from the heap otherwise.

namespace tarn::multiply {

namespace {

using lowlevel::addDigits;
using lowlevel::addDigitsUnequal;
using lowlevel::copyDigits;
using lowlevel::equalDigits;
using lowlevel::subDigitsUnequal;
using lowlevel::zeroDigits;

#if TARN_LOWLEVEL_U128
using lowlevel::load64;
using lowlevel::mul64;
using lowlevel::store64;
using lowlevel::U128;
// Two digits read as one 64-bit word are the number they stand for on a little-endian machine.
constexpr bool wideRows = lowlevel::haveU128;
#endif

// r[0..n-1] += a[0..n-1] * w; returns the carry word (the digit above the row). The portable
// build's row; the others take theirs from lowlevel::addMulRowKernel.
[[maybe_unused]] Digit addMulWord(Digit* r, const Digit* a, std::size_t n, Digit w) noexcept {
  DoubleDigit carry = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const DoubleDigit t = DoubleDigit{a[i]} * w + r[i] + carry;
    r[i] = static_cast<Digit>(t);
    carry = t >> 32;
  }
  return static_cast<Digit>(carry);
}

// The internal check of a product: a schoolbook recomputation for short operands, the residues
// modulo a few primes above that, where a recomputation would cost more than the product.
constexpr std::size_t recomputeLimit = 64;

[[maybe_unused]] bool productHolds(const Digit* r, const Digit* a, std::size_t la, const Digit* b,
                                   std::size_t lb) {
  if (la + lb > recomputeLimit) return residue::productAgrees(r, la + lb, a, la, b, lb);
  Scratch<Digit> expected(la + lb, true);
  schoolbookMultiply(expected.data(), a, la, b, lb);
  return equalDigits(expected.data(), r, la + lb);
}

// Zeroes a result area (not scratch storage: no barrier needed).
inline void clearArea(Digit* r, std::size_t n) noexcept {
  if (n != 0) std::memset(r, 0, n * sizeof(Digit));
}

// Significant length and digit equality, inline: on the small split levels they run on a few
// digits, where a call into the general routines costs more than the loop.
inline std::size_t sigLength(const Digit* a, std::size_t n) noexcept {
  while (n > 0 && a[n - 1] == 0) --n;
  return n;
}

inline bool sameDigits(const Digit* a, const Digit* b, std::size_t n) noexcept {
  if (a == b) return true;
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// r (m digits) = a (m digits) + b (n digits), m >= n; returns the carry out, like
// addDigitsUnequal. Most split levels work on a few digits, where the calls into the general
// routines (two each) cost more than a plain loop; longer runs go to the general routines and
// their 64-bit carry chains. In place (r == a) the loop stops as soon as the carry is gone.
constexpr std::size_t inlineRunLimit = 24;

inline Digit addRun(Digit* r, const Digit* a, std::size_t m, const Digit* b,
                    std::size_t n) noexcept {
  if (m >= inlineRunLimit) return addDigitsUnequal(r, a, m, b, n);
  DoubleDigit carry = 0;
  std::size_t i = 0;
  for (; i < n; ++i) {
    carry += DoubleDigit{a[i]} + b[i];
    r[i] = static_cast<Digit>(carry);
    carry >>= 32;
  }
  for (; i < m; ++i) {
    if (carry == 0 && r == a) break;
    carry += a[i];
    r[i] = static_cast<Digit>(carry);
    carry >>= 32;
  }
  return static_cast<Digit>(carry);
}

// t (tLength digits) -= z0 (z0Length digits) and -= z2 (z2Length digits) in one pass, with
// z0Length, z2Length <= tLength. The result is the exact middle term of the split, which is not
// negative, so nothing is borrowed out of the top.
void subtractTwo(Digit* t, std::size_t tLength, const Digit* z0, std::size_t z0Length,
                 const Digit* z2, std::size_t z2Length) noexcept {
  const std::size_t common = std::min(z0Length, z2Length);
  const std::size_t longer = std::max(z0Length, z2Length);
  const Digit* const rest = z0Length > z2Length ? z0 : z2;
  std::int64_t carry = 0;  // -2, -1 or 0
  std::size_t i = 0;
  for (; i < common; ++i) {
    carry += static_cast<std::int64_t>(t[i]) - z0[i] - z2[i];
    t[i] = static_cast<Digit>(carry);
    carry >>= 32;  // arithmetic shift: the floor of the division by 2^32
  }
  for (; i < longer; ++i) {
    carry += static_cast<std::int64_t>(t[i]) - rest[i];
    t[i] = static_cast<Digit>(carry);
    carry >>= 32;
  }
  for (; i < tLength && carry != 0; ++i) {
    carry += t[i];
    t[i] = static_cast<Digit>(carry);
    carry >>= 32;
  }
}

// The middle step of a split, with z0 already in r[0 .. z0Length) and z2 in the digits above it:
// the region of `length` digits from r + m receives z1 - z0 - z2 added (t = z1 - z0 - z2 is
// formed in z1's place first, since the region overlaps z0 and z2). t is the exact middle term
// (a0 b1 + a1 b0, or 2 a0 a1 for a square) and fits in the region, so the addition carries
// nothing out of it; the region's final value is the one the three updates (z1 added, z0 and z2
// subtracted) modulo 2^(32 * length) give.
void combineMiddle(Digit* r, std::size_t m, std::size_t length, Digit* z1, std::size_t z1Length,
                   std::size_t z0Length, std::size_t z2Length) noexcept {
  if (z1Length >= inlineRunLimit) {
    subDigitsUnequal(z1, z1, z1Length, r, z0Length);
    subDigitsUnequal(z1, z1, z1Length, r + z0Length, z2Length);
  } else {
    subtractTwo(z1, z1Length, r, z0Length, r + z0Length, z2Length);
  }
  const std::size_t tLength = std::min(sigLength(z1, z1Length), length);
  addRun(r + m, r + m, length, z1, tLength);
}

}  // namespace

namespace {

void karatsubaSplit(Digit* r, const Digit* a, std::size_t la, const Digit* b, std::size_t lb);
void karatsubaSquareSplit(Digit* r, const Digit* a, std::size_t n);

// Very unbalanced operands. With lb <= la / 2 the split has m = lb: b has no high part,
// z2 is zero, and the middle product (a0 + a1) * b is again as unbalanced, with only lb digits
// less. The chain of such levels is about la / lb deep, and every level clears, sums and
// combines arrays of about la digits, so its cost grows as la^2 / lb (and its depth can exhaust
// the stack: 100000 x 2 digits would nest some 50000 levels). From unbalancedRatio upwards the
// product is therefore formed the usual way for unbalanced operands: a is cut into blocks of lb
// digits, each block times b is a (balanced) product through multiplyDispatch, and the block
// products are added in at their offsets. Below the ratio, and for short operands (where the
// chain is short and cheap), the split is used unchanged.
constexpr std::size_t unbalancedRatio = 4;
constexpr std::size_t unbalancedMinimum = 32;

bool isUnbalanced(std::size_t la, std::size_t lb) noexcept {
  return la >= unbalancedMinimum && la > unbalancedRatio * lb;
}

void unbalancedMultiply(Digit* r, const Digit* a, std::size_t la, const Digit* b, std::size_t lb) {
  TARN_CHECK("multiply", isUnbalanced(la, lb) && lb >= 1);
  if (2 * lb < thresholds::karatsuba) {
    // A short b: its rows over all of a are the cheapest product there is.
    schoolbookMultiply(r, a, la, b, lb);
  } else {
    // One zeroed scratch array for the block product, cleared after each use and at the end.
    Scratch<Digit, 256> scratch(2 * lb, true);
    Digit* const block = scratch.data();
    for (std::size_t offset = 0; offset < la; offset += lb) {
      const std::size_t length = std::min(lb, la - offset);
      multiplyDispatch(block, a + offset, length, b, lb);
      // r holds the sum of the earlier blocks, which ends below offset + lb; above it r is zero.
      Digit* const target = r + offset;
      if (offset == 0) {
        copyDigits(target, block, length + lb);
      } else {
        const Digit carry = addDigits(target, target, block, lb);
        lowlevel::addWord(target + lb, block + lb, carry, length);
      }
      zeroDigits(block, length + lb);
    }
  }
  TARN_CHECK("multiply", productHolds(r, a, la, b, lb));
}

}  // namespace

namespace {

// The transform takes the shapes that Toom-Cook's splits take (the shorter operand above two
// thirds of the longer) from its own threshold. The other shapes would fall to Karatsuba's split
// or to blocks of the shorter operand, which lose to the transform from much shorter lengths,
// unless the shorter operand is so short that blocks of it cost less. Without 128-bit
// intermediates the transform does not exist, and the calls below are never made.
bool useTransform(std::size_t la, std::size_t lb) noexcept {
  if (!transformAvailable) return false;
  if (vectorTransformAvailable()) {
    if (lb > 2 * ((la + 2) / 3)) return la + lb >= thresholds::vectorTransform;
    return la + lb >= thresholds::vectorTransformUnbalanced &&
           lb >= thresholds::vectorTransformShorter;
  }
#if defined(TARN_BIGINT_PORTABLE)
  if (lb > 2 * ((la + 2) / 3)) return la + lb >= thresholds::portableTransform;
  return la + lb >= thresholds::portableTransformUnbalanced &&
         lb >= thresholds::portableTransformShorter;
#else
  if (lb > 2 * ((la + 2) / 3)) return la + lb >= thresholds::transform;
  return la + lb >= thresholds::transformUnbalanced && lb >= thresholds::transformShorter;
#endif
}
bool useTransformSquare(std::size_t n) noexcept {
  if (!transformAvailable) return false;
  return n >= (vectorTransformAvailable() ? thresholds::vectorTransformSquare
                                          : thresholds::transformSquare);
}

}  // namespace

#if !defined(__SIZEOF_INT128__)
void transformMultiply(Digit*, const Digit*, std::size_t, const Digit*, std::size_t) {
  TARN_CHECK("multiply", false);
}
void transformSquare(Digit*, const Digit*, std::size_t) {
  TARN_CHECK("multiply", false);
}
std::size_t transformModulusDigits(std::size_t digits) {
  return digits;
}
void transformMultiplyModulo(Digit*, std::size_t, const Digit*, std::size_t, const Digit*,
                             std::size_t) {
  TARN_CHECK("multiply", false);
}
#endif

void multiplyDigits(Digit* r, std::size_t rLength, const Digit* a, std::size_t aLength,
                    const Digit* b, std::size_t bLength) {
  TARN_CHECK("multiply", aLength + bLength <= rLength);
  clearArea(r, rLength);
  multiplyDispatch(r, a, aLength, b, bLength);
}

void multiplyDispatch(Digit* r, const Digit* a, std::size_t aLength, const Digit* b,
                      std::size_t bLength) {
  std::size_t la = sigLength(a, aLength);
  std::size_t lb = sigLength(b, bLength);
  if (la == lb && sameDigits(a, b, la)) {
    squareDigits(r, a, la);
    return;
  }
  if (lb > la) {
    std::swap(a, b);
    std::swap(la, lb);
  }
  if (lb == 0) return;
  if (la + lb < thresholds::karatsuba) {
    schoolbookMultiply(r, a, la, b, lb);
  } else if (useTransform(la, lb)) {
    transformMultiply(r, a, la, b, lb);
  } else if (la + lb >= thresholds::toom4 && lb > 3 * ((la + 3) / 4)) {
    toom4Multiply(r, a, la, b, lb);
  } else if (la + lb >= thresholds::toom3 && lb > 2 * ((la + 2) / 3)) {
    toom3Multiply(r, a, la, b, lb);
  } else if (isUnbalanced(la, lb)) {
    unbalancedMultiply(r, a, la, b, lb);
  } else {
    karatsubaSplit(r, a, la, b, lb);
  }
}

void schoolbookMultiply(Digit* r, const Digit* a, std::size_t la, const Digit* b, std::size_t lb) {
  TARN_CHECK("multiply", la >= lb);
  // Rows are taken along the shorter operand b (fewer, longer rows); the carry of each row lands
  // on digits that no earlier row has written, which are still zero.
  std::size_t j = 0;
#if TARN_LOWLEVEL_U128
  if constexpr (wideRows) {
    const lowlevel::AddMulRow row = lowlevel::addMulRowKernel();
    for (; j + 2 <= lb; j += 2) {
      const std::uint64_t w = load64(b + j);
      if (w == 0) continue;
      store64(r + j + la, row(r + j, a, la, w));
    }
    // An odd last digit: a row of one-digit multiplier, whose carry is one digit.
    if (j < lb && b[j] != 0) r[j + la] = static_cast<Digit>(row(r + j, a, la, b[j]));
    return;
  }
#endif
  for (; j < lb; ++j) {
    const Digit w = b[j];
    if (w == 0) continue;
    r[j + la] = addMulWord(r + j, a, la, w);
  }
}

void karatsubaMultiply(Digit* r, const Digit* a, std::size_t la, const Digit* b, std::size_t lb) {
  TARN_CHECK("multiply", la >= lb && lb >= 1);
  TARN_CHECK("multiply", la + lb >= thresholds::karatsuba);
  // The split overwrites its whole area; the partial products z0 and z2 are formed in place, in
  // an area that must be zero for them.
  clearArea(r, la + lb);
  karatsubaSplit(r, a, la, b, lb);
}

void squareDigits(Digit* r, const Digit* a, std::size_t n) {
  n = sigLength(a, n);
  if (n < thresholds::karatsubaSquare) {
    schoolbookSquare(r, a, n);
  } else if (useTransformSquare(n)) {
    transformSquare(r, a, n);
  } else if (n >= thresholds::toom4Square) {
    toom4Multiply(r, a, n, a, n);
  } else if (n >= thresholds::toom3Square) {
    toom3Multiply(r, a, n, a, n);
  } else {
    karatsubaSquareSplit(r, a, n);
  }
}

void schoolbookSquare(Digit* r, const Digit* a, std::size_t n) {
  if (n == 0) return;
#if TARN_LOWLEVEL_U128
  if constexpr (wideRows) {
    // The same three steps on 64-bit words (two digits; an odd top digit is a word of its own):
    // cross products of distinct words once each, doubled, then the 128-bit squares of the words.
    // Cross row i: word i times the digits above word i, added from digit 4i + 2; its two carry
    // digits land on r[2i + n] and r[2i + n + 1], which no earlier row has written.
    const lowlevel::AddMulRow row = lowlevel::addMulRowKernel();
    for (std::size_t i = 0; 2 * i + 3 <= n; ++i) {
      const std::uint64_t w = load64(a + 2 * i);
      if (w == 0) continue;
      store64(r + 2 * i + n, row(r + 4 * i + 2, a + 2 * i + 2, n - 2 * i - 2, w));
    }
    addDigits(r, r, r, 2 * n);
    std::uint64_t carry = 0;
    std::size_t i = 0;
    for (; 2 * i + 2 <= n; ++i) {
      const std::uint64_t x = load64(a + 2 * i);
      const U128 square = static_cast<U128>(x) * x;
      const U128 low =
          static_cast<U128>(load64(r + 4 * i)) + static_cast<std::uint64_t>(square) + carry;
      store64(r + 4 * i, static_cast<std::uint64_t>(low));
      const U128 high = static_cast<U128>(load64(r + 4 * i + 2)) +
                        static_cast<std::uint64_t>(square >> 64) +
                        static_cast<std::uint64_t>(low >> 64);
      store64(r + 4 * i + 2, static_cast<std::uint64_t>(high));
      carry = static_cast<std::uint64_t>(high >> 64);
    }
    if (2 * i < n) {  // odd top digit: its 64-bit square is the top word
      const std::uint64_t square = DoubleDigit{a[2 * i]} * a[2 * i];
      store64(r + 4 * i, load64(r + 4 * i) + square + carry);
    }
  } else
#endif
  {
    // Cross products, each pair once: r[i + j] += a[i] * a[j] for i < j. Row i covers the digits
    // from 2i + 1; its carry lands on r[i + n], which no earlier row has written.
    for (std::size_t i = 0; i + 1 < n; ++i) {
      r[i + n] = addMulWord(r + 2 * i + 1, a + i + 1, n - i - 1, a[i]);
    }
    // Doubled (the carry out is zero: twice the cross products is below the square).
    addDigits(r, r, r, 2 * n);
    // Diagonal: the 64-bit square of a[i] is added at digit 2i.
    DoubleDigit carry = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const DoubleDigit square = DoubleDigit{a[i]} * a[i];
      const DoubleDigit low = DoubleDigit{r[2 * i]} + static_cast<Digit>(square) + carry;
      r[2 * i] = static_cast<Digit>(low);
      const DoubleDigit high = DoubleDigit{r[2 * i + 1]} + (square >> 32) + (low >> 32);
      r[2 * i + 1] = static_cast<Digit>(high);
      carry = high >> 32;
    }
  }

  TARN_CHECK("multiply", productHolds(r, a, n, a, n));
}

void karatsubaSquare(Digit* r, const Digit* a, std::size_t n) {
  clearArea(r, 2 * n);
  karatsubaSquareSplit(r, a, n);
}

namespace {

void karatsubaSplit(Digit* r, const Digit* a, std::size_t la, const Digit* b, std::size_t lb) {
  TARN_CHECK("multiply", la >= lb && lb >= 1);
  TARN_CHECK("multiply", la + lb >= thresholds::karatsuba);

  // The split at m = min(la / 2, lb): a = a1 B^m + a0, b = b1 B^m + b0, and the lengths of the
  // three partial products and the two sums.
  const std::size_t m = std::min(la / 2, lb);
  const std::size_t z0Length = 2 * m;
  const std::size_t z2Length = la + lb - 2 * m;
  const std::size_t saLength = std::max(m, la - m) + 1;
  const std::size_t sbLength = std::max(m, lb - m) + 1;
  const std::size_t z1Length = saLength + sbLength;
  const Digit* const a0 = a;
  const Digit* const a1 = a + m;
  const Digit* const b0 = b;
  const Digit* const b1 = b + m;

  // One zeroed scratch array for the sums and the middle product: sa, sb, z1. z0 and z2 are
  // formed directly in their final places r[0 .. 2m) and r[2m .. la + lb), which are zero on
  // entry, so nothing is copied.
  Scratch<Digit, 256> scratch(saLength + sbLength + z1Length, true);
  Digit* const sa = scratch.data();
  Digit* const sb = sa + saLength;
  Digit* const z1 = sb + sbLength;

  // z0 = a0 b0, z2 = a1 b1 and z1 = (a0 + a1)(b0 + b1).
  multiplyDispatch(r, a0, m, b0, m);
  multiplyDispatch(r + z0Length, a1, la - m, b1, lb - m);
  sa[saLength - 1] = addRun(sa, a1, la - m, a0, m);
  if (m > lb - m) {
    sb[m] = addRun(sb, b0, m, b1, lb - m);
  } else {
    sb[lb - m] = addRun(sb, b1, lb - m, b0, m);
  }
  multiplyDispatch(z1, sa, sigLength(sa, saLength), sb, sigLength(sb, sbLength));

  // z1 - z0 - z2 = a0 b1 + a1 b0 added in from digit m.
  combineMiddle(r, m, la + lb - m, z1, z1Length, z0Length, z2Length);

  TARN_CHECK("multiply", productHolds(r, a, la, b, lb));
}

void karatsubaSquareSplit(Digit* r, const Digit* a, std::size_t n) {
  // The split at m = n / 2, one zeroed scratch array for s = a0 + a1 and z1 = s^2 (z0 = a0^2 and
  // z2 = a1^2 in place in r).
  const std::size_t m = n / 2;
  const std::size_t z0Length = 2 * m;
  const std::size_t z2Length = 2 * n - 2 * m;
  const std::size_t sLength = n + 1 - m;
  const std::size_t z1Length = 2 * sLength;
  Scratch<Digit, 256> scratch(sLength + z1Length, true);
  Digit* const s = scratch.data();
  Digit* const z1 = s + sLength;

  squareDigits(r, a, m);
  squareDigits(r + z0Length, a + m, n - m);
  s[n - m] = addRun(s, a + m, n - m, a, m);
  squareDigits(z1, s, sLength);

  // z1 - z0 - z2 = 2 a0 a1 added in from digit m.
  combineMiddle(r, m, 2 * n - m, z1, z1Length, z0Length, z2Length);

  TARN_CHECK("multiply", productHolds(r, a, n, a, n));
}

}  // namespace

}  // namespace tarn::multiply
