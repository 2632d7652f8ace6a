// Int core: construction, normal form, comparison, conversions, digit access and text forms,
// with tables of edge cases and randomized comparisons against GMP.

#include <gmp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bigint/int.h"

namespace tarn {
namespace {

// Tests compare these with the caught message as whole strings, so a change in the library's
// wording, even in punctuation, fails them.
constexpr const char* leadingZero = "Leading zero not permitted if radix unspecified";
constexpr const char* invalidDigit = "Invalid digit encountered during radix conversion";

// Copies the sign digit too, least significant digit first. Comparing two results therefore checks
// length as well as content: a redundant digit on top makes a test fail even when the numeric
// value is right.
std::vector<Digit> digitsOf(const Int& x) {
  return {x.digits(), x.digits() + x.size()};
}

// Owns one mpz_t for its lifetime, so a test that leaves early through an ASSERT still frees it.
// Copying duplicates the number; assignment is deleted because a memberwise copy would leave two
// owners clearing the same limbs.
class Mpz {
 public:
  Mpz() { mpz_init(value_); }
  explicit Mpz(const char* decimal) { mpz_init_set_str(value_, decimal, 10); }
  Mpz(const Mpz& other) { mpz_init_set(value_, other.value_); }
  Mpz& operator=(const Mpz&) = delete;
  ~Mpz() { mpz_clear(value_); }
  mpz_ptr get() { return value_; }
  mpz_srcptr get() const { return value_; }

  std::string text(int base) const {
    // mpz_sizeinbase leaves out the sign and the terminator, hence the two extra characters. It
    // may also come out one too high in bases that are not powers of two, so the string is cut at
    // the terminator afterwards.
    std::string out(mpz_sizeinbase(value_, base) + 2, '\0');
    mpz_get_str(out.data(), base, value_);
    out.resize(std::char_traits<char>::length(out.c_str()));
    // GMP writes lower-case letters for these positive bases, while Int writes upper-case ones, as
    // in "-FF".
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
  }

  // The normal form worked out independently: one sign digit above max(1, ceil(b / 32)) digits,
  // b the bit length of x (x >= 0) or of -x - 1 (x < 0), as a two's-complement array.
  std::vector<Digit> normalDigits() const {
    // Using -x - 1 for negative values makes the length come out right at powers of two. For
    // -4294967296 it is 4294967295, 32 bits, so one digit and the sign: {0, digitMax}. For
    // +4294967296 the bit length is 33, which takes two digits and the sign: {0, 1, 0}.
    Mpz magnitude;
    if (mpz_sgn(value_) < 0) {
      mpz_neg(magnitude.get(), value_);
      mpz_sub_ui(magnitude.get(), magnitude.get(), 1);
    } else {
      mpz_set(magnitude.get(), value_);
    }
    // mpz_sizeinbase returns 1 for zero, whose bit length is 0, so zero is handled apart. The
    // maximum on the next line then still gives it one digit below the sign.
    const std::size_t bits = mpz_sgn(magnitude.get()) == 0 ? 0 : mpz_sizeinbase(magnitude.get(), 2);
    const std::size_t length = std::max<std::size_t>(1, (bits + 31) / 32) + 1;
    // x mod 2^(32 length) gives the two's-complement digits.
    Mpz modulus, residue;
    // mpz_mod yields a result that is not negative whatever the sign of its operand, which is what
    // turns a negative value into its two's-complement pattern. For -5 the length is 2, the
    // modulus 2^64 and the residue 2^64 - 5, giving {0xFFFFFFFB, 0xFFFFFFFF}.
    mpz_ui_pow_ui(modulus.get(), 2, 32 * length);
    mpz_mod(residue.get(), value_, modulus.get());
    // mpz_export writes just the significant words, and none for zero, so the digits above them
    // must already be zero. The residue is below 2^(32 length), so it fits the buffer; the count
    // it reports is not needed.
    std::vector<Digit> digits(length, 0);
    std::size_t count = 0;
    // Order -1 puts the least significant digit first, as Int stores them; endianness 0 means the
    // byte order of the machine, and no nail bits are skipped.
    mpz_export(digits.data(), &count, -1, sizeof(Digit), 0, 0, residue.get());
    return digits;
  }

  // Builds the Int through the digits constructor from the two's-complement digits, without
  // going through text or negate.
  Int toInt() const {
    // The top element is the sign digit, which the constructor takes as a flag instead. It is left
    // out of the span, and the constructor has to put it back.
    const std::vector<Digit> digits = normalDigits();
    return Int(std::span<const Digit>(digits.data(), digits.size() - 1), mpz_sgn(value_) < 0);
  }

 private:
  mpz_t value_;
};

// Returns a text instead of failing by itself, so that input which is wrongly accepted shows up as
// "no failure" against the expected message. Exceptions of other types pass through to the test.
std::string failureOf(std::string_view text) {
  try {
    Int value(text);
  } catch (const IntException& e) {
    return e.message();
  }
  return "no failure";
}

TEST(IntCoreTest, FromText) {
  struct Case {
    const char* text;
    // Expected digits, least significant first, with the sign digit last. For -4294967297, which
    // is -(2^32 + 1), the low digit is 2^32 - 1 and the next one 0xFFFFFFFE, below a sign digit of
    // all ones.
    std::vector<Digit> digits;
  } cases[] = {
      {"", {0, 0}},
      {"0", {0, 0}},
      {"-0", {0, 0}},
      {"+0", {0, 0}},
      {"-0x0", {0, 0}},
      {"-5", {0xFFFFFFFB, digitMax}},
      {"+5", {5, 0}},
      {"4294967295", {digitMax, 0}},
      {"4294967296", {0, 1, 0}},
      {"-4294967296", {0, digitMax}},
      {"-4294967297", {digitMax, 0xFFFFFFFE, digitMax}},
      {"-2147483648", {0x80000000, digitMax}},
      {"2147483648", {0x80000000, 0}},
      {"18446744073709551616", {0, 0, 1, 0}},
      {"-18446744073709551616", {0, 0, digitMax}},
      {"-9223372036854775808", {0, 0x80000000, digitMax}},
      {"9223372036854775808", {0, 0x80000000, 0}},
      {"-0x1_00000000", {0, digitMax}},
      {"0b1111", {15, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(digitsOf(Int(c.text)), c.digits) << c.text;

  // A sign needs at least one digit after it, and a second sign, or one behind the digits, counts
  // as an invalid digit.
  EXPECT_EQ(failureOf("-"), invalidDigit);
  EXPECT_EQ(failureOf("+"), invalidDigit);
  EXPECT_EQ(failureOf("--5"), invalidDigit);
  EXPECT_EQ(failureOf("+-5"), invalidDigit);
  EXPECT_EQ(failureOf("5-"), invalidDigit);
  EXPECT_EQ(failureOf("-007"), leadingZero);
  // The sign and the prefix are fine here, as "-0x1_00000000" in the table shows; the lower-case f
  // is what gets rejected.
  EXPECT_EQ(failureOf("-0x1f"), invalidDigit);
  // The leading-zero rule counts bytes and comes before any digit is read.
  EXPECT_EQ(failureOf("-0\xFF"
                      "1"),
            leadingZero);
  // The two bytes after the zero form a single UTF-8 character.
  EXPECT_EQ(failureOf("+0\xC3\xA9"), leadingZero);
}

// With an explicit radix the leading-zero rule does not apply: "-0012" in radix 10 is -12, whose
// low digit is 2^32 - 12 = 0xFFFFFFF4. Underscores are still accepted between digits.
TEST(IntCoreTest, FromTextAndRadix) {
  EXPECT_EQ(digitsOf(Int("-FF", 16)), (std::vector<Digit>{0xFFFFFF01, digitMax}));
  EXPECT_EQ(digitsOf(Int("+777", 8)), (std::vector<Digit>{511, 0}));
  EXPECT_EQ(digitsOf(Int("-0012", 10)), (std::vector<Digit>{0xFFFFFFF4, digitMax}));
  EXPECT_EQ(digitsOf(Int("-1_00000000", 16)), (std::vector<Digit>{0, digitMax}));
  // A given radix turns off prefix recognition, so the x is read as a digit and refused. Likewise
  // 2 is out of range in radix 2.
  EXPECT_THROW(Int("0x12", 16), IntException);
  EXPECT_THROW(Int("-2", 2), IntException);
}

TEST(IntCoreTest, FromMachineIntegersAndDigits) {
  EXPECT_EQ(digitsOf(Int(-1)), (std::vector<Digit>{digitMax, digitMax}));
  EXPECT_EQ(digitsOf(Int(0xFFFFFFFFu)), (std::vector<Digit>{digitMax, 0}));
  // Both values have the low digit 0xFFFFFFFF and differ just in the sign digit, so equality must
  // look at that one too.
  EXPECT_FALSE(Int(-1).equals(Int(0xFFFFFFFFu)));

  struct LongCase {
    std::int64_t value;
    std::vector<Digit> digits;
  } longs[] = {
      {0, {0, 0}},
      {-1, {digitMax, digitMax}},
      {4294967295, {digitMax, 0}},
      {4294967296, {0, 1, 0}},
      {-4294967296, {0, digitMax}},
      {-4294967297, {digitMax, 0xFFFFFFFE, digitMax}},
      {std::numeric_limits<std::int64_t>::min(), {0, 0x80000000, digitMax}},
      {std::numeric_limits<std::int64_t>::max(), {digitMax, 0x7FFFFFFF, 0}},
  };
  for (const LongCase& c : longs) EXPECT_EQ(digitsOf(Int::fromLong(c.value)), c.digits) << c.value;
  EXPECT_EQ(digitsOf(Int::fromUlong(0xFFFFFFFFu)), (std::vector<Digit>{digitMax, 0}));
  EXPECT_EQ(digitsOf(Int::fromUlong(0x100000000u)), (std::vector<Digit>{0, 1, 0}));
  // An unsigned source has a zero sign digit even when its top bit is set, so this value needs
  // three digits where -1 needs two.
  EXPECT_EQ(digitsOf(Int::fromUlong(~std::uint64_t{0})),
            (std::vector<Digit>{digitMax, digitMax, 0}));

  // The input holds the two's-complement digits below the sign, and the flag alone decides the
  // sign: {0x80000000} with false stays positive although its top bit is set. Top digits equal to
  // the sign are dropped, {5, 0, 0} becoming {5, 0}, but one digit below the sign remains. No
  // input at all means 0 or -1. With true, {0, 0, 0} keeps its zeros, since they differ from the
  // all-ones sign: it is -2^96.
  struct DigitsCase {
    std::vector<Digit> input;
    bool negative;
    std::vector<Digit> digits;
  } cases[] = {
      {{0x7FFFFFFF}, false, {0x7FFFFFFF, 0}},
      {{0x80000000}, false, {0x80000000, 0}},
      {{digitMax}, true, {digitMax, digitMax}},
      {{}, false, {0, 0}},
      {{}, true, {digitMax, digitMax}},
      {{5, 0, 0}, false, {5, 0}},
      {{5}, true, {5, digitMax}},
      {{5, digitMax, digitMax}, true, {5, digitMax}},
      {{0, 0, 0}, true, {0, 0, 0, digitMax}},
      {{1, 2, 3}, false, {1, 2, 3, 0}},
      {{1, 2, 0x80000000}, false, {1, 2, 0x80000000, 0}},
      {{1, 0, 0x7FFFFFFF, digitMax}, true, {1, 0, 0x7FFFFFFF, digitMax}},
  };
  for (const DigitsCase& c : cases) {
    EXPECT_EQ(digitsOf(Int(std::span<const Digit>(c.input), c.negative)), c.digits)
        << c.input.size() << " digits, negative " << c.negative;
  }
}

// In normal form a greater length means a greater value for non-negative numbers and a smaller one
// for negative numbers, so the table has pairs of different length with both signs. Pairs of equal
// length and sign are decided by their digits.
TEST(IntCoreTest, Compare) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"-1", "0", -1},
      {"4294967296", "4294967295", 1},
      {"-4294967297", "-4294967296", -1},
      {"-4294967296", "-4294967295", -1},
      {"18446744073709551616", "18446744073709551617", -1},
      {"-18446744073709551616", "-18446744073709551617", 1},
      {"-18446744073709551616", "5", -1},
      {"18446744073709551616", "-5", 1},
      {"340282366920938463463374607431768211456", "18446744073709551616", 1},
      {"-340282366920938463463374607431768211456", "-18446744073709551616", -1},
      {"1099511627776", "1099511627776", 0},
  };
  for (const Case& c : cases) {
    const Int a(c.a), b(c.b);
    EXPECT_EQ(a.compare(b), c.expected) << c.a << " vs " << c.b;
    // The swapped call must give the opposite sign, which catches a comparison that treats its two
    // operands differently.
    EXPECT_EQ(b.compare(a), -c.expected) << c.b << " vs " << c.a;
    EXPECT_EQ(a.equals(b), c.expected == 0) << c.a << " vs " << c.b;
  }
  const Int big("123456789012345678901234567890");
  // Here both operands are one and the same object, unlike the equal pair in the table, which is
  // parsed twice.
  EXPECT_EQ(big.compare(big), 0);
  EXPECT_TRUE(big.equals(big));
  EXPECT_FALSE(Int("4294967296").equals(Int("4294967297")));
}

TEST(IntCoreTest, CompareWithMachineIntegers) {
  const Int values[] = {Int(0),
                        Int(-1),
                        Int(7),
                        Int::fromLong(-2147483648LL),
                        Int::fromLong(2147483648LL),
                        Int::fromLong(-2147483649LL),
                        Int(0xFFFFFFFFu),
                        Int::fromLong(-4294967296LL),
                        Int::fromLong(1LL << 40),
                        Int::fromLong(-(1LL << 40))};
  const std::int32_t ints[] = {0, -1, 7, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()};
  const std::uint32_t uints[] = {0, 7, 0x80000000u, 0xFFFFFFFFu};
  for (const Int& x : values) {
    // Each value in the list fits in 64 bits, so toLong is exact and built-in comparison can serve
    // as the reference. A value added here must stay within that range.
    const std::int64_t v = x.toLong();
    for (std::int32_t n : ints) {
      // The difference of the two conditions is -1, 0 or 1, the exact results compareInt must
      // return.
      EXPECT_EQ(x.compareInt(n), (v > n) - (v < n)) << v << " vs " << n;
      EXPECT_EQ(x.equalsInt(n), v == n) << v << " vs " << n;
    }
    for (std::uint32_t n : uints) {
      const std::int64_t w = n;
      EXPECT_EQ(x.compareUint(n), (v > w) - (v < w)) << v << " vs " << n;
      EXPECT_EQ(x.equalsUint(n), v == w) << v << " vs " << n;
    }
  }
}

TEST(IntCoreTest, Conversions) {
  // A value out of range is clamped, not cut to its low digits: 4294967296 gives intMax and not 0.
  // For the signed types the clamp goes to the nearer limit. For the unsigned types a negative
  // value gives the maximum, not zero, so -1 and -2147483649 both become 0xFFFFFFFF. The rows sit
  // on both sides of each limit.
  struct Case {
    const char* text;
    bool fitsInt, fitsUint, fitsLong, fitsUlong;
    std::int32_t toInt;
    std::uint32_t toUint;
    std::int64_t toLong;
    std::uint64_t toUlong;
  };
  constexpr std::int32_t intMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t intMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t longMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t longMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::uint64_t ulongMax = std::numeric_limits<std::uint64_t>::max();
  const Case cases[] = {
      {"0", true, true, true, true, 0, 0, 0, 0},
      {"-1", true, false, true, false, -1, 0xFFFFFFFF, -1, ulongMax},
      {"2147483647", true, true, true, true, intMax, 0x7FFFFFFF, intMax, 0x7FFFFFFF},
      {"2147483648", false, true, true, true, intMax, 0x80000000, 2147483648, 0x80000000},
      {"-2147483648", true, false, true, false, intMin, 0xFFFFFFFF, intMin, ulongMax},
      {"-2147483649", false, false, true, false, intMin, 0xFFFFFFFF, -2147483649, ulongMax},
      {"3000000000", false, true, true, true, intMax, 3000000000u, 3000000000, 3000000000},
      {"4294967296", false, false, true, true, intMax, 0xFFFFFFFF, 4294967296, 4294967296},
      {"-4294967296", false, false, true, false, intMin, 0xFFFFFFFF, -4294967296, ulongMax},
      {"9223372036854775807", false, false, true, true, intMax, 0xFFFFFFFF, longMax,
       9223372036854775807u},
      {"9223372036854775808", false, false, false, true, intMax, 0xFFFFFFFF, longMax,
       9223372036854775808u},
      {"-9223372036854775808", false, false, true, false, intMin, 0xFFFFFFFF, longMin, ulongMax},
      {"-9223372036854775809", false, false, false, false, intMin, 0xFFFFFFFF, longMin, ulongMax},
      {"18446744073709551615", false, false, false, true, intMax, 0xFFFFFFFF, longMax, ulongMax},
      {"18446744073709551616", false, false, false, false, intMax, 0xFFFFFFFF, longMax, ulongMax},
  };
  for (const Case& c : cases) {
    const Int x(c.text);
    EXPECT_EQ(x.fitsInt(), c.fitsInt) << c.text;
    EXPECT_EQ(x.fitsUint(), c.fitsUint) << c.text;
    EXPECT_EQ(x.fitsLong(), c.fitsLong) << c.text;
    EXPECT_EQ(x.fitsUlong(), c.fitsUlong) << c.text;
    EXPECT_EQ(x.toInt(), c.toInt) << c.text;
    EXPECT_EQ(x.toUint(), c.toUint) << c.text;
    EXPECT_EQ(x.toLong(), c.toLong) << c.text;
    EXPECT_EQ(x.toUlong(), c.toUlong) << c.text;
  }
}

TEST(IntCoreTest, RealConversions) {
  EXPECT_EQ(Int(0).toReal(), 0.0L);
  // Comparing with 0.0 does not tell a negative zero from a positive one, so the sign bit is
  // checked separately.
  EXPECT_FALSE(std::signbit(Int(0).toReal()));
  EXPECT_EQ(Int("4294967297").toReal(), 4294967297.0L);
  EXPECT_EQ(Int("-18446744073709551616").toReal(), -18446744073709551616.0L);
  EXPECT_EQ(Int("-4294967296").toReal(), -4294967296.0L);
  EXPECT_EQ(Int("-1").toDouble(), -1.0);
  EXPECT_EQ(Int("-2147483648").toFloat(), -2147483648.0f);
  // 2^64 - 1 is exact in the extended type and rounds to 2^64 in double.
  EXPECT_EQ(Int("18446744073709551615").toReal(), 18446744073709551615.0L);
  EXPECT_EQ(Int("18446744073709551615").toDouble(), 18446744073709551616.0);
  EXPECT_EQ(Int("-18446744073709551615").toReal(), -18446744073709551615.0L);
  // The 1 is followed by 24 hexadecimal zeros, so the value is 16^24 = 2^96, a power of two that
  // double holds exactly.
  EXPECT_EQ(Int("0x1_00000000_00000000_00000000").toDouble(), std::ldexp(1.0, 96));
  EXPECT_EQ(Int("-0x1_00000000_00000000_00000000").toDouble(), -std::ldexp(1.0, 96));
  // Far beyond the double range the conversion overflows to infinity.
  const Int huge = Int(std::string("1") + std::string(400, '0'));
  EXPECT_EQ(huge.toDouble(), std::numeric_limits<double>::infinity());
}

TEST(IntCoreTest, QueriesAndDigitAccess) {
  EXPECT_EQ(Int(-7).signum(), -1);
  EXPECT_EQ(Int(0).signum(), 0);
  EXPECT_EQ(Int(7).signum(), 1);
  EXPECT_FALSE(Int(0).isPositive());
  EXPECT_FALSE(Int(0).isNegative());
  // An index beyond the stored digits reads the sign extension: all ones for a negative value,
  // zero otherwise. Callers need no bounds check for reading upwards.
  EXPECT_EQ(Int(-5).digitAt(5), digitMax);
  EXPECT_EQ(Int(5).digitAt(5), 0u);
  EXPECT_EQ(Int(-5).digitAt(0), 0xFFFFFFFBu);

  const Int twoTo32("4294967296");
  // digitCount leaves out the sign digit, so 2^32, stored as {0, 1, 0}, counts two while size()
  // would give three.
  EXPECT_EQ(twoTo32.digitCount(), 2u);
  EXPECT_EQ(twoTo32.digitRange(0, twoTo32.digitCount()), (std::vector<Digit>{0, 1}));
  // The range is half-open and may reach past the stored digits, where it continues with the sign
  // digit. A start at or beyond the end gives an empty result instead of an error.
  EXPECT_EQ(Int(-5).digitRange(1, 3), (std::vector<Digit>{digitMax, digitMax}));
  EXPECT_EQ(Int(-5).digitRange(0, 3), (std::vector<Digit>{0xFFFFFFFB, digitMax, digitMax}));
  EXPECT_TRUE(Int(-5).digitRange(3, 3).empty());
  EXPECT_TRUE(Int(-5).digitRange(4, 2).empty());
  const Int big("-0x1_00000002_00000003");  // digits 0xFFFFFFFD, 0xFFFFFFFD, 0xFFFFFFFE, sign
  EXPECT_EQ(big.digitRange(1, 5), (std::vector<Digit>{0xFFFFFFFD, 0xFFFFFFFE, digitMax, digitMax}));
  EXPECT_EQ(big.digitRange(2, 3), (std::vector<Digit>{0xFFFFFFFE}));
  // The whole range lies above the stored digits.
  EXPECT_EQ(big.digitRange(6, 8), (std::vector<Digit>{digitMax, digitMax}));
}

// Negation can change the length, because powers of 2^32 need one digit less on the negative side:
// {0, digitMax} becomes {0, 1, 0}, and 4294967296 shrinks the other way. The rows cover growth and
// shrinking at 32-bit and 64-bit boundaries.
TEST(IntCoreTest, Negate) {
  struct Case {
    const char* value;
    std::vector<Digit> negated;
  } cases[] = {
      {"1", {digitMax, digitMax}},
      {"-2147483648", {0x80000000, 0}},
      {"-4294967296", {0, 1, 0}},
      {"4294967296", {0, digitMax}},
      {"4294967295", {1, digitMax}},
      {"-9223372036854775808", {0, 0x80000000, 0}},
      {"9223372036854775808", {0, 0x80000000, digitMax}},
      {"-18446744073709551616", {0, 0, 1, 0}},
      {"18446744073709551616", {0, 0, digitMax}},
  };
  for (const Case& c : cases) EXPECT_EQ(digitsOf(Int(c.value).negate()), c.negated) << c.value;
  // Zero negates to itself.
  const Int zero(0);
  EXPECT_TRUE(zero.negate().isZero());
}

TEST(IntCoreTest, TextForms) {
  EXPECT_EQ(Int(0).toString(), "0");
  EXPECT_EQ(Int(-1).toString(), "-1");
  EXPECT_EQ(Int("18446744073709551616").toString(), "18446744073709551616");
  EXPECT_EQ(Int("-4294967296").toString(), "-4294967296");
  EXPECT_EQ(Int("-1000000000000000000000000000").toString(), "-1000000000000000000000000000");
  // Hexadecimal text has no prefix, uses upper-case letters and puts an underscore between groups
  // of eight digits, that is, between 32-bit digits.
  EXPECT_EQ(Int("4294967296").toHexString(), "1_00000000");
  EXPECT_EQ(Int(-255).toHexString(), "-FF");
  EXPECT_EQ(Int(0).toHexString(), "0");
  EXPECT_EQ(Int("0xFFFFFFFF").toHexString(), "FFFFFFFF");

  // Width is a minimum that counts sign and separators and does not cut longer text: 42 with width
  // 2 and plus gives "+42". Spaces go before the sign, padding zeros after it, and those zeros are
  // grouped as well: -1000000 with width 12 and group 3 gives "-001_000_000", twelve characters.
  // Zero gets a space in place of the plus, so its text is " 0". A group of 0 means no separators.
  struct Case {
    std::int32_t value;
    std::uint32_t radix, width, group;
    bool zeroPad;
    SignMode mode;
    const char* text;
  } cases[] = {
      {-42, 10, 6, 0, false, SignMode::none, "   -42"},
      {-42, 10, 6, 0, true, SignMode::none, "-00042"},
      {-42, 10, 6, 0, false, SignMode::plus, "   -42"},
      {42, 10, 6, 0, false, SignMode::none, "    42"},
      {42, 10, 6, 0, true, SignMode::none, "000042"},
      {42, 10, 6, 0, false, SignMode::plus, "   +42"},
      {42, 10, 6, 0, true, SignMode::plus, "+00042"},
      {42, 10, 6, 0, false, SignMode::space, "    42"},
      {42, 10, 6, 0, true, SignMode::space, " 00042"},
      {42, 10, 0, 0, false, SignMode::none, "42"},
      {42, 10, 0, 0, false, SignMode::plus, "+42"},
      {42, 10, 0, 0, false, SignMode::space, " 42"},
      {42, 10, 2, 0, true, SignMode::none, "42"},
      {42, 10, 3, 0, true, SignMode::none, "042"},
      {42, 10, 2, 0, true, SignMode::plus, "+42"},
      {-42, 10, 2, 0, true, SignMode::none, "-42"},
      {-42, 10, 0, 0, false, SignMode::none, "-42"},
      {0, 10, 0, 0, false, SignMode::none, "0"},
      {0, 10, 0, 0, false, SignMode::plus, " 0"},
      {0, 10, 0, 0, false, SignMode::space, " 0"},
      {0, 10, 3, 0, true, SignMode::plus, " 00"},
      {0, 2, 4, 2, false, SignMode::none, "   0"},
      {-255, 2, 0, 4, false, SignMode::none, "-1111_1111"},
      {255, 16, 0, 1, false, SignMode::plus, "+F_F"},
      {-1000000, 10, 12, 3, true, SignMode::none, "-001_000_000"},
      {-1000000, 10, 12, 3, false, SignMode::none, "  -1_000_000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Int(c.value).format(c.radix, c.width, c.group, c.zeroPad, c.mode), c.text)
        << c.value << " radix " << c.radix << " width " << c.width;
  }
  // A sign mode outside the named ones behaves as plus.
  EXPECT_EQ(Int(42).format(10, 0, 0, false, static_cast<SignMode>(7)), "+42");
  EXPECT_EQ(Int(0).format(10, 0, 0, false, static_cast<SignMode>(7)), " 0");
  // The number has 20 digits; with the sign, four zeros are needed to reach the width of 25.
  EXPECT_EQ(Int("-18446744073709551616").format(10, 25, 0, true, SignMode::none),
            "-000018446744073709551616");
}

// Random values of 1 to 300 digits and both signs, with runs of zero and all-ones digits and
// the boundaries of the machine types; about half are short, to cover the inline fast paths.
Mpz randomValue(std::mt19937_64& random) {
  Mpz value;
  // Kind 0 gives neighbours of powers of two, kinds 1 to 3 give one to three digits, and kinds 4
  // to 7 up to 300 digits.
  const int kind = static_cast<int>(random() % 8);
  if (kind == 0) {
    // +-2^k + {-1, 0, 1}
    mpz_ui_pow_ui(value.get(), 2, random() % 200);
    const int delta = static_cast<int>(random() % 3) - 1;
    // The _ui functions take unsigned operands, so a negative delta needs a subtraction of its
    // own. With k = 0 and delta -1 the value is zero, which covers that case too.
    if (delta < 0) mpz_sub_ui(value.get(), value.get(), 1);
    if (delta > 0) mpz_add_ui(value.get(), value.get(), 1);
  } else {
    const std::size_t length = 1 + random() % (kind < 4 ? 3 : 300);
    std::vector<Digit> digits(length);
    for (Digit& d : digits) {
      // One draw serves both purposes: the low bits make the choice and the high half is the
      // digit. Even kinds use random digits throughout. In odd kinds about a quarter of the digits
      // are extreme, with r % 8 equal to 0 giving zero and equal to 4 giving all ones, which
      // provokes long carries and sign-like top digits.
      const std::uint64_t r = random();
      d = kind % 2 == 0 || r % 4 != 0 ? static_cast<Digit>(r >> 32) : (r % 8 == 0 ? 0 : digitMax);
    }
    // GMP drops zero digits at the top, so the value may be shorter than the chosen length. The
    // import reads the digits as unsigned, which is why the sign is drawn afterwards.
    mpz_import(value.get(), length, -1, sizeof(Digit), 0, 0, digits.data());
  }
  if (random() % 2 == 0) mpz_neg(value.get(), value.get());
  return value;
}

// Builds the expected separators independently of Int::format. Groups are counted from the right,
// so an underscore goes where the number of remaining digits is a multiple of the group. For
// "-1000000" and 3 that is at 6 and 3 remaining, giving "-1_000_000". The test on i keeps a
// separator from landing in front when the length is itself a multiple.
std::string grouped(const std::string& text, std::uint32_t group) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::string digits = negative ? text.substr(1) : text;
  std::string out = negative ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (group != 0 && i != 0 && (digits.size() - i) % group == 0) out += '_';
    out += digits[i];
  }
  return out;
}

TEST(IntCoreTest, RandomTextAgainstGmp) {
  // The fixed seed makes each run use the same values, so a failure can be repeated.
  std::mt19937_64 random(4242);
  for (int iteration = 0; iteration < 1500; ++iteration) {
    const Mpz expected = randomValue(random);
    const Int x = expected.toInt();
    // Checked first because x, built from digits, is the operand of the text checks below; a wrong
    // x would make their failures misleading.
    ASSERT_EQ(digitsOf(x), expected.normalDigits()) << expected.text(10);

    const std::string decimal = expected.text(10);
    ASSERT_EQ(x.toString(), decimal);
    ASSERT_EQ(digitsOf(Int(decimal)), expected.normalDigits()) << decimal;
    ASSERT_EQ(x.toHexString(), grouped(expected.text(16), 8));

    // Radix 2 to 16; a third of the rounds have no grouping, the others groups of 1 to 9 digits.
    const auto radix = static_cast<std::uint32_t>(2 + random() % 15);
    const auto group = static_cast<std::uint32_t>(random() % 3 == 0 ? 0 : 1 + random() % 9);
    const std::string text = x.format(radix, 0, group, false, SignMode::none);
    ASSERT_EQ(text, grouped(expected.text(static_cast<int>(radix)), group))
        << "radix " << radix << " group " << group;
    // Reading the text back needs the explicit radix, as format writes no prefix, and it also
    // shows that separators are accepted at whatever group size was drawn.
    ASSERT_TRUE(Int(text, radix).equals(x)) << text;
  }
}

TEST(IntCoreTest, RandomCompareNegateAndConversionsAgainstGmp) {
  std::mt19937_64 random(999);
  for (int iteration = 0; iteration < 3000; ++iteration) {
    const Mpz a = randomValue(random);
    // Two unrelated random values are hardly ever equal, so a quarter of the draws start from a
    // copy. The next step may replace b by a neighbour of a, so that comparison has to go down to
    // the lowest digit or deal with a carry that changes the length.
    Mpz b = random() % 4 == 0 ? a : randomValue(random);
    if (random() % 4 == 0) {
      // A neighbour of a: a - 1 or a + 1.
      if (random() % 2 == 0) {
        mpz_sub_ui(b.get(), a.get(), 1);
      } else {
        mpz_add_ui(b.get(), a.get(), 1);
      }
    }
    const Int x = a.toInt(), y = b.toInt();
    // mpz_cmp promises just the sign of its result, so it is reduced to -1, 0 or 1 before it is
    // compared with the exact value.
    const int expected = (mpz_cmp(a.get(), b.get()) > 0) - (mpz_cmp(a.get(), b.get()) < 0);
    ASSERT_EQ(x.compare(y), expected) << a.text(10) << " vs " << b.text(10);
    ASSERT_EQ(x.equals(y), expected == 0);

    Mpz negated;
    mpz_neg(negated.get(), a.get());
    ASSERT_EQ(digitsOf(x.negate()), negated.normalDigits()) << a.text(10);

    const auto n = static_cast<std::int32_t>(random());
    const auto u = static_cast<std::uint32_t>(random());
    const int againstInt = mpz_cmp_si(a.get(), n);
    const int againstUint = mpz_cmp_ui(a.get(), u);
    ASSERT_EQ(x.compareInt(n), (againstInt > 0) - (againstInt < 0));
    ASSERT_EQ(x.compareUint(u), (againstUint > 0) - (againstUint < 0));
    ASSERT_EQ(x.equalsInt(n), againstInt == 0);
    ASSERT_EQ(x.equalsUint(u), againstUint == 0);
    // A random n rarely equals x, so the equal case is provoked with the value's own conversion.
    if (x.fitsInt()) {
      ASSERT_TRUE(x.equalsInt(x.toInt()));
      ASSERT_EQ(x.compareInt(x.toInt()), 0);
    }

    ASSERT_EQ(x.fitsInt(),
              mpz_cmp_si(a.get(), INT32_MIN) >= 0 && mpz_cmp_si(a.get(), INT32_MAX) <= 0);
    // The sign is tested separately because a negative value would also pass the upper bound.
    ASSERT_EQ(x.fitsUint(), mpz_sgn(a.get()) >= 0 && mpz_cmp_ui(a.get(), UINT32_MAX) <= 0);
    // GMP answers for the platform's long, so this and the unsigned check below agree with Int's
    // 64-bit conversions where long has 64 bits.
    ASSERT_EQ(x.fitsLong(), mpz_fits_slong_p(a.get()) != 0);
    ASSERT_EQ(x.fitsUlong(), mpz_fits_ulong_p(a.get()) != 0);
    if (x.fitsLong()) {
      ASSERT_EQ(x.toLong(), mpz_get_si(a.get()));
    }
    if (x.fitsUlong()) {
      ASSERT_EQ(x.toUlong(), mpz_get_ui(a.get()));
    }
    if (!x.fitsLong()) {
      // Outside the range GMP's getter returns low bits and is no reference, so the expected clamp
      // is written out here.
      ASSERT_EQ(x.toLong(), mpz_sgn(a.get()) < 0 ? INT64_MIN : INT64_MAX);
    }
    if (!x.fitsUlong()) {
      // This covers negative values too: they give the maximum just as values that are too large
      // do.
      ASSERT_EQ(x.toUlong(), UINT64_MAX);
    }
    if (x.fitsInt()) {
      ASSERT_EQ(x.toInt(), mpz_get_si(a.get()));
    }
    if (x.fitsUint()) {
      ASSERT_EQ(x.toUint(), mpz_get_ui(a.get()));
    }

    // Exact whenever the value has at most 53 significant bits.
    if (mpz_sgn(a.get()) != 0 && mpz_sizeinbase(a.get(), 2) - mpz_scan1(a.get(), 0) <= 53 &&
        mpz_sizeinbase(a.get(), 2) < 1000) {
      // mpz_get_d truncates instead of rounding to nearest, so it is a valid reference just for
      // exact values. Total bits minus trailing zeros is the significant width: 2^199 has 200 -
      // 199 = 1 bit. Zero has no set bit to find, hence its exclusion, and the limit of 1000 bits
      // stays inside the double range.
      ASSERT_EQ(x.toDouble(), mpz_get_d(a.get())) << a.text(10);
    }
  }
}

TEST(IntCoreTest, RandomExactDoublesAgainstGmp) {
  std::mt19937_64 random(31337);
  for (int iteration = 0; iteration < 2000; ++iteration) {
    // A 53-bit mantissa at a random position, either sign.
    Mpz value;
    // Shifting 64 random bits right by 11 leaves 53, the precision of a double. With a shift of at
    // most 899 the value stays below 2^952, so neither rounding nor overflow can occur.
    mpz_set_ui(value.get(), random() >> 11);
    mpz_mul_2exp(value.get(), value.get(), random() % 900);
    if (random() % 2 == 0) mpz_neg(value.get(), value.get());
    const Int x = value.toInt();
    ASSERT_EQ(x.toDouble(), mpz_get_d(value.get())) << value.text(10);
    // The value fits in 53 bits, so narrowing the extended result to double loses nothing and the
    // comparison can be exact.
    ASSERT_EQ(static_cast<double>(x.toReal()), mpz_get_d(value.get()));
  }
}

// Values around 2^(32k) for k up to 9 cross from inline digits to the smallest storage blocks
// and from one block size to the next. Each thread builds them through text and arithmetic,
// hands them to the next thread, which checks and drops them: blocks are made on one thread and
// released on another, and released storage is reused for the following values.
TEST(IntCoreTest, ValuesAroundDigitBoundariesAcrossThreads) {
  // Nine exponents, five offsets and two signs make 90 texts. They are produced by GMP, so the
  // expected strings do not depend on Int.
  std::vector<std::string> texts;
  for (unsigned k = 1; k <= 9; ++k) {
    for (long delta = -2; delta <= 2; ++delta) {
      for (const int sign : {1, -1}) {
        mpz_t v;
        mpz_init(v);
        // On a fresh zero, setting bit 32k gives exactly 2^(32k).
        mpz_setbit(v, 32 * k);
        if (delta < 0) mpz_sub_ui(v, v, static_cast<unsigned long>(-delta));
        if (delta > 0) mpz_add_ui(v, v, static_cast<unsigned long>(delta));
        if (sign < 0) mpz_neg(v, v);
        std::vector<char> text(mpz_sizeinbase(v, 10) + 2);
        mpz_get_str(text.data(), 10, v);
        texts.emplace_back(text.data());
        mpz_clear(v);
      }
    }
  }
  constexpr int threads = 4;
  constexpr int rounds = 200;
  // Given its full size up front and not resized, so the references taken by the builder threads
  // stay valid.
  std::vector<std::vector<Int>> handedOver(threads);
  for (int t = 0; t < threads; ++t) {
    std::vector<Int>& values = handedOver[t];
    // Joined straight after its start, so the builders run one after another, yet each on a thread
    // of its own. The values outlive that thread, and the checkers below start after the last
    // builder has finished.
    std::thread([&texts, &values] {
      for (int round = 0; round < rounds; ++round) {
        for (const std::string& text : texts) {
          const Int x(text);
          // x + 1 - 1 passes through the neighbouring value and back.
          values.push_back(x.addInt(1).subtractInt(1));
        }
      }
    }).join();
  }
  std::vector<std::thread> checkers;
  // Each checker writes to its own element, so no lock is needed; the results are tested on the
  // main thread after the joins.
  std::vector<int> mismatches(threads, 0);
  for (int t = 0; t < threads; ++t) {
    checkers.emplace_back([&, t] {
      // The offset gives each checker a different list, with no list taken twice. The move hands
      // over the values themselves, and they are destroyed when this lambda ends, on a thread
      // other than the one that made them.
      std::vector<Int> values = std::move(handedOver[(t + 1) % threads]);
      for (std::size_t i = 0; i < values.size(); ++i) {
        const Int copy = values[i];
        // The builder appended the texts in order, round after round, so the index modulo their
        // number finds the matching one: value 95 belongs to text 5.
        if (copy.toString() != texts[i % texts.size()]) ++mismatches[t];
        const Digit* d = copy.digits();
        const std::uint32_t n = copy.size();
        // The normal form checked directly: at least two digits, a top digit of all zeros or all
        // ones, and, above the minimum length, a digit below it that differs from it. {5, 0, 0}
        // would fail the last condition.
        if (n < 2 || (d[n - 1] != 0 && d[n - 1] != digitMax) || (n > 2 && d[n - 2] == d[n - 1]))
          ++mismatches[t];
      }
    });
  }
  for (std::thread& checker : checkers) checker.join();
  for (int t = 0; t < threads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

// A value marked for sharing is copied and dropped by several threads at once; its count must
// come back to exactly one holder. Unmarked storage counts without atomic instructions, so the
// same loop on it would lose updates: this is what the mark is for.
TEST(IntCoreTest, SharedValuesAreCountedAcrossThreads) {
  // About 200 bits, so the value is too long for inline digits and has counted storage.
  const Int value = Int::one.shiftLeftUint(200).subtractInt(12345);
  const std::string text = value.toString();
  // Must come before the workers start, since their very first copies already change the count
  // concurrently.
  value.shareAcrossThreads();
  Int::minusOne.shareAcrossThreads();  // a value without storage: nothing to mark
  constexpr int threads = 8;
  std::vector<int> wrong(threads, 0);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < 20000; ++i) {
        const Int copy = value;
        const Int same = copy.add(Int::zero);  // the operand itself, one more holder
        // Equal digit pointers show that neither the copy nor the addition of zero made new
        // storage, so both really go through the shared count.
        if (same.digits() != value.digits()) ++wrong[t];
      }
      if (value.toString() != text) ++wrong[t];
    });
  }
  for (std::thread& worker : workers) worker.join();
  for (int t = 0; t < threads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
  // All copies are gone once the workers are joined. A lost decrement would leave the storage
  // looking shared here; a lost increment could have released it while still in use, which the
  // text comparison after this guards against.
  EXPECT_FALSE(detail::sharesStorage(value));
  EXPECT_EQ(value.toString(), text);
}

}  // namespace
}  // namespace tarn
