// Radix conversion: the prefix, separator and leading-zero rules of text in, the text forms out,
// and randomized round trips against GMP in every radix.

#include "bigint/radix.h"

#include <gmp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bigint/exception.h"

namespace tarn::radix {
namespace {

// Both messages are compared with the std::string that failureOf returns, so the characters are
// compared and not the pointers. The text must match what the conversion throws exactly, to the
// letter.
constexpr const char* leadingZero = "Leading zero not permitted if radix unspecified";
constexpr const char* invalidDigit = "Invalid digit encountered during radix conversion";

// Owns one GMP integer from construction to destruction, and provides the reference values and
// texts for the tests below. Copying is deleted because a member-wise copy of value_ would share
// GMP's storage, and both destructors would then clear it.
class Mpz {
 public:
  Mpz() { mpz_init(value_); }
  // Delegating to the default constructor initializes value_ before mpz_import writes to it. The
  // import reads digits least significant first in native byte order, and GMP drops high zero
  // digits, so digits() afterwards gives the trimmed form of the input.
  explicit Mpz(const std::vector<Digit>& digits) : Mpz() {
    mpz_import(value_, digits.size(), -1, sizeof(Digit), 0, 0, digits.data());
  }
  Mpz(const Mpz&) = delete;
  Mpz& operator=(const Mpz&) = delete;
  ~Mpz() { mpz_clear(value_); }
  mpz_ptr get() { return value_; }
  mpz_srcptr get() const { return value_; }

  // Digits least significant first without high zeros; zero is {0}, as magnitudes are.
  std::vector<Digit> digits() const {
    // One digit more than the bit count needs. For 2^32 the size is 33 bits, so (33 + 31) / 32 + 1
    // = 3 digits are reserved, the export writes two, and the resize leaves {0, 1}.
    std::vector<Digit> out((mpz_sizeinbase(value_, 2) + 31) / 32 + 1, 0);
    std::size_t count = 0;
    mpz_export(out.data(), &count, -1, sizeof(Digit), 0, 0, value_);
    // For zero, mpz_export writes nothing and sets count to 0. The maximum with 1 then keeps one
    // digit of the zero-filled buffer, which gives {0} and not an empty vector.
    out.resize(std::max<std::size_t>(count, 1));
    return out;
  }
  std::string text(int base) const {
    // mpz_get_str needs room for a possible minus sign and the terminator besides the digits,
    // hence the 2. mpz_sizeinbase may also be one too large for bases that are not powers of two,
    // so the real length is measured at the terminator afterwards.
    std::string out(mpz_sizeinbase(value_, base) + 2, '\0');
    mpz_get_str(out.data(), base, value_);
    out.resize(std::char_traits<char>::length(out.c_str()));
    // GMP writes lower-case letters for these bases while the conversions under test write upper
    // case. The cast to unsigned char is needed because toupper is undefined for negative values
    // other than EOF.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
  }

 private:
  mpz_t value_;
};

// GMP parses the number, so tables can state expected magnitudes in decimal without relying on the
// conversion under test.
std::vector<Digit> decimal(const char* text) {
  Mpz value;
  mpz_set_str(value.get(), text, 10);
  return value.digits();
}

// The separator between every `group` characters counted from the right.
std::string grouped(const std::string& digits, std::uint32_t group) {
  if (group == 0) return digits;
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // digits.size() - i is the number of characters still to be written. For "1000" with group 3
    // it is 3 at i = 1, which gives "1_000". Without the check for i = 0, "999999" would start
    // with a separator.
    if (i != 0 && (digits.size() - i) % group == 0) out += '_';
    out += digits[i];
  }
  return out;
}

// Text that converts without an exception yields "no failure", which equals neither message, so a
// missing failure shows up as a mismatch. The letter case is left at its default here, which the
// tests expect to be the strict one.
std::string failureOf(std::string_view text, std::uint32_t radix) {
  try {
    fromRadixText(text, radix);
  } catch (const IntException& e) {
    return e.message();
  }
  return "no failure";
}

TEST(RadixTest, ExactLog2AndDigitValue) {
  EXPECT_EQ(exactLog2(1), 0);
  EXPECT_EQ(exactLog2(2), 1);
  EXPECT_EQ(exactLog2(8), 3);
  EXPECT_EQ(exactLog2(0x80000000u), 31);
  // Zero has no logarithm, and the last two values have the top bit set without being powers of
  // two, so looking at the highest bit alone would not be enough.
  for (std::uint32_t x : {0u, 3u, 6u, 10u, 12u, 0xFFFFFFFFu, 0x80000001u}) {
    EXPECT_EQ(exactLog2(x), -1) << x;
  }
  EXPECT_EQ(radixDigitValue(U'0', digitAlphabet), 0);
  EXPECT_EQ(radixDigitValue(U'9', digitAlphabet), 9);
  EXPECT_EQ(radixDigitValue(U'F', digitAlphabet), 15);
  // Some of these catch particular shortcuts: 0x130 becomes 0x30, the code of '0', if cut to one
  // byte, and '\0' would be found by a search that ran on to a string's terminator.
  for (char32_t c : {U'a', U'f', U'G', U'_', U' ', U'\0', U'\u00E9', char32_t{0x130}}) {
    EXPECT_EQ(radixDigitValue(c, digitAlphabet), -1) << static_cast<std::uint32_t>(c);
  }
}

TEST(RadixTest, ChunkRecords) {
  // A chunk that has had no setRadix call is expected to be ready for decimal: 10^9, its nine
  // digits, and 2^32 / 10 rounded down.
  const RadixChunk fresh;
  EXPECT_EQ(fresh.chunkBase, 1000000000u);
  EXPECT_EQ(fresh.chunkLength, 9u);
  EXPECT_EQ(fresh.reciprocal, 429496729u);

  // The base is the largest power of the radix below 2^32, and the length is its exponent. For
  // radix 12, 12^8 = 429981696 fits in 32 bits while 12^9 = 5159780352 does not.
  struct Case {
    std::uint32_t radix, base, length;
  } cases[] = {{3, 3486784401u, 20}, {7, 1977326743u, 11}, {12, 429981696u, 8},
               {15, 2562890625u, 8}, {2, 0x80000000u, 31}, {10, 1000000000u, 9}};
  for (const Case& c : cases) {
    RadixChunk chunk;
    chunk.setRadix(c.radix);
    EXPECT_EQ(chunk.chunkBase, c.base) << c.radix;
    EXPECT_EQ(chunk.chunkLength, c.length) << c.radix;
    EXPECT_EQ(chunk.reciprocal, (std::uint64_t{1} << 32) / c.radix) << c.radix;
  }
  for (std::uint32_t radix = 2; radix <= 16; ++radix) {
    RadixChunk chunk;
    chunk.setRadix(radix);
    std::uint64_t power = 1;
    for (std::uint32_t i = 0; i < chunk.chunkLength; ++i) power *= radix;
    EXPECT_EQ(power, chunk.chunkBase) << radix;
    // One more factor must no longer fit in a digit, which proves the chunk is as long as
    // possible. Equality does occur: radix 16 has the base 16^7 = 2^28, and another factor gives
    // exactly 2^32. The product is therefore formed in 64 bits.
    EXPECT_GE(power * radix, std::uint64_t{1} << 32) << radix;
  }
}

// The rows fix where the rules end. "00" and "07" are accepted although longer text with a leading
// zero is not, and "0x_" is zero although a bare "0x" fails. Others sit at the edge of a digit: 32
// binary ones fill one digit, 33 spill into a second.
TEST(RadixTest, FromTextValues) {
  struct Case {
    const char* text;
    std::uint32_t radix;
    const char* decimal;
  } cases[] = {
      {"", unspecifiedRadix, "0"},
      {"", 2, "0"},
      {"0", unspecifiedRadix, "0"},
      {"00", unspecifiedRadix, "0"},
      {"07", unspecifiedRadix, "7"},
      {"0x1F", unspecifiedRadix, "31"},
      {"0X1F", unspecifiedRadix, "31"},
      {"0x00FF", unspecifiedRadix, "255"},
      {"0b101", unspecifiedRadix, "5"},
      {"0B101", unspecifiedRadix, "5"},
      {"0o17", unspecifiedRadix, "15"},
      {"0O17", unspecifiedRadix, "15"},
      {"0d19", unspecifiedRadix, "19"},
      {"0D0019", unspecifiedRadix, "19"},
      {"0x_", unspecifiedRadix, "0"},
      {"0x_F_", unspecifiedRadix, "15"},
      {"1_000_000", unspecifiedRadix, "1000000"},
      {"_1000000", unspecifiedRadix, "1000000"},
      {"1000000__", unspecifiedRadix, "1000000"},
      {"_", unspecifiedRadix, "0"},
      {"__", 16, "0"},
      {"12", 16, "18"},
      {"0012", 10, "12"},
      {"777", 8, "511"},
      {"11111111111111111111111111111111", 2, "4294967295"},
      {"111111111111111111111111111111111", 2, "8589934591"},
      {"4294967296", unspecifiedRadix, "4294967296"},
      {"1000000000", unspecifiedRadix, "1000000000"},
      {"000000000000000000000000000001", 10, "1"},
      {"18446744073709551616", 10, "18446744073709551616"},
      {"37777777777", 8, "4294967295"},
      {"40000000000", 8, "4294967296"},
      {"FFFFFFFF_FFFFFFFF", 16, "18446744073709551615"},
      {"DEADBEEF", 16, "3735928559"},
      {"1A", 11, "21"},
  };
  for (const Case& c : cases) {
    // Whole vectors are compared, so the result must also carry no high zero digits, and zero must
    // be the single digit {0}.
    EXPECT_EQ(fromRadixText(c.text, c.radix), decimal(c.decimal)) << c.text << " radix " << c.radix;
  }
}

// The lenient reading takes lower-case letters wherever upper-case ones are digits, and differs
// in nothing else: prefixes, leading zeros and digits too large for the radix fail as before.
TEST(RadixTest, LenientLetterCase) {
  struct Case {
    const char* text;
    std::uint32_t radix;
    const char* decimal;  // nullptr: the lenient reading fails as the strict one does
  } cases[] = {
      {"ff", 16, "255"},
      {"fF_Ff", 16, "65535"},
      {"deadBEEF", 16, "3735928559"},
      {"1a", 11, "21"},
      {"e", 15, "14"},
      {"0x1f", unspecifiedRadix, "31"},
      {"0XfF", unspecifiedRadix, "255"},
      {"f", 15, nullptr},
      {"g", 16, nullptr},
      {"a", 10, nullptr},
      {"ff", unspecifiedRadix, nullptr},
      {"0x1f", 16, nullptr},
      {"00f", unspecifiedRadix, nullptr},
  };
  for (const Case& c : cases) {
    if (c.decimal != nullptr) {
      EXPECT_EQ(fromRadixText(c.text, c.radix, LetterCase::either), decimal(c.decimal))
          << c.text << " radix " << c.radix;
      // Each row with a value contains a lower-case digit, so the same text must fail when the
      // letter case is not given. This shows that the lenient reading has to be asked for.
      EXPECT_EQ(failureOf(c.text, c.radix), invalidDigit) << c.text << " radix " << c.radix;
      continue;
    }
    std::string lenient = "no failure";
    try {
      fromRadixText(c.text, c.radix, LetterCase::either);
    } catch (const IntException& e) {
      lenient = e.message();
    }
    // For these rows the strict reading supplies the expected message, so the two readings are
    // held to the same error and not merely to failing.
    EXPECT_EQ(lenient, failureOf(c.text, c.radix)) << c.text << " radix " << c.radix;
  }
}

TEST(RadixTest, FromTextFailures) {
  struct Case {
    // A std::string and not a pointer, because one row holds a zero byte and needs its explicit
    // length of 3. The split literals in the table matter too: joined, "\xFF" would take the
    // following 1 into its hex escape, and "\0" the following 2 into its octal one.
    std::string text;
    std::uint32_t radix;
    const char* message;
  } cases[] = {
      {"007", unspecifiedRadix, leadingZero},
      {"0_7", unspecifiedRadix, leadingZero},
      {"012", unspecifiedRadix, leadingZero},
      {"0A1", unspecifiedRadix, leadingZero},
      {"0x1f", unspecifiedRadix, invalidDigit},
      {"0x", unspecifiedRadix, invalidDigit},
      {"0b", unspecifiedRadix, invalidDigit},
      {"0b102", unspecifiedRadix, invalidDigit},
      {"0o8", unspecifiedRadix, invalidDigit},
      {"0dA", unspecifiedRadix, invalidDigit},
      {"12 ", unspecifiedRadix, invalidDigit},
      {"1.5", unspecifiedRadix, invalidDigit},
      {"-", unspecifiedRadix, invalidDigit},
      {"+", unspecifiedRadix, invalidDigit},
      {"-5", unspecifiedRadix, invalidDigit},
      {"a", unspecifiedRadix, invalidDigit},
      {"0x12", 16, invalidDigit},
      {"0x12", 10, invalidDigit},
      {"2", 2, invalidDigit},
      {"8", 8, invalidDigit},
      {"A", 10, invalidDigit},
      {"1A", unspecifiedRadix, invalidDigit},
      {"G", 16, invalidDigit},
      {"7F", 15, invalidDigit},
      // Until the digits are read, text is a string of bytes: the leading-zero rule counts
      // bytes and comes first, whatever the bytes would decode to. Bytes outside ASCII are
      // never digits, well-formed UTF-8 or not.
      {"\u00E9", unspecifiedRadix, invalidDigit},
      {"0\u00E9", unspecifiedRadix, leadingZero},
      {"0\u00E9x", unspecifiedRadix, leadingZero},
      {"0x\u00E9", unspecifiedRadix, invalidDigit},
      {"1\u00E92", 10, invalidDigit},
      {"00\xFF", unspecifiedRadix, leadingZero},
      {"0\xFF"
       "1",
       unspecifiedRadix, leadingZero},
      {"0\xC3", unspecifiedRadix, invalidDigit},
      {"00\xC3", unspecifiedRadix, leadingZero},
      {"00\xC0\x80", unspecifiedRadix, leadingZero},
      {"00\xED\xA0\x80", unspecifiedRadix, leadingZero},
      {"1\xED\xA0\x80", unspecifiedRadix, invalidDigit},
      {"0x\xF4\x90\x80\x80", unspecifiedRadix, invalidDigit},
      // The alphabet is upper case, whether the radix is given or not.
      {"ff", unspecifiedRadix, invalidDigit},
      {"0XfF", unspecifiedRadix, invalidDigit},
      {"ff", 16, invalidDigit},
      {"a", 11, invalidDigit},
      {"Ff", 16, invalidDigit},
      {"g", 16, invalidDigit},
      {"f", 15, invalidDigit},
      {"0x12", 16, invalidDigit},
      {"1\x80", 10, invalidDigit},
      {std::string("1\0"
                   "2",
                   3),
       10, invalidDigit},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failureOf(c.text, c.radix), c.message) << c.text << " radix " << c.radix;
  }
  EXPECT_EQ(failureOf("00\xF0\x9F\x98\x80", unspecifiedRadix), leadingZero);
}

// Several rows have inner chunks with zeros that must be written out. 10^18 + 1 is 1, 0, 1 in
// chunks of nine decimal digits, and dropping the padding of the lower two would print "101".
TEST(RadixTest, ToTextForms) {
  struct Case {
    const char* decimal;
    std::uint32_t radix, group;
    const char* text;
  } cases[] = {
      {"255", 16, 0, "FF"},
      {"255", 2, 4, "1111_1111"},
      {"1000", 10, 3, "1_000"},
      {"100", 10, 3, "100"},
      {"999999", 10, 3, "999_999"},
      {"4294967296", 16, 8, "1_00000000"},
      {"4294967296", 8, 0, "40000000000"},
      {"1000000000", 10, 0, "1000000000"},
      {"1000000000000000000", 10, 0, "1000000000000000000"},
      {"1000000000000000001", 10, 0, "1000000000000000001"},
      {"18446744073709551616", 10, 0, "18446744073709551616"},
      {"18446744073709551615", 16, 4, "FFFF_FFFF_FFFF_FFFF"},
      {"35", 3, 1, "1_0_2_2"},
      {"1", 10, 1, "1"},
  };
  for (const Case& c : cases) {
    const std::vector<Digit> m = decimal(c.decimal);
    EXPECT_EQ(toRadixText(m.data(), m.size(), c.radix, c.group), c.text)
        << c.decimal << " radix " << c.radix << " group " << c.group;
  }
  // Zero in every radix and grouping, whatever the array length; high zero digits are ignored.
  const std::vector<Digit> zeros(5, 0);
  for (std::uint32_t radix = 2; radix <= 16; ++radix) {
    for (std::uint32_t group : {0u, 1u, 3u}) {
      for (std::size_t length : {0u, 1u, 5u}) {
        EXPECT_EQ(toRadixText(zeros.data(), length, radix, group), "0");
      }
    }
    const std::vector<Digit> five{5, 0, 0, 0};
    EXPECT_EQ(toRadixText(five.data(), five.size(), radix, 0), Mpz(five).text(int(radix)));
    // Zero has one digit value, 0, and not an empty list, matching the text form "0".
    EXPECT_EQ(toRadixDigits(zeros.data(), 5, radix), std::vector<std::uint32_t>{0});
  }
}

TEST(RadixTest, DigitValuesEdges) {
  // High zero values are dropped, in every packing path.
  for (std::uint32_t radix : {2u, 8u, 10u, 16u}) {
    EXPECT_EQ(fromRadixDigits({}, radix), std::vector<Digit>{0});
    EXPECT_EQ(fromRadixDigits({0, 0, 0}, radix), std::vector<Digit>{0});
    // Values are ordered least significant first, so the 1 is the lowest place and all the zeros
    // after it are high ones. They reach past one 32-bit digit in each of these radixes, yet the
    // result must stay one digit long.
    EXPECT_EQ(fromRadixDigits({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                               0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                              radix),
              std::vector<Digit>{1});
  }
  // 10^9 splits into a top chunk 1 and an inner chunk that keeps its nine zeros.
  const std::vector<Digit> billion{1000000000u};
  EXPECT_EQ(toRadixDigits(billion.data(), 1, 10),
            (std::vector<std::uint32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  // 2^32 in radix 8 has a value that straddles the digit boundary.
  const std::vector<Digit> twoTo32{0, 1};
  // Each octal value covers three bits, so the eleventh covers bits 30 to 32: two from the lower
  // digit and one from the upper. 2^32 = 4 * 8^10, hence ten zeros and then 4.
  EXPECT_EQ(toRadixDigits(twoTo32.data(), 2, 8),
            (std::vector<std::uint32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4}));
  EXPECT_EQ(fromRadixDigits({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4}, 8), twoTo32);
}

// Random magnitudes of 1 to 300 digits, with runs of zero and all-ones digits so that zero
// chunks and long carries occur, plus radix^k and radix^k - 1 at chunk boundaries.
std::vector<Digit> randomMagnitude(std::mt19937_64& random) {
  // About three quarters of the magnitudes have at most 12 digits; the others go up to 300.
  const std::size_t length = 1 + random() % (random() % 4 == 0 ? 300 : 12);
  std::vector<Digit> digits(length);
  const int shape = static_cast<int>(random() % 4);
  for (Digit& d : digits) {
    const std::uint64_t r = random();
    // Shape 0 gives purely random digits. In the other shapes about one digit in eight is zero and
    // one in eight is digitMax. The choice uses the low bits of r and the value its high 32 bits,
    // so the choice does not bias the value.
    d = shape == 0 || r % 4 != 0 ? static_cast<Digit>(r >> 32) : (r % 8 == 0 ? 0 : digitMax);
  }
  // With a length of 1 this turns the whole magnitude into zero, so that case is covered as well.
  if (random() % 8 == 0) digits.back() = 0;  // a high zero digit, which must be ignored
  return digits;
}

TEST(RadixTest, RandomRoundTripsAgainstGmp) {
  std::mt19937_64 random(20240611);
  for (int iteration = 0; iteration < 3000; ++iteration) {
    const std::vector<Digit> m = randomMagnitude(random);
    const Mpz expected(m);
    // m may end in a zero digit, which the way back from text does not restore, so round trips are
    // compared with this trimmed form and not with m.
    const std::vector<Digit> trimmed = expected.digits();
    const auto radix = static_cast<std::uint32_t>(2 + random() % 15);
    // A third of the runs use no separators; the others use groups of 1 to 10.
    const auto group = static_cast<std::uint32_t>(random() % 3 == 0 ? 0 : 1 + random() % 10);
    const std::string plain = expected.text(static_cast<int>(radix));

    const std::string text = toRadixText(m.data(), m.size(), radix, group);
    ASSERT_EQ(text, grouped(plain, group)) << "radix " << radix << " group " << group;
    // The text still contains its separators, so this also checks that they are skipped on the way
    // in.
    ASSERT_EQ(fromRadixText(text, radix), trimmed) << text;

    const std::vector<std::uint32_t> values = toRadixDigits(m.data(), m.size(), radix);
    // Must come before the loop, which indexes plain by the positions of values. The values run
    // from the lowest place up and the text from the highest down, hence the mirrored index.
    ASSERT_EQ(values.size(), plain.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      ASSERT_EQ(digitAlphabet[values[i]], plain[plain.size() - 1 - i]);
    }
    ASSERT_EQ(fromRadixDigits(values, radix), trimmed);
  }
}

TEST(RadixTest, PowersOfTheRadixAgainstGmp) {
  for (std::uint32_t radix = 2; radix <= 16; ++radix) {
    Mpz power;
    mpz_set_ui(power.get(), 1);
    // The multiplication sits in the loop step, so power is radix^k throughout the body, starting
    // with 1 for k = 0. There, delta -1 gives 0, the smallest value tested, and the subtraction
    // never goes negative.
    for (int k = 0; k <= 120; ++k, mpz_mul_ui(power.get(), power.get(), radix)) {
      for (int delta : {-1, 0, 1}) {
        Mpz value;
        // The GMP functions used here take an unsigned operand, so -1 needs a subtraction of its
        // own.
        if (delta < 0) {
          mpz_sub_ui(value.get(), power.get(), 1);
        } else {
          mpz_add_ui(value.get(), power.get(), static_cast<unsigned long>(delta));
        }
        const std::vector<Digit> m = value.digits();
        const std::string text = toRadixText(m.data(), m.size(), radix, 0);
        ASSERT_EQ(text, value.text(static_cast<int>(radix))) << radix << "^" << k << "+" << delta;
        ASSERT_EQ(fromRadixText(text, radix), m) << text;
      }
    }
  }
}

TEST(RadixTest, PrefixedTextAgainstGmp) {
  std::mt19937_64 random(77);
  const std::pair<const char*, int> prefixes[] = {{"0b", 2}, {"0O", 8}, {"0d", 10}, {"0X", 16}};
  for (int iteration = 0; iteration < 400; ++iteration) {
    const std::vector<Digit> m = randomMagnitude(random);
    const Mpz expected(m);
    // The prefixes mix upper and lower case on purpose, as both are accepted even though digits
    // must be upper case.
    const auto& [prefix, base] = prefixes[random() % 4];
    const std::string text = prefix + expected.text(base);
    ASSERT_EQ(fromRadixText(text, unspecifiedRadix), expected.digits()) << text;
    const std::string plainDecimal = expected.text(10);
    if (plainDecimal.size() > 2 && plainDecimal[0] != '0') {
      // Without a prefix, an unspecified radix means decimal.
      ASSERT_EQ(fromRadixText(plainDecimal, unspecifiedRadix), expected.digits());
    }
  }
}

}  // namespace
}  // namespace tarn::radix

namespace tarn::radix {
namespace {

// Long decimal numbers take the split conversions; their sizes cross every split level up to
// about 20000 decimal digits. The shapes include the powers 10^(19 * 2^k) that the splits divide
// by, and the numbers just below and above them, whose lower halves are all nines or all zeros.
TEST(RadixTest, LongDecimalAgainstGmp) {
  std::mt19937_64 random(9001);
  std::vector<std::vector<Digit>> cases;
  for (int iteration = 0; iteration < 60; ++iteration) {
    // The first 20 cases stay within 200 digits. The others reach 2100, and 2100 * 32 bits come to
    // about 20200 decimal digits.
    const std::size_t length = 1 + random() % (iteration < 20 ? 200 : 2100);
    std::vector<Digit> m(length);
    const int shape = static_cast<int>(random() % 3);
    for (Digit& d : m) {
      const std::uint64_t r = random();
      d = shape == 0 || r % 4 != 0 ? static_cast<Digit>(r >> 32) : (r % 8 == 0 ? 0 : digitMax);
    }
    // Keeps m free of high zero digits, so the round trips below can be compared with m directly.
    // The cases built from powers are trimmed already by digits().
    if (m.back() == 0) m.back() = 1;
    cases.push_back(m);
  }
  // All but the last two are 19 * 2^k for k from 0 to 10; 1000 and 10000 fall between those split
  // points.
  for (unsigned long exponent : {19ul, 38ul, 76ul, 152ul, 304ul, 608ul, 1216ul, 2432ul, 4864ul,
                                 9728ul, 19456ul, 1000ul, 10000ul}) {
    Mpz power;
    mpz_ui_pow_ui(power.get(), 10, exponent);
    for (int delta : {-1, 0, 1}) {
      Mpz value;
      if (delta < 0) {
        mpz_sub_ui(value.get(), power.get(), 1);
      } else {
        mpz_add_ui(value.get(), power.get(), static_cast<unsigned long>(delta));
      }
      cases.push_back(value.digits());
    }
  }
  for (const std::vector<Digit>& m : cases) {
    const Mpz expected(m);
    const std::string plain = expected.text(10);
    const std::string text = toRadixText(m.data(), m.size(), 10, 0);
    ASSERT_EQ(text, plain) << m.size() << " digits";
    ASSERT_EQ(fromRadixText(text, 10), m) << text.size() << " characters";
    const auto group = static_cast<std::uint32_t>(1 + random() % 12);
    const std::string separated = toRadixText(m.data(), m.size(), 10, group);
    ASSERT_EQ(separated, grouped(plain, group));
    ASSERT_EQ(fromRadixText(separated, 10), m);
    // Leading zeros and stray separators in long text.
    std::string padded = std::string(random() % 40, '0') + plain;
    // The position is below the size, so the separators land before some character, possibly the
    // first, but never after the last. plain has at least one character, so the modulus is not
    // zero.
    padded.insert(random() % padded.size(), "__");
    // The radix has to be given here: with it unspecified, the leading zeros would be rejected.
    ASSERT_EQ(fromRadixText(padded, 10), m) << padded.size() << " characters";
  }
}

}  // namespace
}  // namespace tarn::radix
