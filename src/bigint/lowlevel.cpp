#include "bigint/lowlevel.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#include "bigint/check.h"
#include "bigint/wipe.h"

// Fast paths: x86-64 inline assembly for the carry chains and the 64-bit product, 128-bit
// intermediates for two digits at a time. TARN_BIGINT_PORTABLE switches both off (the portable
// digit-by-digit loops remain; the tests are run that way too).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && \
    !defined(TARN_BIGINT_PORTABLE)
#define TARN_LOWLEVEL_X86_ASM 1
#else
#define TARN_LOWLEVEL_X86_ASM 0
#endif
#if defined(__SIZEOF_INT128__) && !defined(TARN_BIGINT_PORTABLE)
#define TARN_LOWLEVEL_U128 1
#else
#define TARN_LOWLEVEL_U128 0
#endif

// Implementation notes.
//
// The routines are defined digit by digit (32-bit digits, 64-bit intermediate values). On a
// little-endian machine two adjacent digits read as one 64-bit word are exactly the number they
// stand for, so the hot loops below take two digits at a time: 64-bit words with a hardware carry
// chain for additions and subtractions, and 64 x 32 -> 96-bit products (through a 128-bit
// intermediate) for the single-digit multiplications. The loads and stores go through memcpy,
// which makes them valid at any 32-bit alignment and keeps the "result may be the same array as
// an input" rule intact: each 64-bit position is read completely before it is written. The digit
// by digit loops remain as the portable fallback and for the odd last digit; both give identical
// results.

namespace tarn::lowlevel {

namespace {

constexpr bool littleEndian = std::endian::native == std::endian::little;

#if TARN_LOWLEVEL_U128
__extension__ typedef unsigned __int128 U128;
constexpr bool haveU128 = littleEndian;
#else
constexpr bool haveU128 = false;
#endif

inline std::uint64_t load64(const Digit* p) noexcept {
  std::uint64_t x;
  std::memcpy(&x, p, sizeof x);
  return x;
}

inline void store64(Digit* p, std::uint64_t x) noexcept {
  std::memcpy(p, &x, sizeof x);
}

#if TARN_LOWLEVEL_U128
// The full 128-bit product of two 64-bit words, high word through `high`. On x86-64 it is one
// mulq in inline assembly: GCC 12 tends to spill a 128-bit product to the stack in these loops.
inline std::uint64_t mul64(std::uint64_t x, std::uint64_t y, std::uint64_t& high) noexcept {
#if TARN_LOWLEVEL_X86_ASM
  std::uint64_t low;
  __asm__("mulq %3" : "=a"(low), "=d"(high) : "%0"(x), "rm"(y) : "cc");
  return low;
#else
  const U128 p = static_cast<U128>(x) * y;
  high = static_cast<std::uint64_t>(p >> 64);
  return static_cast<std::uint64_t>(p);
#endif
}
#endif

// Copies the digits from index i upwards unless the result is the input itself.
inline void copyTail(Digit* r, const Digit* a, std::size_t i, std::size_t n) noexcept {
  if (r != a && i < n) std::memmove(r + i, a + i, (n - i) * sizeof(Digit));
}

#if TARN_LOWLEVEL_X86_ASM
// The carry chains of addDigits and subDigits on x86-64: words of 64 bits (two digits), four per
// round, the carry kept in the flag register from one word to the next (adc / sbb; the loop
// counters use dec, lea, mov and jrcxz, which leave the carry flag alone). The C++ compilers do
// not keep a carry in the flag across a loop, so the portable form costs two to three times as
// much. Each round reads its four words of both operands before it writes any, so the result
// may be the very same array as an operand. `words` may be zero. Returns the carry (borrow) out.
// OP is "adc" or "sbb".
#define TARN_LOWLEVEL_CARRY_LOOP(OP)                                            \
  "bt $0, %k[c]\n\t" /* carry flag = carry in */                                \
  "jrcxz 2f\n\t"                                                                \
  "1:\n\t" /* four words per round */                                           \
  "mov (%[a]), %[t0]\n\t"                                                       \
  "mov 8(%[a]), %[t1]\n\t"                                                      \
  "mov 16(%[a]), %[t2]\n\t"                                                     \
  "mov 24(%[a]), %[t3]\n\t" OP " (%[b]), %[t0]\n\t" OP " 8(%[b]), %[t1]\n\t" OP \
  " 16(%[b]), %[t2]\n\t" OP                                                     \
  " 24(%[b]), %[t3]\n\t"                                                        \
  "mov %[t0], (%[r])\n\t"                                                       \
  "mov %[t1], 8(%[r])\n\t"                                                      \
  "mov %[t2], 16(%[r])\n\t"                                                     \
  "mov %[t3], 24(%[r])\n\t"                                                     \
  "lea 32(%[a]), %[a]\n\t"                                                      \
  "lea 32(%[b]), %[b]\n\t"                                                      \
  "lea 32(%[r]), %[r]\n\t"                                                      \
  "dec %%rcx\n\t"                                                               \
  "jnz 1b\n\t"                                                                  \
  "2:\n\t" /* the remaining zero to three words */                              \
  "mov %[rest], %%rcx\n\t"                                                      \
  "jrcxz 4f\n\t"                                                                \
  "3:\n\t"                                                                      \
  "mov (%[a]), %[t0]\n\t" OP                                                    \
  " (%[b]), %[t0]\n\t"                                                          \
  "mov %[t0], (%[r])\n\t"                                                       \
  "lea 8(%[a]), %[a]\n\t"                                                       \
  "lea 8(%[b]), %[b]\n\t"                                                       \
  "lea 8(%[r]), %[r]\n\t"                                                       \
  "dec %%rcx\n\t"                                                               \
  "jnz 3b\n\t"                                                                  \
  "4:\n\t"                                                                      \
  "setc %b[c]\n\t" /* carry out */

#define TARN_LOWLEVEL_CARRY_OPERANDS                                      \
  : [r] "+r"(r), [a] "+r"(a), [b] "+r"(b), "+c"(groups), [c] "+r"(carry),            \
    [t0] "=&r"(t0), [t1] "=&r"(t1), [t2] "=&r"(t2), [t3] "=&r"(t3)                    \
  : [rest] "r"(rest)                                                                  \
  : "cc", "memory"

inline unsigned addWords(Digit* r, const Digit* a, const Digit* b, std::size_t words,
                         unsigned carry) noexcept {
  std::size_t groups = words / 4;
  const std::size_t rest = words % 4;
  std::uint64_t t0, t1, t2, t3;
  __asm__ volatile(TARN_LOWLEVEL_CARRY_LOOP("adc") TARN_LOWLEVEL_CARRY_OPERANDS);
  return carry & 1u;
}

inline unsigned subWords(Digit* r, const Digit* a, const Digit* b, std::size_t words,
                         unsigned carry) noexcept {
  std::size_t groups = words / 4;
  const std::size_t rest = words % 4;
  std::uint64_t t0, t1, t2, t3;
  __asm__ volatile(TARN_LOWLEVEL_CARRY_LOOP("sbb") TARN_LOWLEVEL_CARRY_OPERANDS);
  return carry & 1u;
}
#undef TARN_LOWLEVEL_CARRY_OPERANDS
#undef TARN_LOWLEVEL_CARRY_LOOP
#endif

}  // namespace

// ---------------------------------------------------------------------------------------------
// Addition

Digit addDigits(Digit* r, const Digit* a, const Digit* b, std::size_t n) noexcept {
  std::size_t i = 0;
  DoubleDigit carry = 0;
#if TARN_LOWLEVEL_X86_ASM
  carry = addWords(r, a, b, n / 2, 0);
  i = n & ~std::size_t{1};
#endif
  for (; i < n; ++i) {
    const DoubleDigit s = DoubleDigit{a[i]} + b[i] + carry;
    r[i] = static_cast<Digit>(s);
    carry = s >> 32;
  }
  return static_cast<Digit>(carry);
}

Digit addFill(Digit* r, const Digit* a, Digit fill, Digit carryIn, std::size_t n) noexcept {
  TARN_CHECK("lowlevel", fill == 0 || fill == digitMax);
  TARN_CHECK("lowlevel", fill == 0 || carryIn <= 1);
  if (n == 0) return 0;
  // With fill 0 the carry dies out (after which the digits are copied); with fill 0xFFFFFFFF a
  // carry of 1 stays 1 for good (a[i] + 0xFFFFFFFF + 1 = a[i] + 2^32), so again only a copy is
  // left.
  const Digit settled = fill == 0 ? 0 : 1;
  DoubleDigit carry = carryIn;
  std::size_t i = 0;
  for (; i < n; ++i) {
    if (carry == settled) break;
    const DoubleDigit s = DoubleDigit{a[i]} + fill + carry;
    r[i] = static_cast<Digit>(s);
    carry = s >> 32;
  }
  copyTail(r, a, i, n);
  return static_cast<Digit>(carry);
}

Digit addWord(Digit* r, const Digit* a, Digit w, std::size_t n) noexcept {
  return addFill(r, a, 0, w, n);
}

Digit addDigitsUnequal(Digit* r, const Digit* a, std::size_t m, const Digit* b,
                       std::size_t n) noexcept {
  TARN_CHECK("lowlevel", m >= n);
  const Digit carry = addDigits(r, a, b, n);
  if (m == n) return carry;
  return addFill(r + n, a + n, 0, carry, m - n);
}

// ---------------------------------------------------------------------------------------------
// Subtraction

Digit subDigits(Digit* r, const Digit* a, const Digit* b, std::size_t n) noexcept {
  std::size_t i = 0;
  DoubleDigit borrow = 0;
#if TARN_LOWLEVEL_X86_ASM
  borrow = subWords(r, a, b, n / 2, 0);
  i = n & ~std::size_t{1};
#endif
  for (; i < n; ++i) {
    const DoubleDigit d = DoubleDigit{a[i]} - b[i] - borrow;
    r[i] = static_cast<Digit>(d);
    borrow = (d >> 32) != 0 ? 1 : 0;
  }
  return static_cast<Digit>(borrow);
}

Digit subFill(Digit* r, const Digit* a, Digit fill, Digit borrowIn, std::size_t n) noexcept {
  TARN_CHECK("lowlevel", fill == 0 || fill == digitMax);
  TARN_CHECK("lowlevel", fill == 0 || borrowIn <= 1);
  if (n == 0) return 0;
  // With fill 0 the borrow dies out; with fill 0xFFFFFFFF a borrow of 1 stays 1
  // (a[i] - 0xFFFFFFFF - 1 = a[i] - 2^32). Either way the rest is a copy.
  const Digit settled = fill == 0 ? 0 : 1;
  DoubleDigit borrow = borrowIn;
  std::size_t i = 0;
  for (; i < n; ++i) {
    if (borrow == settled) break;
    const DoubleDigit d = DoubleDigit{a[i]} - fill - borrow;
    r[i] = static_cast<Digit>(d);
    borrow = (d >> 32) != 0 ? 1 : 0;
  }
  copyTail(r, a, i, n);
  return static_cast<Digit>(borrow);
}

Digit subWord(Digit* r, const Digit* a, Digit w, std::size_t n) noexcept {
  return subFill(r, a, 0, w, n);
}

Digit subDigitsUnequal(Digit* r, const Digit* a, std::size_t m, const Digit* b,
                       std::size_t n) noexcept {
  TARN_CHECK("lowlevel", m >= n);
  const Digit borrow = subDigits(r, a, b, n);
  if (m == n) return borrow;
  return subFill(r + n, a + n, 0, borrow, m - n);
}

Digit negateDigits(Digit* r, const Digit* a, std::size_t n) noexcept {
  // 0 - a: the low zero digits stay zero, the first non-zero digit is negated, and every digit
  // above it is complemented (the borrow is 1 from there on).
  std::size_t i = 0;
  while (i < n && a[i] == 0) {
    r[i] = 0;
    ++i;
  }
  if (i == n) return 0;
  r[i] = static_cast<Digit>(0u - a[i]);
  for (++i; i < n; ++i) r[i] = ~a[i];
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Bitwise, copy, clear

void andDigits(Digit* r, const Digit* a, const Digit* b, std::size_t n) noexcept {
  for (std::size_t i = 0; i < n; ++i) r[i] = a[i] & b[i];
}

void orDigits(Digit* r, const Digit* a, const Digit* b, std::size_t n) noexcept {
  for (std::size_t i = 0; i < n; ++i) r[i] = a[i] | b[i];
}

void xorDigits(Digit* r, const Digit* a, const Digit* b, std::size_t n) noexcept {
  for (std::size_t i = 0; i < n; ++i) r[i] = a[i] ^ b[i];
}

void notDigits(Digit* r, const Digit* a, std::size_t n) noexcept {
  for (std::size_t i = 0; i < n; ++i) r[i] = ~a[i];
}

void copyDigits(Digit* r, const Digit* a, std::size_t n) noexcept {
  // memmove gives the ascending copy's result for the identical array and for a result below
  // the input; memcpy would not be allowed for r == a.
  if (n != 0 && r != a) std::memmove(r, a, n * sizeof(Digit));
}

void zeroDigits(Digit* a, std::size_t n) noexcept {
  if (n == 0) return;
  std::memset(a, 0, n * sizeof(Digit));
  // Compiler barrier. Temporary digit arrays are cleared with this routine just before they are
  // released (the library's rule for scratch storage); to an optimiser such a store is dead, and
  // with the routine inlined (for instance under link-time optimisation) it could remove the
  // memset. The empty asm statement claims to read the array through the pointer and to clobber
  // memory, so the stores must happen. It emits no instruction.
#if defined(__GNUC__) || defined(__clang__)
  __asm__ __volatile__("" : : "r"(a) : "memory");
#else
  volatile Digit* v = a;
  for (std::size_t i = 0; i < n; ++i) v[i] = 0;
#endif
}

// ---------------------------------------------------------------------------------------------
// Comparison and lengths

int compareDigits(const Digit* a, const Digit* b, std::size_t n) noexcept {
  while (n > 0) {
    --n;
    if (a[n] != b[n]) return a[n] > b[n] ? 1 : -1;
  }
  return 0;
}

int compareToFill(const Digit* a, Digit w, std::size_t n) noexcept {
  while (n > 0) {
    --n;
    if (a[n] != w) return a[n] > w ? 1 : -1;
  }
  return 0;
}

int compareFillTo(Digit w, const Digit* a, std::size_t n) noexcept {
  return -compareToFill(a, w, n);
}

bool equalDigits(const Digit* a, const Digit* b, std::size_t n) noexcept {
  return n == 0 || std::memcmp(a, b, n * sizeof(Digit)) == 0;
}

bool allZero(const Digit* a, std::size_t n) noexcept {
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != 0) return false;
  return true;
}

std::size_t trimmedLength(const Digit* a, Digit w, std::size_t n) noexcept {
  while (n > 0 && a[n - 1] == w) --n;
  return n;
}

// ---------------------------------------------------------------------------------------------
// Single-digit multiplication and division

Digit mulWord(Digit* r, const Digit* a, Digit w, std::size_t n) noexcept {
  std::size_t i = 0;
  DoubleDigit carry = 0;
#if TARN_LOWLEVEL_U128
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
#endif
  for (; i < n; ++i) {
    const DoubleDigit t = DoubleDigit{a[i]} * w + carry;
    r[i] = static_cast<Digit>(t);
    carry = t >> 32;
  }
  return static_cast<Digit>(carry);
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
    if (r > low) {
      --quotient;
      r += divisor;
    }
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

// ---------------------------------------------------------------------------------------------
// Shifts

Digit shiftLeftBits(Digit* r, const Digit* a, unsigned s, std::size_t n) noexcept {
  TARN_CHECK("lowlevel", s <= 31);
  if (s == 0) {
    copyDigits(r, a, n);
    return 0;
  }
  if (n == 0) return 0;
  const unsigned back = 32 - s;
  // Ascending; the previous input digit is kept in a register because r[i-1] may already have
  // overwritten it.
  Digit prev = 0;
  std::size_t i = 0;
  if constexpr (littleEndian) {
    std::uint64_t prev64 = 0;
    for (; i + 2 <= n; i += 2) {
      const std::uint64_t x = load64(a + i);
      store64(r + i, (x << s) | (prev64 >> (64 - s)));
      prev64 = x;
    }
    prev = static_cast<Digit>(prev64 >> 32);
  }
  for (; i < n; ++i) {
    const Digit x = a[i];
    r[i] = (x << s) | (prev >> back);
    prev = x;
  }
  return prev >> back;
}

Digit shiftRightBits(Digit* r, const Digit* a, unsigned s, std::size_t n) noexcept {
  TARN_CHECK("lowlevel", s <= 31);
  if (s == 0) {
    copyDigits(r, a, n);
    return 0;
  }
  if (n == 0) return 0;
  const unsigned back = 32 - s;
  const Digit out = a[0] << back;
  // Descending; the previous (higher) input digit is kept in a register.
  std::size_t i = n;
  if constexpr (littleEndian) {
    std::uint64_t prev64 = 0;
    while (i >= 2) {
      i -= 2;
      const std::uint64_t x = load64(a + i);
      store64(r + i, (x >> s) | (prev64 << (64 - s)));
      prev64 = x;
    }
    if (i == 1) r[0] = (a[0] >> s) | (static_cast<Digit>(prev64) << back);
    return out;
  }
  Digit prev = 0;
  while (i > 0) {
    --i;
    const Digit x = a[i];
    r[i] = (x >> s) | (prev << back);
    prev = x;
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Long division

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

// Scratch storage of the long division: on the stack for small operands, else on the heap.
// Always zero when handed out and cleared again when given up.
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
  std::array<Digit, 192> local_;
};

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
  Scratch scratch(uSize + vLength + vLength + 1);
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
