#pragma once

// Text in radix 2 to 16 to magnitudes (unsigned digit arrays) and back. Signs, widths and padding
// are Int's business; this module sees only digits, prefixes and "_" separators.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bigint/digit.h"

namespace tarn::radix {

inline constexpr std::uint32_t unspecifiedRadix = 0xFFFFFFFFu;
inline constexpr char digitAlphabet[] = "0123456789ABCDEF";
inline constexpr char groupSeparator = '_';

// How many radix digits fit in one 32-bit digit. A fresh record describes radix 10.
struct RadixChunk {
  std::uint32_t chunkBase = 1000000000u;  // radix^k, the largest power below 2^32
  std::uint32_t chunkLength = 9;          // that k
  std::uint64_t reciprocal = 429496729u;  // floor(2^32 / radix)

  void setRadix(std::uint32_t radix) noexcept;
};

// Which letters read as the digits 10 to 15: the alphabet's own (upper case), or lower case too
// (the lenient reading of Int::parseLenient and stream input).
enum class LetterCase : std::uint8_t { upper, either };

// The magnitude of text without a sign; zero is the one-digit array {0}. Throws IntException
// "Leading zero not permitted if radix unspecified" or
// "Invalid digit encountered during radix conversion" (which is what a lower-case letter gets
// unless `letters` is either).
std::vector<Digit> fromRadixText(std::string_view text, std::uint32_t radix,
                                 LetterCase letters = LetterCase::upper);
// Upper-case digits without leading zeros ("0" for zero), "_" between every groupSize digits
// counted from the right when groupSize is not 0. High zero digits of magnitude are ignored.
std::string toRadixText(const Digit* magnitude, std::size_t length, std::uint32_t radix,
                        std::uint32_t groupSize);

// The building blocks of the two conversions.
std::vector<std::uint32_t> toRadixDigits(const Digit* magnitude, std::size_t length,
                                         std::uint32_t radix);
std::vector<Digit> fromRadixDigits(const std::vector<std::uint32_t>& values, std::uint32_t radix);
// The character's position in the alphabet, or -1 when it is not there.
int radixDigitValue(char32_t character, std::string_view alphabet) noexcept;
// k when x == 2^k for k in 0..31, else -1.
int exactLog2(std::uint32_t x) noexcept;

}  // namespace tarn::radix
