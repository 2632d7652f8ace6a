// Long division of digit arrays.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#include "bigint/check.h"
#include "bigint/lowlevel.h"
#include "bigint/lowlevel_internal.h"
#include "bigint/wipe.h"

namespace tarn::lowlevel {

namespace {

// u[0..n-1] -= v * w; returns the word to subtract from u[n] (the high product word plus the
// borrow). Together with that subtraction this is "T = V * w; U[j..j+n] -= T, borrow dropped".
Digit subMulWord(Digit* u, const Digit* v, Digit w, std::size_t n) noexcept {
  std::size_t i = 0;
  DoubleDigit carry = 0;
#if TARN_LOWLEVEL_U128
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
#endif
  for (; i < n; ++i) {
    const DoubleDigit t = DoubleDigit{v[i]} * w + carry;
    const Digit lo = static_cast<Digit>(t);
    const Digit x = u[i];
    u[i] = x - lo;
    carry = (t >> 32) + (x < lo ? 1 : 0);
  }
  return static_cast<Digit>(carry);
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

// u[0..n-1] -= v * w over 64-bit words; returns the word to subtract from u[n].
inline std::uint64_t subMulWords(std::uint64_t* u, const std::uint64_t* v, std::uint64_t w,
                                 std::size_t n) noexcept {
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::uint64_t hi;
    std::uint64_t lo = mul64(v[i], w, hi);
    lo += carry;
    hi += lo < carry ? 1 : 0;
    const std::uint64_t x = u[i];
    u[i] = x - lo;
    carry = hi + (x < lo ? 1 : 0);
  }
  return carry;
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

// The word array used by the long division: on the stack for small operands, cleared when
// given up.
class WordScratch {
 public:
  explicit WordScratch(std::size_t n) : size_(n) {
    if (n <= local_.size()) {
      data_ = local_.data();
    } else {
      heap_ = std::make_unique_for_overwrite<std::uint64_t[]>(n);
      data_ = heap_.get();
    }
  }
  ~WordScratch() { wipeBytes(data_, size_ * sizeof(std::uint64_t)); }
  WordScratch(const WordScratch&) = delete;
  WordScratch& operator=(const WordScratch&) = delete;
  std::uint64_t* data() noexcept { return data_; }

 private:
  std::size_t size_;
  std::uint64_t* data_;
  std::unique_ptr<std::uint64_t[]> heap_;
  std::array<std::uint64_t, 128> local_;
};

void divModWords(Digit* q, std::size_t qLength, Digit* rem, const Digit* u, std::size_t uLength,
                 const Digit* v, std::size_t vLength) {
  const std::size_t uWords = (uLength + 1) / 2;
  const std::size_t n = (vLength + 1) / 2;
  WordScratch scratch(uWords + 1 + n);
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

void divModDigits(Digit* q, std::size_t qLength, Digit* rem, std::size_t remLength, const Digit* u,
                  std::size_t uLength, const Digit* v, std::size_t vLength) {
  TARN_CHECK("lowlevel", vLength >= 1);
  TARN_CHECK("lowlevel", uLength >= vLength);
  TARN_CHECK("lowlevel", qLength >= uLength - vLength + 1);
  TARN_CHECK("lowlevel", qLength <= uLength + 1);
  TARN_CHECK("lowlevel", remLength >= vLength);
  TARN_CHECK("lowlevel", v[vLength - 1] != 0);
  (void)remLength;
#if TARN_LOWLEVEL_U128
  if constexpr (haveU128) {
    divModWords(q, qLength, rem, u, uLength, v, vLength);
    return;
  }
#endif

  // 1. Three zeroed scratch arrays in one block: U (uLength + vLength + 1), V (vLength),
  //    T (vLength + 1). T is the product row of the textbook form; here the product and its
  //    subtraction are fused (subMulWord), so T stays zero, but the block keeps its layout.
  const std::size_t uSize = uLength + vLength + 1;
  // On the stack for small operands, else on the heap.
  ZeroedScratch<192> scratch(uSize + vLength + vLength + 1);
  Digit* const U = scratch.data();
  Digit* const V = U + uSize;

  // 2. Normalise.
  const unsigned s = static_cast<unsigned>(std::countl_zero(v[vLength - 1]));
  shiftLeftBits(V, v, s, vLength);
  U[uLength] = shiftLeftBits(U, u, s, uLength);

  // 3. Quotient digits start at zero.
  zeroDigits(q, qLength);

  // 4. One quotient digit per position, estimated from below and corrected upwards.
  const Digit top = V[vLength - 1];
  // For long divisors the estimate below takes one more digit of each (a 96 / 64-bit division,
  // worth its cost once a correction pass costs more than it).
  [[maybe_unused]] const bool wideEstimate = haveU128 && vLength >= 16;
  [[maybe_unused]] const std::uint64_t top2 =
      vLength >= 2 ? (std::uint64_t{top} << 32) | V[vLength - 2] : 0;
  for (std::size_t j = qLength; j-- > 0;) {
    Digit* const window = U + j;  // vLength + 1 digits: window[0 .. vLength]
    Digit estimate;
#if TARN_LOWLEVEL_U128
    if (wideEstimate) {
      // Three dividend digits by the two top divisor digits plus one: U3 / (V2 + 1) <= the true
      // digit for the same reason as the two-digit form (V < (V2 + 1) * 2^(32 (vLength - 2))),
      // and below 2^32 because the window is below V * 2^32. It is off by at most one, where the
      // two-digit estimate is often off by two or three, each costing a correction pass.
      const U128 high = (static_cast<U128>(window[vLength]) << 64) |
                        (static_cast<U128>(window[vLength - 1]) << 32) | window[vLength - 2];
      estimate =
          static_cast<Digit>(top2 == ~std::uint64_t{0} ? high >> 64 : high / (U128{top2} + 1));
    } else
#endif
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
    q[j] = estimate;
  }

  // 5. Remainder, shifted back.
  shiftRightBits(rem, U, s, vLength);
  // 6. The scratch is cleared by its destructor.
}

}  // namespace tarn::lowlevel
