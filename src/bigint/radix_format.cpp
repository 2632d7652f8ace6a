// Magnitudes to text and to radix digit values: the chunk split by single-digit division, the
// digit writers and the grouping. toRadixDigits shares the chunk split.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bigint/check.h"
#include "bigint/lowlevel.h"
#include "bigint/radix.h"
#include "bigint/radix_internal.h"
#include "bigint/wipe.h"

namespace tarn::radix {

namespace {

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

#if TARN_RADIX_DECIMAL
  if (radix == 10 && length > 2) return decimal::toText(magnitude, length, groupSize);
#endif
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
