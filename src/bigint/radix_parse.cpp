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
// digits that are too large for the radix.
constexpr std::uint8_t separatorCode = 0xFE;
constexpr std::uint8_t invalidCode = 0xFF;
constexpr std::array<std::uint8_t, 256> digitCodes = [] {
  std::array<std::uint8_t, 256> codes{};
  for (auto& code : codes) code = invalidCode;
  for (std::uint8_t i = 0; i < 16; ++i) codes[static_cast<unsigned char>(digitAlphabet[i])] = i;
  codes[static_cast<unsigned char>(groupSeparator)] = separatorCode;
  return codes;
}();

inline std::uint8_t codeOf(char c) noexcept {
  return digitCodes[static_cast<unsigned char>(c)];
}

// Well-formed UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned char lead = *p++;
    if (lead < 0x80) continue;
    std::size_t more;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the first continuation byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (static_cast<std::size_t>(end - p) < more) return false;
    if (*p < low || *p > high) return false;
    for (std::size_t i = 1; i < more; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
    }
    p += more;
  }
  return true;
}

// Characters of well-formed UTF-8: the bytes that are not continuation bytes.
std::size_t characterCount(std::string_view text) noexcept {
  std::size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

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

std::vector<Digit> fromRadixText(std::string_view text, std::uint32_t radix) {
  TARN_CHECK("radix", radix == unspecifiedRadix || (radix >= 2 && radix <= 16));
  if (text.empty()) return {0};
  bool ascii = true;
  for (const char c : text) ascii &= static_cast<unsigned char>(c) < 0x80;
  // No character outside ASCII is a digit, so such text always fails; text that is not UTF-8
  // at all is refused before anything else is looked at.
  if (!ascii && !isValidUtf8(text)) failInvalidDigit();
  if (radix == unspecifiedRadix) {
    radix = 10;
    const std::size_t characters = ascii ? text.size() : characterCount(text);
    if (characters > 2 && text[0] == '0') {
      const std::uint32_t prefixed = prefixRadix(text[1]);
      if (prefixed == 0) throw IntException(leadingZeroMessage);
      radix = prefixed;
      text.remove_prefix(2);
    }
  }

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
    for (const char c : text) {
      if (c != groupSeparator) digits.push_back(c);
    }
    std::vector<Digit> result = decimal::fromText(digits.data(), count);
    wipe(digits);
    return result;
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
