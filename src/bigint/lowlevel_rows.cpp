// Multiply-accumulate rows of 64-bit words (two digits), the inner loop of the schoolbook
// products and squares, and the multiply-subtract rows of long division, each in two forms: a
// portable loop of 64 x 64 -> 128-bit products, and on x86-64 processors with BMI2 and ADX a loop
// of mulx, adcx and adox. Which one runs is asked of the processor's features at each product, so
// that a test can switch the wide one off.

#include <cstdint>

#include "bigint/cpu_features.h"
#include "bigint/lowlevel_internal.h"

namespace tarn::lowlevel {

#if TARN_LOWLEVEL_U128

namespace {

// One step of a 64-bit multiply-accumulate row: returns the low word of x * w + y + carry and
// leaves the high word in carry. (2^64 - 1)^2 + 2 (2^64 - 1) = 2^128 - 1, so nothing is lost.
// Written with separate words and explicit carries (and on x86-64 the product as one mulq in
// inline assembly) because that compiles to mul/add/adc, where one 128-bit sum of three terms
// makes GCC spill to the stack.
inline std::uint64_t mulAddStep(std::uint64_t x, std::uint64_t w, std::uint64_t y,
                                std::uint64_t& carry) noexcept {
  std::uint64_t hi;
  std::uint64_t lo = mul64(x, w, hi);
  lo += y;
  hi += lo < y ? 1 : 0;
  lo += carry;
  hi += lo < carry ? 1 : 0;
  carry = hi;
  return lo;
}

// The odd last digit of a row: a 32 x 64-bit product, below 2^96 with the additions; the digit
// is its low 32 bits and the carry the 64 bits above.
inline std::uint64_t finishOddDigit(Digit* r, const Digit* a, std::size_t i, std::uint64_t w,
                                    std::uint64_t carry) noexcept {
  const std::uint64_t lo = mulAddStep(a[i], w, r[i], carry);
  r[i] = static_cast<Digit>(lo);
  return (carry << 32) | (lo >> 32);
}

std::uint64_t addMulRowPortable(Digit* r, const Digit* a, std::size_t n, std::uint64_t w) noexcept {
  std::size_t i = 0;
  std::uint64_t carry = 0;
  for (; i + 4 <= n; i += 4) {
    store64(r + i, mulAddStep(load64(a + i), w, load64(r + i), carry));
    store64(r + i + 2, mulAddStep(load64(a + i + 2), w, load64(r + i + 2), carry));
  }
  if (i + 2 <= n) {
    store64(r + i, mulAddStep(load64(a + i), w, load64(r + i), carry));
    i += 2;
  }
  return i < n ? finishOddDigit(r, a, i, w, carry) : carry;
}

#if TARN_LOWLEVEL_X86_ASM
// The loops of the rows with two independent carry chains. One word: mulx forms a[i] w without
// touching the flags, adcx adds the previous product's high word through the carry flag, `extra`
// (nothing, or notq for a row that subtracts) acts on the sum, and adox adds it to r[i] through
// the overflow flag, so neither addition waits for the other. Nothing inside the loops may touch
// either flag: the pointers move by lea and the count runs down in rcx, tested by jrcxz. Four
// words a round (rcx rounds), then `single` words one at a time; the high word ends in carry.
// clang-format off
#define TARN_ROW_WORD(offset, in, out, extra)                   \
  "mulxq " offset "(%[a]), %[low], %[" out "]\n\t"               \
  "adcxq %[" in "], %[low]\n\t"                                  \
  extra                                                         \
  "adoxq " offset "(%[r]), %[low]\n\t"                           \
  "movq %[low], " offset "(%[r])\n\t"
#define TARN_ROW_LOOPS(extra)                                   \
  "jrcxz 2f\n"                                                  \
  "1:\n\t"                                                      \
  TARN_ROW_WORD("0", "carry", "high", extra)                    \
  TARN_ROW_WORD("8", "high", "carry", extra)                    \
  TARN_ROW_WORD("16", "carry", "high", extra)                   \
  TARN_ROW_WORD("24", "high", "carry", extra)                   \
  "leaq 32(%[a]), %[a]\n\t"                                     \
  "leaq 32(%[r]), %[r]\n\t"                                     \
  "leaq -1(%%rcx), %%rcx\n\t"                                   \
  "jrcxz 2f\n\t"                                                \
  "jmp 1b\n"                                                    \
  "2:\n\t"                                                      \
  "movq %[single], %%rcx\n\t"                                   \
  "jrcxz 4f\n"                                                  \
  "3:\n\t"                                                      \
  TARN_ROW_WORD("0", "carry", "high", extra)                    \
  "movq %[high], %[carry]\n\t"                                  \
  "leaq 8(%[a]), %[a]\n\t"                                      \
  "leaq 8(%[r]), %[r]\n\t"                                      \
  "leaq -1(%%rcx), %%rcx\n\t"                                   \
  "jrcxz 4f\n\t"                                                \
  "jmp 3b\n"                                                    \
  "4:\n\t"
// clang-format on

// The multiply-add row: the two chains are added into the top word at the end (the row's sum
// is below 2^(64 (words + 1)), so that word does not overflow).
std::uint64_t addMulRowAdx(Digit* r, const Digit* a, std::size_t n, std::uint64_t w) noexcept {
  const std::size_t words = n / 2;
  std::uint64_t carry = 0;
  if (words != 0) {
    std::uint64_t low, high;
    std::size_t rounds = words / 4;
    const std::size_t single = words % 4;
    Digit* rp = r;
    const Digit* ap = a;
    __asm__ volatile(
        "xorl %k[carry], %k[carry]\n\t"
        TARN_ROW_LOOPS("")
        "movl $0, %k[low]\n\t"
        "adcxq %[low], %[carry]\n\t"
        "adoxq %[low], %[carry]\n\t"
        : [r] "+&r"(rp), [a] "+&r"(ap), [carry] "=&r"(carry), [low] "=&r"(low), [high] "=&r"(high),
          "+c"(rounds)
        : [single] "r"(single), "d"(w)
        : "cc", "memory");
  }
  return (n & 1) != 0 ? finishOddDigit(r, a, n - 1, w, carry) : carry;
}

// u[0..n) -= v[0..n) * w on 64-bit words, n >= 1; returns the word to subtract from u[n]: the
// product's top word plus the borrow out of the low n words. u[i] - t is u[i] + ~t + 1: the
// overflow chain starts at 1 (0x7F + 1 in a byte sets the flag and clears the carry flag), and
// the borrow out is its complement.
std::uint64_t subMulWordsAdx(std::uint64_t* u, const std::uint64_t* v, std::uint64_t w,
                             std::size_t n) noexcept {
  std::uint64_t carry, low, high;
  std::size_t rounds = n / 4;
  const std::size_t single = n % 4;
  __asm__ volatile(
      "movl $0, %k[carry]\n\t"
      "movb $0x7f, %b[low]\n\t"
      "addb $1, %b[low]\n\t"
      TARN_ROW_LOOPS("notq %[low]\n\t")
      "movl $0, %k[low]\n\t"
      "adcxq %[low], %[carry]\n\t"
      "setno %b[low]\n\t"
      "addq %[low], %[carry]\n\t"
      : [r] "+&r"(u), [a] "+&r"(v), [carry] "=&r"(carry), [low] "=&q"(low), [high] "=&r"(high),
        "+c"(rounds)
      : [single] "r"(single), "d"(w)
      : "cc", "memory");
  return carry;
}
#undef TARN_ROW_LOOPS
#undef TARN_ROW_WORD
#endif

std::uint64_t subMulWordsPortable(std::uint64_t* u, const std::uint64_t* v, std::uint64_t w,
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

}  // namespace

SubMulWords subMulWordsKernel() noexcept {
#if TARN_LOWLEVEL_X86_ASM
  if (cpuHas(CpuFeature::bmi2) && cpuHas(CpuFeature::adx)) return subMulWordsAdx;
#endif
  return subMulWordsPortable;
}

AddMulRow addMulRowKernel() noexcept {
#if TARN_LOWLEVEL_X86_ASM
  if (cpuHas(CpuFeature::bmi2) && cpuHas(CpuFeature::adx)) return addMulRowAdx;
#endif
  return addMulRowPortable;
}

#endif

}  // namespace tarn::lowlevel
