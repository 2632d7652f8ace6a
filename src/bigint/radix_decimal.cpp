// Decimal text in 64-bit words (10^19 per step), divide and conquer above a threshold.
//
// Decimal is the radix that matters (every number the interpreter prints or reads), so it has a
// path of its own. The quadratic base cases work in base 10^19 on 64-bit words: text out divides
// the whole number by 10^19 per pass (one 128 / 64-bit step per word with a precomputed
// reciprocal), text in multiplies and adds 10^19 per chunk of nineteen characters. That is more
// than twice the decimal digits per pass over the number than the 32-bit chunk loop gives, at
// about the same cost per pass.
//
// Long numbers are split by the powers P_k = 10^(19 * 2^k) (built by squaring once per thread
// and size, and kept): text out writes x = q * P_k + r as the text of q followed by that of r
// padded to 19 * 2^k characters (Knuth's radix conversion by recursive division), text in computes
// high * P_k + low with the library's subquadratic products. P_k ends in 19 * 2^k zero bits, so
// it is kept as its significant digits above its whole zero digits: a division by P_k divides
// only the part of x above those digits, and the low digits of x pass into the remainder as
// they are.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bigint/check.h"
#include "bigint/divide.h"
#include "bigint/lowlevel.h"
#include "bigint/multiply.h"
#include "bigint/radix_internal.h"
#include "bigint/scratch.h"
#include "bigint/wipe.h"

#if TARN_RADIX_DECIMAL
namespace tarn::radix::decimal {

namespace {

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

// P_k = 10^(19 * 2^k) as its digits above its zeroDigits whole zero digits.
struct Power {
  ScratchDigits digits;
  std::size_t zeroDigits = 0;
  std::size_t fullLength() const noexcept { return digits.size() + zeroDigits; }
  std::size_t decimalDigits = 0;  // 19 * 2^k
  // The digits made ready for division by the reciprocal method, on the first such division.
  mutable divide::Divisor divisor;
};

class PowerTable {
 public:
  PowerTable() {
    Power first;
    first.digits = ScratchDigits(2, true);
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
      next.digits = ScratchDigits(2 * m, true);
      multiply::multiplyDigits(next.digits.data(), 2 * m, last.digits.data(), m, last.digits.data(),
                               m);
      next.digits.shrink(lowlevel::significantLength(next.digits.data(), 2 * m));
      // The product's low digits are those of the square of an odd times a power of two: strip
      // the whole zero digits it picked up.
      std::size_t zeros = 0;
      while (next.digits.data()[zeros] == 0) ++zeros;
      Power stripped;
      stripped.digits = ScratchDigits(next.digits.size() - zeros, true);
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

// The powers of one thread, kept between conversions: a number's text and the next number's of
// a similar size need the same powers, which cost a few squarings of the largest one to build.
PowerTable& cachedPowers() {
  thread_local PowerTable powers;
  return powers;
}

// q = a / P, r = a mod P for a of n significant digits; q gets n - P.fullLength() + 1 digits
// (or one zero digit), r n digits.
void divideByPower(const Digit* a, std::size_t n, const Power& power, ScratchDigits& q,
                   ScratchDigits& r) {
  const std::size_t t = power.zeroDigits;
  const std::size_t m = power.digits.size();
  r = ScratchDigits(n, true);
  if (n < t + m) {
    // Fewer digits than P, whose top digit is not zero: a < P.
    q = ScratchDigits(1, true);
    lowlevel::copyDigits(r.data(), a, n);
    return;
  }
  const std::size_t uLength = n - t;
  q = ScratchDigits(uLength - m + 1, true);
  lowlevel::copyDigits(r.data(), a, t);
  divide::divModRepeated(q.data(), q.size(), r.data() + t, a + t, uLength, power.digits.data(), m,
                         power.divisor);
}

// Writes a < P_k in exactly P_k.decimalDigits characters ending at end.
void writeFixed(char* end, const Digit* a, std::size_t n, const PowerTable& powers, std::size_t k) {
  n = lowlevel::significantLength(a, n);
  if (n <= toTextBaseDigits || k == 0) {
    writeBase(end, a, n, powers[k].decimalDigits);
    return;
  }
  ScratchDigits q, r;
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
  ScratchDigits q, r;
  divideByPower(a, n, powers[k], q, r);
  writeFixed(end, r.data(), r.size(), powers, k);
  return writeTop(end - powers[k].decimalDigits, q.data(), q.size(), powers);
}

}  // namespace

std::string toText(const Digit* magnitude, std::size_t length, std::uint32_t groupSize) {
  // 32 * log10(2) < 9.6333 decimal digits per digit.
  const std::size_t bound = length * 96333 / 10000 + 2;
  std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(bound);
  char* end = buffer.get() + bound;
  char* start;
  if (length <= toTextBaseDigits) {
    start = writeBase(end, magnitude, length, 0);
  } else {
    PowerTable& powers = cachedPowers();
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

namespace {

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
  ScratchDigits high(digitBound(highCount), true);
  ScratchDigits low(digitBound(lowCount), true);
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

}  // namespace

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
    PowerTable& powers = cachedPowers();
    // The largest split takes about half of the characters.
    powers.extendTo(0, count / 2);
    length = parse(result.data(), result.size(), s, count, powers);
  }
  result.resize(length == 0 ? 1 : length);
  return result;
}

}  // namespace tarn::radix::decimal
#endif
