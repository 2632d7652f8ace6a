// Addition, subtraction and negation of digit arrays: the carry and borrow chains.

#include <cstdint>
#include <cstring>

#include "bigint/check.h"
#include "bigint/lowlevel.h"
#include "bigint/lowlevel_internal.h"

namespace tarn::lowlevel {

namespace {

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
#else
// The carry chains without a carry flag (the portable build, which WebAssembly runs): 64-bit
// words of two digits, the carry out of each found by comparison. A word's sum t = x + y passes
// a carry on when it overflowed (t < x), or when it is all ones and a carry came in; so the
// carry out is (t < x) | (t == ~0 & c), and from one word to the next the chain is one and and
// one or, while the sum and its store wait on nothing. For subtraction t = x - y, with a borrow
// out when x < y or when t is zero and a borrow came in. Four digits a round, through pointers
// that advance once a round, so that WebAssembly's constant load and store offsets do the
// addressing. Under Node, 3000-digit sums: 0.63 ns a digit, against 1.0 for the digit-by-digit
// loop (64-bit intermediate, carry by shift). Both operands' words are read before the result's
// is written, so the result may be an operand. Processes the first n & ~3 digits, advancing the
// pointers past them; returns the carry (borrow) out.
inline std::uint64_t addQuads(Digit*& r, const Digit*& a, const Digit*& b, std::size_t n) noexcept {
  std::uint64_t carry = 0;
  for (const Digit* const end = a + (n & ~std::size_t{3}); a != end; a += 4, b += 4, r += 4) {
    const std::uint64_t x0 = load64(a), t0 = x0 + load64(b);
    const std::uint64_t x1 = load64(a + 2), t1 = x1 + load64(b + 2);
    store64(r, t0 + carry);
    carry = static_cast<std::uint64_t>(t0 < x0) | (static_cast<std::uint64_t>(t0 == ~0ull) & carry);
    store64(r + 2, t1 + carry);
    carry = static_cast<std::uint64_t>(t1 < x1) | (static_cast<std::uint64_t>(t1 == ~0ull) & carry);
  }
  return carry;
}

inline std::uint64_t subQuads(Digit*& r, const Digit*& a, const Digit*& b, std::size_t n) noexcept {
  std::uint64_t borrow = 0;
  for (const Digit* const end = a + (n & ~std::size_t{3}); a != end; a += 4, b += 4, r += 4) {
    const std::uint64_t x0 = load64(a), y0 = load64(b), t0 = x0 - y0;
    const std::uint64_t x1 = load64(a + 2), y1 = load64(b + 2), t1 = x1 - y1;
    store64(r, t0 - borrow);
    borrow = static_cast<std::uint64_t>(x0 < y0) | (static_cast<std::uint64_t>(t0 == 0) & borrow);
    store64(r + 2, t1 - borrow);
    borrow = static_cast<std::uint64_t>(x1 < y1) | (static_cast<std::uint64_t>(t1 == 0) & borrow);
  }
  return borrow;
}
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
#else
  if constexpr (littleEndian) {
    carry = addQuads(r, a, b, n);
    n &= 3;
  }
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
#else
  if constexpr (littleEndian) {
    borrow = subQuads(r, a, b, n);
    n &= 3;
  }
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
  ++i;
#if !TARN_LOWLEVEL_X86_ASM
  if constexpr (littleEndian) {
    // Two digits a word: without vector instructions (the WebAssembly build) the complement
    // loop is otherwise a load, a store and an address a digit.
    for (; i + 2 <= n; i += 2) store64(r + i, ~load64(a + i));
  }
#endif
  for (; i < n; ++i) r[i] = ~a[i];
  return 1;
}

}  // namespace tarn::lowlevel
