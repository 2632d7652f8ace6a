// Text and radix digit values to magnitudes.
//
// Text in is read straight from the characters rather than through an array of digit values:
// the text is validated in one pass (so nothing is built when it is refused) and packed in a
// second. fromRadixDigits shares the packing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bigint/check.h"
#include "bigint/exception.h"
#include "bigint/lowlevel.h"
#include "bigint/radix.h"
#include "bigint/radix_internal.h"
#include "bigint/wipe.h"

namespace tarn::radix {

namespace {

constexpr const char* leadingZeroMessage = "Leading zero not permitted if radix unspecified";
constexpr const char* invalidDigitMessage = "Invalid digit encountered during radix conversion";

[[noreturn]] void failInvalidDigit() {
  throw IntException(invalidDigitMessage);
}

// Byte to digit value: the alphabet's positions, separatorCode for '_', invalidCode otherwise.
// Every code that is not a digit is at least 16, so "code >= radix" refuses it together with
// digits that are too large for the radix. The alphabet is upper case; the lenient reading
// takes the lower-case letters as the same digits.
constexpr std::uint8_t separatorCode = 0xFE;
constexpr std::uint8_t invalidCode = 0xFF;
using CodeTable = std::array<std::uint8_t, 256>;
constexpr CodeTable makeCodes(bool lowerCase) {
  CodeTable codes{};
  for (auto& code : codes) code = invalidCode;
  for (std::uint8_t i = 0; i < 16; ++i) {
    const char digit = digitAlphabet[i];
    codes[static_cast<unsigned char>(digit)] = i;
    if (lowerCase && digit >= 'A') codes[static_cast<unsigned char>(digit - 'A' + 'a')] = i;
  }
  codes[static_cast<unsigned char>(groupSeparator)] = separatorCode;
  return codes;
}
constexpr CodeTable upperCaseCodes = makeCodes(false);
constexpr CodeTable eitherCaseCodes = makeCodes(true);

std::uint32_t prefixRadix(char letter) noexcept {
  switch (letter) {
    case 'B':
    case 'b':
      return 2;
    case 'O':
    case 'o':
      return 8;
    case 'D':
    case 'd':
      return 10;
    case 'X':
    case 'x':
      return 16;
    default:
      return 0;
  }
}

void trimHighZeros(std::vector<Digit>& magnitude) {
  std::size_t length = lowlevel::significantLength(magnitude.data(), magnitude.size());
  magnitude.resize(length == 0 ? 1 : length);
}

// Packs count values of `bits` bits each (1 to 4), least significant first from next(), into a
// magnitude. A value may straddle two digits (radix 8), so each one is placed at its bit offset.
template <class NextValue>
std::vector<Digit> packBits(std::size_t count, unsigned bits, NextValue next) {
  const std::size_t totalBits = count * bits;
  std::vector<Digit> result((totalBits + 31) / 32 + 1, 0);
  const Digit mask = (Digit{1} << bits) - 1;
  std::size_t position = 0;
  for (std::size_t i = 0; i < count; ++i, position += bits) {
    const Digit value = next() & mask;
    const std::size_t index = position / 32;
    const unsigned offset = position % 32;
    result[index] |= value << offset;
    if (offset + bits > 32) result[index + 1] |= value >> (32 - offset);
  }
  trimHighZeros(result);
  return result;
}

// Packs count values, most significant first from next(), a chunk at a time: the leading
// (count mod k) values form the first chunk, every following k values one more, and each chunk
// is taken in as result = result * chunkBase + chunk over the digits in use so far.
template <class NextValue>
std::vector<Digit> packChunks(std::size_t count, std::uint32_t radix, NextValue next) {
  const RadixChunk& chunk = chunkTable[radix];
  const std::size_t k = chunk.chunkLength;
  const Digit base = chunk.chunkBase;
  // radix^count < chunkBase^(count / k + 1) < 2^(32 (count / k + 1)).
  std::vector<Digit> result(count / k + 1, 0);
  Digit* r = result.data();
  std::size_t used = 0;
  std::size_t groupLength = count % k == 0 ? k : count % k;
  for (std::size_t done = 0; done < count; done += groupLength, groupLength = k) {
    Digit value = 0;
    for (std::size_t i = 0; i < groupLength; ++i) {
      const Digit v = next();
      TARN_CHECK("radix", v < radix);
      value = value * radix + v;
    }
    if (used == 0) {
      // Leading zero chunks leave the result zero.
      if (value != 0) r[used++] = value;
      continue;
    }
    Digit carry = lowlevel::mulWord(r, r, base, used);
    const DoubleDigit low = DoubleDigit{r[0]} + value;
    r[0] = static_cast<Digit>(low);
    if ((low >> 32) != 0) [[unlikely]] {
      carry += used > 1 ? lowlevel::addWord(r + 1, r + 1, 1, used - 1) : 1;
    }
    if (carry != 0) {
      TARN_CHECK("radix", used < result.size());
      r[used++] = carry;
    }
  }
  result.resize(used == 0 ? 1 : used);
  return result;
}

}  // namespace

std::vector<Digit> fromRadixDigits(const std::vector<std::uint32_t>& values, std::uint32_t radix) {
  TARN_CHECK("radix", radix >= 2 && radix <= 16);
  std::size_t count = values.size();
  while (count > 0 && values[count - 1] == 0) --count;
  if (count == 0) return {0};
  const int bits = exactLog2(radix);
  if (bits >= 0) {
    std::size_t i = 0;
    return packBits(count, static_cast<unsigned>(bits), [&] { return values[i++]; });
  }
  std::size_t i = count;
  return packChunks(count, radix, [&] { return values[--i]; });
}

std::vector<Digit> fromRadixText(std::string_view text, std::uint32_t radix, LetterCase letters) {
  TARN_CHECK("radix", radix == unspecifiedRadix || (radix >= 2 && radix <= 16));
  if (text.empty()) return {0};
  const CodeTable& codes = letters == LetterCase::either ? eitherCaseCodes : upperCaseCodes;
  if (radix == unspecifiedRadix) {
    // Until the digits are read the text is a string of bytes: "0\xC3\xA9" is three characters
    // here and takes the leading-zero failure, whatever its bytes would decode to.
    radix = 10;
    if (text.size() > 2 && text[0] == '0') {
      const std::uint32_t prefixed = prefixRadix(text[1]);
      if (prefixed == 0) throw IntException(leadingZeroMessage);
      radix = prefixed;
      text.remove_prefix(2);
    }
  }
  const auto codeOf = [&codes](char c) { return codes[static_cast<unsigned char>(c)]; };

  // No byte outside ASCII is a digit or part of one, so text that is not UTF-8 and text with a
  // well-formed character outside ASCII fail alike, with the invalid-digit failure.
  std::size_t count = 0;
  for (const char c : text) {
    const std::uint8_t code = codeOf(c);
    if (code == separatorCode) continue;
    if (code >= radix) failInvalidDigit();
    ++count;
  }
  if (count == 0) return {0};

  const int bits = exactLog2(radix);
  if (bits >= 0) {
    const char* p = text.data() + text.size();
    return packBits(count, static_cast<unsigned>(bits), [&] {
      std::uint8_t code;
      do code = codeOf(*--p);
      while (code == separatorCode);
      return Digit{code};
    });
  }
#if TARN_RADIX_DECIMAL
  if (radix == 10) {
    if (count == text.size()) return decimal::fromText(text.data(), count);
    // Separators: the digits alone, in a copy that is cleared afterwards.
    std::string digits;
    digits.reserve(count);
    const WipeOnExit clearDigits(digits);
    for (const char c : text) {
      if (c != groupSeparator) digits.push_back(c);
    }
    return decimal::fromText(digits.data(), count);
  }
#endif
  const char* p = text.data();
  return packChunks(count, radix, [&] {
    std::uint8_t code;
    do code = codeOf(*p++);
    while (code == separatorCode);
    return Digit{code};
  });
}

}  // namespace tarn::radix
