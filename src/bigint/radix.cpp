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
#include <cstring>
#include <memory>

#include "bigint/check.h"
#include "bigint/exception.h"
#include "bigint/lowlevel.h"
#include "bigint/multiply.h"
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

#if defined(__SIZEOF_INT128__) && !defined(TARN_BIGINT_PORTABLE)
// ---- decimal in 64-bit words, divide and conquer above a threshold ----------------------------
//
// Decimal is the radix that matters (every number the interpreter prints or reads), so it has a
// path of its own. The quadratic base cases work in base 10^19 on 64-bit words: text out divides
// the whole number by 10^19 per pass (one 128 / 64-bit step per word with a precomputed
// reciprocal), text in multiplies and adds 10^19 per chunk of nineteen characters. That is more
// than twice the decimal digits per pass over the number than the 32-bit chunk loop gives, at
// about the same cost per pass.
//
// Long numbers are split by the powers P_k = 10^(19 * 2^k) (built by squaring for each
// conversion): text out writes x = q * P_k + r as the text of q followed by that of r padded to
// 19 * 2^k characters (Knuth's radix conversion by recursive division), text in computes
// high * P_k + low with the library's subquadratic products. P_k ends in 19 * 2^k zero bits, so
// it is kept as its significant digits above its whole zero digits: a division by P_k divides
// only the part of x above those digits, and the low digits of x pass into the remainder as
// they are.
namespace decimal {

__extension__ typedef unsigned __int128 U128;

constexpr std::uint64_t wordBase = 10000000000000000000u;  // 10^19: the top bit is set
constexpr std::size_t wordDigits = 19;
// Moeller and Granlund's reciprocal of the normalised divisor 10^19: floor((2^128 - 1) / d) -
// 2^64, which the truncation to 64 bits performs.
constexpr std::uint64_t wordReciprocal = static_cast<std::uint64_t>(~U128{0} / wordBase);

// Base cases of at most this many 32-bit digits (text out) or characters (text in). Measured:
// below them a split costs more than the quadratic loop saves.
constexpr std::size_t toTextBaseDigits = 48;
constexpr std::size_t fromTextBaseCharacters = 1500;
constexpr std::size_t baseWords = toTextBaseDigits / 2 + 1;

constexpr char twoDigitTable[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// (high, low) / 10^19 with high < 10^19; the remainder through rem (algorithm 4 of "Improved
// division by invariant integers", 2011).
inline std::uint64_t divideWord(std::uint64_t high, std::uint64_t low,
                                std::uint64_t& rem) noexcept {
  const U128 p = static_cast<U128>(wordReciprocal) * high + ((static_cast<U128>(high) << 64) | low);
  std::uint64_t q = static_cast<std::uint64_t>(p >> 64) + 1;
  std::uint64_t r = low - q * wordBase;
  if (r > static_cast<std::uint64_t>(p)) {
    --q;
    r += wordBase;
  }
  if (r >= wordBase) [[unlikely]] {
    ++q;
    r -= wordBase;
  }
  rem = r;
  return q;
}

// Writes the nineteen digits of c < 10^19, leading zeros included, ending at end.
inline char* writeFullWord(char* end, std::uint64_t c) noexcept {
  // The high nine digits and the low ten split the work into 32-bit pieces.
  auto low = static_cast<std::uint32_t>(c % 10000000000u / 100u);
  const auto lowest = static_cast<std::uint32_t>(c % 100u);
  auto high = static_cast<std::uint32_t>(c / 10000000000u);
  end -= 2;
  std::memcpy(end, twoDigitTable + 2 * lowest, 2);
  for (int i = 0; i < 4; ++i) {
    end -= 2;
    std::memcpy(end, twoDigitTable + 2 * (low % 100u), 2);
    low /= 100u;
  }
  for (int i = 0; i < 4; ++i) {
    end -= 2;
    std::memcpy(end, twoDigitTable + 2 * (high % 100u), 2);
    high /= 100u;
  }
  *--end = static_cast<char>('0' + high);
  return end;
}

inline char* writeShortWord(char* end, std::uint64_t c) noexcept {
  do {
    *--end = static_cast<char>('0' + c % 10u);
    c /= 10u;
  } while (c != 0);
  return end;
}

// The quadratic conversion of a magnitude of n <= toTextBaseDigits digits, written backwards
// from end. width 0 writes no leading zeros ("0" for zero); otherwise exactly width characters,
// padded with zeros, which requires the number to have at most width decimal digits.
char* writeBase(char* end, const Digit* a, std::size_t n, std::size_t width) noexcept {
  TARN_CHECK("radix", n <= toTextBaseDigits);
  std::uint64_t words[baseWords];
  std::size_t length = (n + 1) / 2;
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint64_t high = 2 * i + 1 < n ? a[2 * i + 1] : 0;
    words[i] = (high << 32) | a[2 * i];
  }
  while (length > 0 && words[length - 1] == 0) --length;
  char* p = end;
  while (length > 0) {
    std::uint64_t rem = 0;
    for (std::size_t i = length; i-- > 0;) words[i] = divideWord(rem, words[i], rem);
    if (words[length - 1] == 0) --length;
    p = length > 0 || width != 0 ? writeFullWord(p, rem) : writeShortWord(p, rem);
  }
  wipeBytes(words, sizeof words);
  if (width == 0) {
    if (p == end) *--p = '0';
    return p;
  }
  TARN_CHECK("radix", static_cast<std::size_t>(end - p) <= width);
  // A full last word may have put zeros beyond a width that is not a multiple of 19.
  char* start = end - width;
  if (p > start) std::memset(start, '0', static_cast<std::size_t>(p - start));
  return start;
}

// A digit array that is cleared when it is released.
class WipedDigits {
 public:
  WipedDigits() = default;
  explicit WipedDigits(std::size_t length) : digits_(length, 0) {}
  WipedDigits(WipedDigits&& other) noexcept = default;
  WipedDigits& operator=(WipedDigits&& other) noexcept {
    wipe(digits_);
    digits_ = std::move(other.digits_);
    return *this;
  }
  ~WipedDigits() { wipe(digits_); }
  Digit* data() noexcept { return digits_.data(); }
  const Digit* data() const noexcept { return digits_.data(); }
  std::size_t size() const noexcept { return digits_.size(); }
  // Shrinks without giving memory back: the dropped digits are cleared.
  void shrink(std::size_t length) noexcept {
    wipeBytes(digits_.data() + length, (digits_.size() - length) * sizeof(Digit));
    digits_.resize(length);
  }

 private:
  std::vector<Digit> digits_;
};

// P_k = 10^(19 * 2^k) as its digits above its zeroDigits whole zero digits.
struct Power {
  WipedDigits digits;
  std::size_t zeroDigits = 0;
  std::size_t fullLength() const noexcept { return digits.size() + zeroDigits; }
  std::size_t decimalDigits = 0;  // 19 * 2^k
};

class PowerTable {
 public:
  PowerTable() {
    Power first;
    first.digits = WipedDigits(2);
    first.digits.data()[0] = static_cast<Digit>(wordBase);
    first.digits.data()[1] = static_cast<Digit>(wordBase >> 32);
    first.decimalDigits = wordDigits;
    powers_.push_back(std::move(first));
  }
  // Extends the table while the last power has fewer than `digits` digits in all, or fewer
  // than `decimalDigits` decimal digits.
  void extendTo(std::size_t digits, std::size_t decimalDigits = 0) {
    while (powers_.back().fullLength() < digits || powers_.back().decimalDigits < decimalDigits) {
      const Power& last = powers_.back();
      const std::size_t m = last.digits.size();
      Power next;
      next.digits = WipedDigits(2 * m);
      multiply::multiplyDigits(next.digits.data(), 2 * m, last.digits.data(), m, last.digits.data(),
                               m);
      next.digits.shrink(lowlevel::significantLength(next.digits.data(), 2 * m));
      // The product's low digits are those of the square of an odd times a power of two: strip
      // the whole zero digits it picked up.
      std::size_t zeros = 0;
      while (next.digits.data()[zeros] == 0) ++zeros;
      Power stripped;
      stripped.digits = WipedDigits(next.digits.size() - zeros);
      lowlevel::copyDigits(stripped.digits.data(), next.digits.data() + zeros,
                           stripped.digits.size());
      stripped.zeroDigits = 2 * last.zeroDigits + zeros;
      stripped.decimalDigits = 2 * last.decimalDigits;
      powers_.push_back(std::move(stripped));
    }
  }
  const Power& operator[](std::size_t k) const noexcept { return powers_[k]; }
  std::size_t size() const noexcept { return powers_.size(); }

 private:
  std::vector<Power> powers_;
};

// q = a / P, r = a mod P for a of n significant digits; q gets n - P.fullLength() + 1 digits
// (or one zero digit), r n digits.
void divideByPower(const Digit* a, std::size_t n, const Power& power, WipedDigits& q,
                   WipedDigits& r) {
  const std::size_t t = power.zeroDigits;
  const std::size_t m = power.digits.size();
  r = WipedDigits(n);
  if (n < t + m) {
    // Fewer digits than P, whose top digit is not zero: a < P.
    q = WipedDigits(1);
    lowlevel::copyDigits(r.data(), a, n);
    return;
  }
  const std::size_t uLength = n - t;
  q = WipedDigits(uLength - m + 1);
  lowlevel::copyDigits(r.data(), a, t);
  lowlevel::divModDigits(q.data(), q.size(), r.data() + t, n - t, a + t, uLength,
                         power.digits.data(), m);
}

// Writes a < P_k in exactly P_k.decimalDigits characters ending at end.
void writeFixed(char* end, const Digit* a, std::size_t n, const PowerTable& powers, std::size_t k) {
  n = lowlevel::significantLength(a, n);
  if (n <= toTextBaseDigits || k == 0) {
    writeBase(end, a, n, powers[k].decimalDigits);
    return;
  }
  WipedDigits q, r;
  divideByPower(a, n, powers[k - 1], q, r);
  const std::size_t half = powers[k - 1].decimalDigits;
  writeFixed(end, r.data(), r.size(), powers, k - 1);
  writeFixed(end - half, q.data(), q.size(), powers, k - 1);
}

// Writes a without leading zeros ending at end; returns the start.
char* writeTop(char* end, const Digit* a, std::size_t n, const PowerTable& powers) {
  n = lowlevel::significantLength(a, n);
  if (n <= toTextBaseDigits) return writeBase(end, a, n, 0);
  // The largest power with about half of a's digits; the quotient may take several more
  // rounds at the same power.
  std::size_t k = 0;
  while (k + 1 < powers.size() && 2 * powers[k + 1].fullLength() <= n + 1) ++k;
  WipedDigits q, r;
  divideByPower(a, n, powers[k], q, r);
  writeFixed(end, r.data(), r.size(), powers, k);
  return writeTop(end - powers[k].decimalDigits, q.data(), q.size(), powers);
}

std::string toText(const Digit* magnitude, std::size_t length, std::uint32_t groupSize) {
  // 32 * log10(2) < 9.6333 decimal digits per digit.
  const std::size_t bound = length * 96333 / 10000 + 2;
  std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(bound);
  char* end = buffer.get() + bound;
  char* start;
  if (length <= toTextBaseDigits) {
    start = writeBase(end, magnitude, length, 0);
  } else {
    PowerTable powers;
    powers.extendTo((length + 1) / 2);
    start = writeTop(end, magnitude, length, powers);
  }
  const auto digits = static_cast<std::size_t>(end - start);
  std::string text(textLength(digits, groupSize), '\0');
  if (groupSize == 0) {
    std::memcpy(text.data(), start, digits);
  } else {
    BackwardWriter<true> writer(text.data() + text.size(), groupSize);
    for (const char* p = end; p != start;) writer.put(*--p);
  }
  wipeBytes(start, digits);
  return text;
}

// The value of eight decimal characters, all in one word: the digit pairs, quadruples and the
// two halves combine by three multiplications (on a little-endian load the first character is
// the lowest byte).
inline std::uint64_t eightDigitValue(const char* s) noexcept {
  std::uint64_t v;
  std::memcpy(&v, s, 8);
  v -= 0x3030303030303030u;
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFu;
  v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFu;
  return (v * 10000 + (v >> 32)) & 0xFFFFFFFFu;
}

// The value of count <= 19 decimal characters.
inline std::uint64_t wordValue(const char* s, std::size_t count) noexcept {
  std::uint64_t value = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; count >= 8; count -= 8, s += 8) value = value * 100000000u + eightDigitValue(s);
  }
  for (std::size_t i = 0; i < count; ++i) value = value * 10 + static_cast<unsigned>(s[i] - '0');
  return value;
}

// Horner's rule in base 10^19 over 64-bit words: the magnitude of count decimal characters into
// r (at least digitBound(count) digits, all written); returns its significant length.
std::size_t parseBase(Digit* r, std::size_t rLength, const char* s, std::size_t count) {
  TARN_CHECK("radix", count <= fromTextBaseCharacters);
  std::uint64_t w[fromTextBaseCharacters / wordDigits + 1];
  std::size_t used = 0;
  std::size_t chunk = count % wordDigits == 0 ? wordDigits : count % wordDigits;
  for (std::size_t done = 0; done < count; done += chunk, chunk = wordDigits) {
    std::uint64_t carry = wordValue(s + done, chunk);
    for (std::size_t i = 0; i < used; ++i) {
      const U128 p = static_cast<U128>(w[i]) * wordBase + carry;
      w[i] = static_cast<std::uint64_t>(p);
      carry = static_cast<std::uint64_t>(p >> 64);
    }
    if (carry != 0) w[used++] = carry;
  }
  TARN_CHECK("radix", 2 * used <= rLength);
  lowlevel::zeroDigits(r, rLength);
  for (std::size_t i = 0; i < used; ++i) {
    r[2 * i] = static_cast<Digit>(w[i]);
    r[2 * i + 1] = static_cast<Digit>(w[i] >> 32);
  }
  wipeBytes(w, sizeof w);
  return lowlevel::significantLength(r, rLength);
}

std::size_t digitBound(std::size_t count) noexcept {
  // log2(10) < 3.3220 bits per decimal digit, rounded up to whole 64-bit words.
  return 2 * ((count * 33220 / 10000 + 64) / 64) + 4;
}

// The magnitude of count decimal characters (no separators) into r, rLength >=
// digitBound(count); returns its significant length.
std::size_t parse(Digit* r, std::size_t rLength, const char* s, std::size_t count,
                  const PowerTable& powers) {
  if (count <= fromTextBaseCharacters) return parseBase(r, rLength, s, count);
  std::size_t k = 0;
  while (k + 1 < powers.size() && powers[k + 1].decimalDigits < count) ++k;
  const Power& power = powers[k];
  const std::size_t lowCount = power.decimalDigits;
  const std::size_t highCount = count - lowCount;
  WipedDigits high(digitBound(highCount));
  WipedDigits low(digitBound(lowCount));
  const std::size_t h = parse(high.data(), high.size(), s, highCount, powers);
  const std::size_t l = parse(low.data(), low.size(), s + highCount, lowCount, powers);
  lowlevel::zeroDigits(r, rLength);
  const std::size_t t = power.zeroDigits;
  const std::size_t m = power.digits.size();
  if (h != 0) {
    TARN_CHECK("radix", t + h + m <= rLength);
    multiply::multiplyDigits(r + t, h + m, high.data(), h, power.digits.data(), m);
  }
  const Digit carry = lowlevel::addDigitsUnequal(r, r, rLength, low.data(), l);
  TARN_CHECK("radix", carry == 0);
  (void)carry;
  return lowlevel::significantLength(r, rLength);
}

std::vector<Digit> fromText(const char* s, std::size_t count) {
  while (count > 0 && *s == '0') {
    ++s;
    --count;
  }
  if (count == 0) return {0};
  std::vector<Digit> result(digitBound(count), 0);
  std::size_t length;
  if (count <= fromTextBaseCharacters) {
    length = parseBase(result.data(), result.size(), s, count);
  } else {
    PowerTable powers;
    // The largest split takes about half of the characters.
    powers.extendTo(0, count / 2);
    length = parse(result.data(), result.size(), s, count, powers);
  }
  result.resize(length == 0 ? 1 : length);
  return result;
}

}  // namespace decimal
#define TARN_RADIX_DECIMAL 1
#else
#define TARN_RADIX_DECIMAL 0
#endif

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
