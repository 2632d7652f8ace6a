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

// Implementation notes.
//
// The method choices follow the specification: schoolbook below karatsubaThreshold digits of
// combined significant length, the split at m = min(floor(la / 2), lb) above it, squares detected
// digit by digit, one zeroed scratch array per split level, cleared before it is released.
//
// How the schoolbook routines form their rows is the module's own: instead of a row buffer
// (T = b * a[i], then r += T) they use a fused multiply-accumulate row, r += a * w, and on a
// little-endian machine with 128-bit intermediates they take the multiplier w two digits (64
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
using lowlevel::significantLength;
using lowlevel::subDigitsUnequal;
using lowlevel::zeroDigits;

constexpr bool littleEndian = std::endian::native == std::endian::little;

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 U128;
constexpr bool wideRows = littleEndian;
#else
constexpr bool wideRows = false;
#endif

inline std::uint64_t load64(const Digit* p) noexcept {
  std::uint64_t x;
  std::memcpy(&x, p, sizeof x);
  return x;
}

inline void store64(Digit* p, std::uint64_t x) noexcept { std::memcpy(p, &x, sizeof x); }

// r[0..n-1] += a[0..n-1] * w; returns the carry word (the digit above the row).
Digit addMulWord(Digit* r, const Digit* a, std::size_t n, Digit w) noexcept {
  std::size_t i = 0;
  DoubleDigit carry = 0;
#if defined(__SIZEOF_INT128__)
  if constexpr (wideRows) {
    // (2^64 - 1)(2^32 - 1) + 2 (2^64 - 1) < 2^96: the carry stays a 32-bit word.
    for (; i + 2 <= n; i += 2) {
      const U128 t = static_cast<U128>(load64(a + i)) * w + load64(r + i) + carry;
      store64(r + i, static_cast<std::uint64_t>(t));
      carry = static_cast<DoubleDigit>(t >> 64);
    }
  }
#endif
  for (; i < n; ++i) {
    const DoubleDigit t = DoubleDigit{a[i]} * w + r[i] + carry;
    r[i] = static_cast<Digit>(t);
    carry = t >> 32;
  }
  return static_cast<Digit>(carry);
}

#if defined(__SIZEOF_INT128__)
// r[0..n-1] += a[0..n-1] * w for a two-digit multiplier w; returns the two carry digits as one
// 64-bit word: (2^64 - 1)^2 + 2 (2^64 - 1) = 2^128 - 1, so nothing is lost.
std::uint64_t addMulDouble(Digit* r, const Digit* a, std::size_t n, std::uint64_t w) noexcept {
  std::size_t i = 0;
  std::uint64_t carry = 0;
  for (; i + 4 <= n; i += 4) {
    const U128 t0 = static_cast<U128>(load64(a + i)) * w + load64(r + i) + carry;
    store64(r + i, static_cast<std::uint64_t>(t0));
    const U128 t1 = static_cast<U128>(load64(a + i + 2)) * w + load64(r + i + 2) +
                    static_cast<std::uint64_t>(t0 >> 64);
    store64(r + i + 2, static_cast<std::uint64_t>(t1));
    carry = static_cast<std::uint64_t>(t1 >> 64);
  }
  if (i + 2 <= n) {
    const U128 t = static_cast<U128>(load64(a + i)) * w + load64(r + i) + carry;
    store64(r + i, static_cast<std::uint64_t>(t));
    carry = static_cast<std::uint64_t>(t >> 64);
    i += 2;
  }
  if (i < n) {  // odd last digit: a 32 x 64-bit product, 96 bits with the additions
    const U128 t = static_cast<U128>(a[i]) * w + r[i] + carry;
    r[i] = static_cast<Digit>(t);
    carry = static_cast<std::uint64_t>(t >> 32);
  }
  return carry;
}
#endif

// Scratch storage of one split level: zeroed when handed out, cleared when given up. Small
// arrays live in the frame (no heap allocation on the hot small levels).
class Scratch {
 public:
  explicit Scratch(std::size_t n) : size_(n) {
    if (n <= local_.size()) {
      data_ = local_.data();
      std::memset(data_, 0, n * sizeof(Digit));
    } else {
      heap_ = std::make_unique<Digit[]>(n);  // value-initialised: zero
      data_ = heap_.get();
    }
  }
  ~Scratch() { zeroDigits(data_, size_); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  Digit* data() noexcept { return data_; }

 private:
  std::size_t size_;
  Digit* data_;
  std::unique_ptr<Digit[]> heap_;
  std::array<Digit, 256> local_;
};

// A fresh zeroed area for the internal verifications, cleared when given up.
class CheckArea {
 public:
  explicit CheckArea(std::size_t n) : digits_(n, 0) {}
  ~CheckArea() { zeroDigits(digits_.data(), digits_.size()); }
  CheckArea(const CheckArea&) = delete;
  CheckArea& operator=(const CheckArea&) = delete;
  Digit* data() noexcept { return digits_.data(); }

 private:
  std::vector<Digit> digits_;
};

// The middle region of a split: region (length digits) += z1 (z1Length digits, only the part
// inside the region), -= z0, -= z2, all modulo 2^(32 * length).
void combineMiddle(Digit* region, std::size_t length, const Digit* z1, std::size_t z1Length,
                   const Digit* z0, std::size_t z0Length, const Digit* z2,
                   std::size_t z2Length) noexcept {
  z1Length = std::min(significantLength(z1, z1Length), length);
  addDigitsUnequal(region, region, length, z1, z1Length);
  subDigitsUnequal(region, region, length, z0, std::min(z0Length, length));
  subDigitsUnequal(region, region, length, z2, std::min(z2Length, length));
}

}  // namespace

void multiplyDigits(Digit* r, std::size_t rLength, const Digit* a, std::size_t aLength,
                    const Digit* b, std::size_t bLength) {
  TARN_CHECK("multiply", aLength + bLength <= rLength);
  zeroDigits(r, rLength);
  multiplyDispatch(r, a, aLength, b, bLength);
}

void multiplyDispatch(Digit* r, const Digit* a, std::size_t aLength, const Digit* b,
                      std::size_t bLength) {
  std::size_t la = significantLength(a, aLength);
  std::size_t lb = significantLength(b, bLength);
  if (la == lb && (a == b || equalDigits(a, b, la))) {
    squareDigits(r, a, la);
    return;
  }
  if (lb > la) {
    std::swap(a, b);
    std::swap(la, lb);
  }
  if (lb == 0) return;
  if (la + lb < karatsubaThreshold) {
    schoolbookMultiply(r, a, la, b, lb);
  } else {
    karatsubaMultiply(r, a, la, b, lb);
  }
}

void schoolbookMultiply(Digit* r, const Digit* a, std::size_t la, const Digit* b, std::size_t lb) {
  TARN_CHECK("multiply", la >= lb);
  // Rows are taken along the shorter operand b (fewer, longer rows); the carry of each row lands
  // on digits that no earlier row has written, which are still zero.
  std::size_t j = 0;
#if defined(__SIZEOF_INT128__)
  if constexpr (wideRows) {
    for (; j + 2 <= lb; j += 2) {
      const std::uint64_t w = load64(b + j);
      if (w == 0) continue;
      store64(r + j + la, addMulDouble(r + j, a, la, w));
    }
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
  TARN_CHECK("multiply", la + lb >= karatsubaThreshold);

  // 1.-2. Split point, parts and lengths.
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

  // 3. One zeroed scratch array: z0, z2, sa, sb, z1.
  Scratch scratch(z0Length + z2Length + saLength + sbLength + z1Length);
  Digit* const z0 = scratch.data();
  Digit* const z2 = z0 + z0Length;
  Digit* const sa = z2 + z2Length;
  Digit* const sb = sa + saLength;
  Digit* const z1 = sb + sbLength;

  // 4.-8. The three partial products and the two sums.
  multiplyDispatch(z0, a0, m, b0, m);
  multiplyDispatch(z2, a1, la - m, b1, lb - m);
  sa[saLength - 1] = addDigitsUnequal(sa, a1, la - m, a0, m);
  if (m > lb - m) {
    sb[m] = addDigitsUnequal(sb, b0, m, b1, lb - m);
  } else {
    sb[lb - m] = addDigitsUnequal(sb, b1, lb - m, b0, m);
  }
  multiplyDispatch(z1, sa, significantLength(sa, saLength), sb, significantLength(sb, sbLength));

  // 9.-10. Assemble.
  copyDigits(r, z0, z0Length);
  copyDigits(r + z0Length, z2, z2Length);
  combineMiddle(r + m, la + lb - m, z1, z1Length, z0, z0Length, z2, z2Length);

  if constexpr (internalChecksEnabled) {
    CheckArea expected(la + lb);
    schoolbookMultiply(expected.data(), a, la, b, lb);
    TARN_CHECK("multiply", equalDigits(expected.data(), r, la + lb));
  }
  // 11. The scratch array is cleared by its destructor.
}

void squareDigits(Digit* r, const Digit* a, std::size_t n) {
  n = significantLength(a, n);
  if (2 * n < karatsubaThreshold) {
    schoolbookSquare(r, a, n);
  } else {
    karatsubaSquare(r, a, n);
  }
}

void schoolbookSquare(Digit* r, const Digit* a, std::size_t n) {
  if (n == 0) return;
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

  if constexpr (internalChecksEnabled) {
    CheckArea expected(2 * n);
    schoolbookMultiply(expected.data(), a, n, a, n);
    TARN_CHECK("multiply", equalDigits(expected.data(), r, 2 * n));
  }
}

void karatsubaSquare(Digit* r, const Digit* a, std::size_t n) {
  // 1.-2. Split point, parts, one zeroed scratch array: z0, z2, s, z1.
  const std::size_t m = n / 2;
  const std::size_t z0Length = 2 * m;
  const std::size_t z2Length = 2 * n - 2 * m;
  const std::size_t sLength = n + 1 - m;
  const std::size_t z1Length = 2 * sLength;
  Scratch scratch(z0Length + z2Length + sLength + z1Length);
  Digit* const z0 = scratch.data();
  Digit* const z2 = z0 + z0Length;
  Digit* const s = z2 + z2Length;
  Digit* const z1 = s + sLength;

  // 3.-5.
  squareDigits(z0, a, m);
  squareDigits(z2, a + m, n - m);
  s[n - m] = addDigitsUnequal(s, a + m, n - m, a, m);
  squareDigits(z1, s, sLength);

  // 6.-7.
  copyDigits(r, z0, z0Length);
  copyDigits(r + z0Length, z2, z2Length);
  combineMiddle(r + m, 2 * n - m, z1, z1Length, z0, z0Length, z2, z2Length);

  if constexpr (internalChecksEnabled) {
    CheckArea expected(2 * n);
    schoolbookSquare(expected.data(), a, n);
    TARN_CHECK("multiply", equalDigits(expected.data(), r, 2 * n));
  }
  // 8. The scratch array is cleared by its destructor.
}

}  // namespace tarn::multiply
