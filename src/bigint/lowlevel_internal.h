#pragma once

// What the digit loops of lowlevel_*.cpp and multiply.cpp share: the switches for the machine
// fast paths and the 64-bit word access. Internal to the integer library; callers use lowlevel.h.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "bigint/digit.h"
#include "bigint/lowlevel.h"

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
// stand for, so the hot loops take two digits at a time: 64-bit words with a hardware carry
// chain for additions and subtractions, and 64 x 32 -> 96-bit products (through a 128-bit
// intermediate) for the single-digit multiplications. The loads and stores go through memcpy,
// which makes them valid at any 32-bit alignment and keeps the "result may be the same array as
// an input" rule intact: each 64-bit position is read completely before it is written. Without
// the fast paths (TARN_BIGINT_PORTABLE, as the WebAssembly build has it) the loops are shaped for
// a machine with neither a carry flag nor a 64 x 64 product: 64-bit word sums with compare
// carries, 32 x 32 products in chains that overlap, one fused multiply-subtract pass. The digit
// by digit loops remain for the last digits. Every form gives identical results.

namespace tarn::lowlevel {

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

#if TARN_LOWLEVEL_U128
// A multiply-accumulate row (lowlevel_rows.cpp): r[0..n) += a[0..n) * w for n digits of any
// parity and a multiplier of up to 64 bits; returns the carry, the two digits above the row, as
// one word (below 2^32 when w is). The schoolbook products and squares are made of these rows.
using AddMulRow = std::uint64_t (*)(Digit* r, const Digit* a, std::size_t n,
                                    std::uint64_t w) noexcept;
// The fastest row this processor runs with the features currently enabled (cpu_features.h):
// ask once a product, not once a program, so that a mask set by a test reaches it.
AddMulRow addMulRowKernel() noexcept;
// u[0..n) -= v[0..n) * w on 64-bit words (n >= 1); returns what is to be subtracted from u[n]
// (the product's top word and the borrow). The row of long division; chosen like the above.
using SubMulWords = std::uint64_t (*)(std::uint64_t* u, const std::uint64_t* v, std::uint64_t w,
                                      std::size_t n) noexcept;
SubMulWords subMulWordsKernel() noexcept;
#endif

}  // namespace tarn::lowlevel
