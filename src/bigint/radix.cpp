// Radix conversion between magnitudes and text in radix 2 to 16.
//
// Powers of two are converted with shifts and masks, one pass over the bits. Every other radix
// goes a chunk at a time: one single-digit division (text out) or one multiply-and-add over the
// array (text in) handles chunkLength radix digits at once, nine for decimal.
//
// Text in is read straight from the characters rather than through an array of digit values:
// the text is validated in one pass (so nothing is built when it is refused) and packed in a
// second. fromRadixDigits and toRadixDigits share the packing and the chunk split.

#include "bigint/radix.h"

#include <array>
#include <bit>
#include <cstddef>

#include "bigint/check.h"
#include "bigint/exception.h"
#include "bigint/lowlevel.h"
#include "bigint/wipe.h"

namespace tarn::radix {

namespace {

constexpr const char* leadingZeroMessage = "Leading zero not permitted if radix unspecified";
constexpr const char* invalidDigitMessage = "Invalid digit encountered during radix conversion";

[[noreturn]] void failInvalidDigit() {
  throw IntException(invalidDigitMessage);
}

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
constexpr std::array<RadixChunk, 17> chunkTable = [] {
  std::array<RadixChunk, 17> table{};
  for (std::uint32_t radix = 2; radix <= 16; ++radix) table[radix] = chunkFor(radix);
  return table;
}();
static_assert(chunkTable[10].chunkBase == RadixChunk{}.chunkBase &&
              chunkTable[10].chunkLength == RadixChunk{}.chunkLength &&
              chunkTable[10].reciprocal == RadixChunk{}.reciprocal);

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

// Splits a non-zero magnitude of `length` significant digits into chunks, least significant
// first, by repeated single-digit division by chunkBase. Returns the number of chunks; chunks
// must hold chunkBound(length) entries.
std::size_t chunkBound(std::size_t length) noexcept {
  // Every chunkBase is at least 12^8 > 2^28.68, so a digit yields at most 32 / 28.68 < 1.125
  // chunks.
  return length + length / 8 + 2;
}

std::size_t splitIntoChunks(Digit* chunks, const Digit* magnitude, std::size_t length,
                            const RadixChunk& chunk) {
  TARN_CHECK("radix", length > 0 && magnitude[length - 1] != 0);
  std::size_t count = 0;
  if (length <= 2) {
    // Up to 64 bits: no working copy, the machine does the division.
    std::uint64_t value = magnitude[0];
    if (length == 2) value |= std::uint64_t{magnitude[1]} << 32;
    if (chunk.chunkBase == 1000000000u) {
      while (value != 0) {
        chunks[count++] = static_cast<Digit>(value % 1000000000u);
        value /= 1000000000u;
      }
    } else {
      while (value != 0) {
        chunks[count++] = static_cast<Digit>(value % chunk.chunkBase);
        value /= chunk.chunkBase;
      }
    }
    return count;
  }
  ScratchDigits work(length);
  lowlevel::copyDigits(work.data(), magnitude, length);
  std::size_t workLength = length;
  while (workLength > 0) {
    chunks[count++] = lowlevel::divWord(work.data(), work.data(), chunk.chunkBase, workLength);
    if (work[workLength - 1] == 0) --workLength;
  }
  TARN_CHECK("radix", count <= chunkBound(length));
  return count;
}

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

// Splits one chunk c into radix digits, least significant first: q = c * reciprocal >> 32 can
// only be low, so r = c - q * radix is corrected upwards by a few subtractions. With the radix
// known at compile time the compiler's own division by a constant is as good.
template <std::uint32_t constantRadix>
struct ChunkSplitter {
  std::uint32_t radix;
  std::uint64_t reciprocal;
  Digit next(Digit& c) const noexcept {
    if constexpr (constantRadix != 0) {
      const Digit value = c % constantRadix;
      c /= constantRadix;
      return value;
    } else {
      Digit q = static_cast<Digit>((c * reciprocal) >> 32);
      Digit r = c - q * radix;
      while (r >= radix) {
        r -= radix;
        ++q;
      }
      c = q;
      return r;
    }
  }
};

std::size_t digitsOfChunk(Digit c, std::uint32_t radix) noexcept {
  // Powers of the radix by multiplication (64 bits, so they pass any chunk without overflow)
  // rather than a division per digit.
  std::size_t digits = 1;
  for (std::uint64_t power = radix; power <= c; power *= radix) ++digits;
  return digits;
}

std::size_t textLength(std::size_t digits, std::uint32_t groupSize) noexcept {
  return groupSize == 0 ? digits : digits + (digits - 1) / groupSize;
}

template <bool grouped, std::uint32_t constantRadix>
void writeChunkText(char* end, const Digit* chunks, std::size_t count, const RadixChunk& chunk,
                    std::uint32_t radix, std::uint32_t groupSize) {
  BackwardWriter<grouped> writer(end, groupSize);
  const ChunkSplitter<constantRadix> splitter{radix, chunk.reciprocal};
  for (std::size_t i = 0; i + 1 < count; ++i) {
    // Inner chunks keep all their digits, zeros included.
    Digit c = chunks[i];
    for (std::uint32_t j = 0; j < chunk.chunkLength; ++j)
      writer.put(digitAlphabet[splitter.next(c)]);
  }
  Digit top = chunks[count - 1];
  do {
    writer.put(digitAlphabet[splitter.next(top)]);
  } while (top != 0);
}

template <bool grouped>
void writeBitText(char* end, const Digit* magnitude, std::size_t length, std::size_t digits,
                  unsigned bits, std::uint32_t groupSize) {
  BackwardWriter<grouped> writer(end, groupSize);
  const Digit mask = (Digit{1} << bits) - 1;
  std::size_t position = 0;
  for (std::size_t i = 0; i < digits; ++i, position += bits) {
    const std::size_t index = position / 32;
    const unsigned offset = position % 32;
    Digit value = magnitude[index] >> offset;
    if (offset + bits > 32 && index + 1 < length) value |= magnitude[index + 1] << (32 - offset);
    writer.put(digitAlphabet[value & mask]);
  }
}

}  // namespace

void RadixChunk::setRadix(std::uint32_t radix) noexcept {
  TARN_CHECK("radix", radix >= 2 && radix <= 16);
  *this = chunkFor(radix);
}

int exactLog2(std::uint32_t x) noexcept {
  return std::has_single_bit(x) ? std::countr_zero(x) : -1;
}

int radixDigitValue(char32_t character, std::string_view alphabet) noexcept {
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    if (static_cast<char32_t>(static_cast<unsigned char>(alphabet[i])) == character) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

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

std::vector<std::uint32_t> toRadixDigits(const Digit* magnitude, std::size_t length,
                                         std::uint32_t radix) {
  TARN_CHECK("radix", radix >= 2 && radix <= 16);
  length = lowlevel::significantLength(magnitude, length);
  if (length == 0) return {0};
  const int log2 = exactLog2(radix);
  std::vector<std::uint32_t> values;
  if (log2 >= 0) {
    const auto bits = static_cast<unsigned>(log2);
    const std::size_t bitLength = length * 32 - std::countl_zero(magnitude[length - 1]);
    const std::size_t count = (bitLength + bits - 1) / bits;
    values.resize(count);
    const Digit mask = radix - 1;
    std::size_t position = 0;
    for (std::size_t i = 0; i < count; ++i, position += bits) {
      const std::size_t index = position / 32;
      const unsigned offset = position % 32;
      Digit value = magnitude[index] >> offset;
      if (offset + bits > 32 && index + 1 < length) value |= magnitude[index + 1] << (32 - offset);
      values[i] = value & mask;
    }
    return values;
  }
  const RadixChunk& chunk = chunkTable[radix];
  ScratchDigits chunks(chunkBound(length));
  const std::size_t count = splitIntoChunks(chunks.data(), magnitude, length, chunk);
  const Digit top = chunks[count - 1];
  values.resize((count - 1) * chunk.chunkLength + digitsOfChunk(top, radix));
  const ChunkSplitter<0> splitter{radix, chunk.reciprocal};
  std::size_t v = 0;
  for (std::size_t i = 0; i < count; ++i) {
    Digit c = chunks[i];
    if (i + 1 < count) {
      for (std::uint32_t j = 0; j < chunk.chunkLength; ++j) values[v++] = splitter.next(c);
    } else {
      do {
        values[v++] = splitter.next(c);
      } while (c != 0);
    }
  }
  TARN_CHECK("radix", v == values.size());
  return values;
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
  const char* p = text.data();
  return packChunks(count, radix, [&] {
    std::uint8_t code;
    do code = codeOf(*p++);
    while (code == separatorCode);
    return Digit{code};
  });
}

std::string toRadixText(const Digit* magnitude, std::size_t length, std::uint32_t radix,
                        std::uint32_t groupSize) {
  TARN_CHECK("radix", radix >= 2 && radix <= 16);
  length = lowlevel::significantLength(magnitude, length);
  if (length == 0) return "0";
  const int log2 = exactLog2(radix);
  if (log2 >= 0) {
    const auto bits = static_cast<unsigned>(log2);
    const std::size_t bitLength = length * 32 - std::countl_zero(magnitude[length - 1]);
    const std::size_t digits = (bitLength + bits - 1) / bits;
    std::string text(textLength(digits, groupSize), '\0');
    char* end = text.data() + text.size();
    if (groupSize == 0) {
      writeBitText<false>(end, magnitude, length, digits, bits, groupSize);
    } else {
      writeBitText<true>(end, magnitude, length, digits, bits, groupSize);
    }
    return text;
  }

  const RadixChunk& chunk = chunkTable[radix];
  const auto writeText = [&](const Digit* chunks, std::size_t count) {
    const std::size_t digits =
        (count - 1) * chunk.chunkLength + digitsOfChunk(chunks[count - 1], radix);
    std::string text(textLength(digits, groupSize), '\0');
    char* end = text.data() + text.size();
    if (radix == 10) {
      if (groupSize == 0) {
        writeChunkText<false, 10>(end, chunks, count, chunk, radix, groupSize);
      } else {
        writeChunkText<true, 10>(end, chunks, count, chunk, radix, groupSize);
      }
    } else if (groupSize == 0) {
      writeChunkText<false, 0>(end, chunks, count, chunk, radix, groupSize);
    } else {
      writeChunkText<true, 0>(end, chunks, count, chunk, radix, groupSize);
    }
    return text;
  };
  if (length <= 2) {
    // Up to 64 bits split into at most three chunks: no heap array at all.
    std::array<Digit, 3> chunks;
    const std::size_t count = splitIntoChunks(chunks.data(), magnitude, length, chunk);
    std::string text = writeText(chunks.data(), count);
    wipeBytes(chunks.data(), sizeof chunks);
    return text;
  }
  ScratchDigits chunks(chunkBound(length));
  const std::size_t count = splitIntoChunks(chunks.data(), magnitude, length, chunk);
  return writeText(chunks.data(), count);
}

}  // namespace tarn::radix
