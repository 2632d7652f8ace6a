#pragma once

// Radix conversion between magnitudes and text in radix 2 to 16.
//
// Powers of two are converted with shifts and masks, one pass over the bits. Every other radix
// goes a chunk at a time: one single-digit division (text out) or one multiply-and-add over the
// array (text in) handles chunkLength radix digits at once, nine for decimal.
//
// This header holds what the radix_*.cpp files share: the chunk records, the backward text
// writer and the entry points of the decimal path. Internal to the integer library; callers use
// radix.h.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bigint/digit.h"
#include "bigint/radix.h"

#if defined(__SIZEOF_INT128__) && !defined(TARN_BIGINT_PORTABLE)
#define TARN_RADIX_DECIMAL 1
#else
#define TARN_RADIX_DECIMAL 0
#endif

namespace tarn::radix {

constexpr RadixChunk chunkFor(std::uint32_t radix) noexcept {
  RadixChunk chunk;
  std::uint64_t power = 1;
  std::uint32_t length = 0;
  while (power < (std::uint64_t{1} << 32)) {
    chunk.chunkBase = static_cast<std::uint32_t>(power);
    chunk.chunkLength = length;
    power *= radix;
    ++length;
  }
  chunk.reciprocal = (std::uint64_t{1} << 32) / radix;
  return chunk;
}

// Ready-made records, so no conversion computes one.
inline constexpr std::array<RadixChunk, 17> chunkTable = [] {
  std::array<RadixChunk, 17> table{};
  for (std::uint32_t radix = 2; radix <= 16; ++radix) table[radix] = chunkFor(radix);
  return table;
}();
static_assert(chunkTable[10].chunkBase == RadixChunk{}.chunkBase &&
              chunkTable[10].chunkLength == RadixChunk{}.chunkLength &&
              chunkTable[10].reciprocal == RadixChunk{}.reciprocal);

// Writes text from the end backwards, with a separator before every groupSize-th digit.
template <bool grouped>
class BackwardWriter {
 public:
  BackwardWriter(char* end, std::uint32_t groupSize) noexcept : position_(end), group_(groupSize) {}
  void put(char c) noexcept {
    if constexpr (grouped) {
      if (counter_ == group_) {
        *--position_ = groupSeparator;
        counter_ = 0;
      }
      ++counter_;
    }
    *--position_ = c;
  }
  char* position() const noexcept { return position_; }

 private:
  char* position_;
  std::uint32_t group_;
  std::uint32_t counter_ = 0;
};

inline std::size_t textLength(std::size_t digits, std::uint32_t groupSize) noexcept {
  return groupSize == 0 ? digits : digits + (digits - 1) / groupSize;
}

#if TARN_RADIX_DECIMAL
// Decimal in 64-bit words, divide and conquer above a threshold (radix_decimal.cpp).
namespace decimal {

// Upper-case decimal text of a magnitude of more than two digits, grouped as toRadixText.
std::string toText(const Digit* magnitude, std::size_t length, std::uint32_t groupSize);
// The magnitude of count decimal characters (no separators); zero is {0}.
std::vector<Digit> fromText(const char* s, std::size_t count);

}  // namespace decimal
#endif

}  // namespace tarn::radix
