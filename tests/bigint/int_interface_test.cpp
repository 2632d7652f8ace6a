// The C++ interface of Int as a user meets it: construction from every machine integer, the
// operators with mixed operands, ++ and --, the conversions, hashing, streams, to_string, the
// format specifications, divMod as a pair, and the number theory functions against GMP.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "bigint/int.h"
#include "bigint/int_oracle.h"
#include "bigint/thresholds.h"

namespace tarn {
namespace {

using testing::big;
using testing::fromMpz;
using testing::Mpz;
using testing::RandomInts;
using testing::same;
using testing::toMpz;

// Every standard integer and character type, and what must not convert.
static_assert(std::is_convertible_v<long long, Int> && std::is_convertible_v<std::size_t, Int> &&
              std::is_convertible_v<unsigned char, Int> && std::is_convertible_v<char16_t, Int>);
// is_constructible_v also rules out direct initialisation, so neither Int x = true nor Int(true)
// compiles.
static_assert(!std::is_convertible_v<bool, Int> && !std::is_constructible_v<Int, bool>);
// Int::fromDouble is the named way in for floating point values; see FromDoubleTruncates for how
// it rounds.
static_assert(!std::is_convertible_v<double, Int> && !std::is_constructible_v<Int, double>);
static_assert(!std::is_convertible_v<const char*, Int>);  // text is explicit
// The conversion to bool is explicit: it works in a condition and with ! and &&, but does not let
// an Int slip into a bool parameter.
static_assert(!std::is_convertible_v<Int, bool> && std::is_constructible_v<bool, Int>);
static_assert(!std::is_convertible_v<Int, long>);
// Values of up to 32 bits are built at compile time.
constinit const Int constantFromShort = static_cast<short>(-7);
// A character counts as its code, so this holds 65 and not a one-letter text. constinit makes the
// build fail if the constructor ever needs work at run time.
constinit const Int constantFromChar = 'A';

// Converts the extreme values of T, along with 0 and 1, to Int and reads them back through the
// widest accessor of the same signedness, so a lost sign or a lost high bit shows as a different
// value.
template <class T>
void checkLimitsOf() {
  for (const T v : {std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), T{0}, T{1}}) {
    const Int x = v;  // copy-initialisation: implicit, unambiguous
    // The choice has to follow the type and not its name: char and wchar_t are signed on some
    // platforms and unsigned on others. The top half of the unsigned 64-bit range would not
    // survive a trip through int64_t.
    if constexpr (std::is_signed_v<T>) {
      EXPECT_EQ(x.toLong(), static_cast<std::int64_t>(v)) << typeid(T).name();
    } else {
      EXPECT_EQ(x.toUlong(), static_cast<std::uint64_t>(v)) << typeid(T).name();
    }
    EXPECT_TRUE(testing::isNormal(x));
  }
}

TEST(IntInterfaceTest, ConstructionFromEveryMachineInteger) {
  EXPECT_EQ(constantFromShort.toInt(), -7);
  EXPECT_EQ(constantFromChar.toInt(), 65);
  checkLimitsOf<signed char>();
  checkLimitsOf<unsigned char>();
  checkLimitsOf<char>();
  checkLimitsOf<short>();
  checkLimitsOf<unsigned short>();
  checkLimitsOf<int>();
  checkLimitsOf<unsigned>();
  checkLimitsOf<long>();
  checkLimitsOf<unsigned long>();
  checkLimitsOf<long long>();
  checkLimitsOf<unsigned long long>();
  checkLimitsOf<wchar_t>();
  checkLimitsOf<char32_t>();
  // 5000000000 is above 2^32 = 4294967296, so neither this value nor the negative one below fits
  // in 32 bits.
  Int x = 5000000000LL;
  EXPECT_EQ(x.toString(), "5000000000");
  const long someLong = -5000000000L;
  x = someLong;
  EXPECT_EQ(x.toString(), "-5000000000");
  // 2^63 is one more than the largest signed 64-bit value. A constructor that passed it through
  // int64_t would give a negative number.
  EXPECT_EQ(Int(std::size_t{1} << 63).toString(), "9223372036854775808");
  // The magnitude of LLONG_MIN, 2^63, does not fit in long long, so it cannot be found by negating
  // the argument in its own type.
  EXPECT_EQ(Int(LLONG_MIN).toString(), "-9223372036854775808");
}

// Every operator with a machine operand of type T on either side gives what it gives with the
// Int of that operand.
template <class T>
void checkMixedOperators(const Int& x, T n) {
  // The reference operand. Both sides of each comparison go through Int, so this function shows
  // that the overloads agree with each other; the arithmetic itself is compared with GMP in other
  // tests.
  const Int y = n;
  const std::string what = x.toString() + " and " + y.toString() + " " + typeid(T).name();
  EXPECT_EQ(x + n, x + y) << what;
  EXPECT_EQ(n + x, y + x) << what;
  EXPECT_EQ(x - n, x - y) << what;
  EXPECT_EQ(n - x, y - x) << what;
  EXPECT_EQ(x * n, x * y) << what;
  EXPECT_EQ(n * x, y * x) << what;
  // A zero divisor has no quotient to compare. The same holds below for x, which is zero in the
  // first round of the calling test.
  if (n != 0) {
    EXPECT_EQ(x / n, x / y) << what;
    EXPECT_EQ(x % n, x % y) << what;
  }
  if (!x.isZero()) {
    EXPECT_EQ(n / x, y / x) << what;
    EXPECT_EQ(n % x, y % x) << what;
  }
  EXPECT_EQ(x & n, x & y) << what;
  EXPECT_EQ(n | x, y | x) << what;
  EXPECT_EQ(x ^ n, x ^ y) << what;
  EXPECT_EQ(x == n, x == y) << what;
  EXPECT_EQ(n < x, y < x) << what;
  EXPECT_EQ(x <=> n, x <=> y) << what;
  // The sum and the difference must cancel, so z ends as x * n only if all three compound
  // operators are right. A fault in += or -= is carried into the product and shows in the single
  // comparison.
  Int z = x;
  z += n;
  z -= n;
  z *= n;
  EXPECT_EQ(z, x * y) << what;
  // Shifts by a machine amount of any type, signed amounts both ways.
  const auto amount = static_cast<T>(n % 70);
  // The remainder keeps the sign of n and lies between -69 and 69, which the narrowest T can hold.
  // 200 gives 60, a shift across a 32-bit boundary, and -300 gives -20.
  EXPECT_EQ(x << amount, x << Int(amount)) << what;
  EXPECT_EQ(x >> amount, x >> Int(amount)) << what;
  z = x;
  z <<= amount;
  EXPECT_EQ(z, x << amount) << what;
  z >>= amount;
  // Compared with the same two shifts and not with x, because a shift that drops low bits cannot
  // be undone by the opposite one.
  EXPECT_EQ(z, (x << amount) >> amount) << what;
}

TEST(IntInterfaceTest, MixedOperatorsWithEveryMachineInteger) {
  // Zero, small values of both signs, and values too long for 64 bits of both signs, so that each
  // machine operand meets an x that is shorter and one that is longer than itself.
  for (const Int& x :
       {Int(0), Int(-3), Int(1000), big("0x123456789ABCDEF01"), -big("0x100000000000000000000")}) {
    checkMixedOperators(x, static_cast<signed char>(-5));
    checkMixedOperators(x, static_cast<unsigned char>(200));
    checkMixedOperators(x, static_cast<short>(-300));
    checkMixedOperators(x, static_cast<unsigned short>(60000));
    checkMixedOperators(x, -7);
    checkMixedOperators(x, 4000000000u);
    checkMixedOperators(x, -5000000000L);
    checkMixedOperators(x, 9000000000000000000UL);
    checkMixedOperators(x, LLONG_MIN + 1);
    checkMixedOperators(x, ULLONG_MAX);
    checkMixedOperators(x, std::size_t{12});
    checkMixedOperators(x, 'A');
  }
  // Amounts of 2^32 and more in a 64-bit type shift as far as they say (or fail as Int shifts
  // do), never by the amount modulo 2^32.
  EXPECT_EQ(Int(1) >> (std::uint64_t{1} << 32), Int(0));
  // A right shift of a negative value rounds towards minus infinity, so -1 stays -1 however far it
  // is shifted and never becomes 0.
  EXPECT_EQ(Int(-1) >> (std::int64_t{1} << 40), Int(-1));
  // Cut to 32 bits the amount would be 0 and the result 1, with no exception.
  EXPECT_THROW(Int(1) << (std::uint64_t{1} << 32), IntException);
}

// The cases sit where a carry or borrow runs through full digits and the length changes:
// 0xFFFFFFFF gains a second 32-bit digit, and the negative power of 2^32 loses its top digit when
// it moves towards zero. Each case is walked up and back down, so it tests both operators.
TEST(IntInterfaceTest, IncrementAndDecrement) {
  struct Case {
    const char* before;
    const char* after;
  } cases[] = {
      {"0", "1"},
      {"-1", "0"},
      {"0xFFFFFFFF", "0x100000000"},
      {"-0x100000001", "-0x100000000"},
      {"0xFFFFFFFFFFFFFFFFFFFFFFFF", "0x1000000000000000000000000"},
      {"-0x1000000000000000000000000", "-0xFFFFFFFFFFFFFFFFFFFFFFFF"},
      {"0x7FFFFFFFFFFFFFFFFFFFFFFF", "0x800000000000000000000000"},
  };
  for (const Case& c : cases) {
    Int x = big(c.before);
    const Int held = x;  // shares x's digits: counting x must leave it alone
    // The prefix form returns the new value, while x-- two lines on returns the value from before
    // the step. That is why both are compared with c.after.
    EXPECT_TRUE(same(++x, Mpz(c.after))) << c.before;
    EXPECT_TRUE(same(held, Mpz(c.before))) << c.before;
    EXPECT_TRUE(same(x--, Mpz(c.after))) << c.before;
    EXPECT_TRUE(same(x, Mpz(c.before))) << c.before;
    // Unshared, the digits are reused; the values must be the same.
    Int y = big(c.before);
    EXPECT_TRUE(same(y++, Mpz(c.before))) << c.before;
    EXPECT_TRUE(same(y, Mpz(c.after))) << c.before;
    EXPECT_TRUE(same(--y, Mpz(c.before))) << c.before;
  }
  // A long counter that nobody else holds, counted far: every step is checked.
  Int counter = big("0xFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00");
  Mpz expected("0xFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00");
  // The low byte starts at 0x00, so the 256th step (i = 255) carries through every digit and makes
  // the number longer; the remaining steps count on from the longer value.
  for (int i = 0; i < 600; ++i) {
    ++counter;
    mpz_add_ui(expected.get(), expected.get(), 1);
    // ASSERT and not EXPECT: each value is built on the last, so one wrong step would make all
    // later ones fail too.
    ASSERT_TRUE(same(counter, expected)) << i;
  }
}

TEST(IntInterfaceTest, RvalueOperandsGiveTheSameValues) {
  RandomInts random(16);
  for (int i = 0; i < 2000; ++i) {
    const Int x = random.next(40);
    const Int y = random.next(40);
    // Taken before any arithmetic, these copies serve twice: as operands for GMP's answers and, at
    // the end of the round, as proof that x and y still hold what they held.
    const Mpz mx = toMpz(x), my = toMpz(y);
    Mpz sum, difference;
    mpz_add(sum.get(), mx.get(), my.get());
    mpz_sub(difference.get(), mx.get(), my.get());
    Int a = x.add(Int::zero);  // may be x itself; either way its digits are shared
    Int b = fromMpz(mx);       // unshared
    Int c = fromMpz(my);
    // Moving from a allows its digits to be reused for the result, but x may use the same digits.
    // Writing into them would change x, which the comparison at the end of the round catches.
    ASSERT_TRUE(same(std::move(a) + y, sum));
    ASSERT_TRUE(same(y + fromMpz(mx), sum));
    ASSERT_TRUE(same(std::move(b) - y, difference));
    // Both operands are temporaries here, so either one's storage could take the result.
    ASSERT_TRUE(same(fromMpz(mx) + std::move(c), sum));
    Int d = fromMpz(mx);
    d += y;
    ASSERT_TRUE(same(d, sum));
    Int e = fromMpz(mx);
    const Int& sameE = e;  // the operand is the target itself
    e -= sameE;
    ASSERT_TRUE(same(e, Mpz("0")));
    Int f = fromMpz(mx);
    const Int& sameF = f;
    // Every digit of the operand is also a digit of the target, so a sum made in place must read a
    // digit before it overwrites it.
    f += sameF;
    Mpz twice;
    mpz_add(twice.get(), mx.get(), mx.get());
    ASSERT_TRUE(same(f, twice));
    ASSERT_TRUE(same(x, mx)) << "an operand changed";
    ASSERT_TRUE(same(y, my)) << "an operand changed";
  }
}

// The fraction is dropped towards zero, so -2.9 gives -2 and not -3, and negative zero gives plain
// 0. The values 2^32 and 2^63 stand at the edges of the machine types, and 1e30 shows the exact
// value of the nearest double and not the decimal text.
TEST(IntInterfaceTest, FromDoubleTruncates) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {2.9, "2"},
      {-2.9, "-2"},
      {4294967296.0, "4294967296"},
      {-9223372036854775808.0, "-9223372036854775808"},
      {9223372036854775808.0, "9223372036854775808"},
      {1e30, "1000000000000000019884624838656"},
  };
  for (const Case& c : cases) EXPECT_EQ(Int::fromDouble(c.value), Int(c.text)) << c.value;
  // The largest double, 2^1024 - 2^971, exactly.
  EXPECT_EQ(Int::fromDouble(-std::numeric_limits<double>::max()),
            (Int(1) << 971) - (Int(1) << 1024));
  // For e of 1 or more, 1.5 * 2^e is a whole number with two significant bits, so both conversions
  // must be exact. Steps of 7 share no factor with 32, so the leading bit visits every position
  // within a 32-bit digit.
  for (int e = 1; e < 1000; e += 7) {
    EXPECT_EQ(Int::fromDouble(std::ldexp(1.5, e)).toDouble(), std::ldexp(1.5, e)) << e;
  }
  // These have no integer value to truncate to, so the conversion has to refuse them.
  for (const double bad :
       {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_THROW(Int::fromDouble(bad), IntException);
  }
}

TEST(IntInterfaceTest, LiteralsAndLimits) {
  using namespace tarn::literals;
  // The value is far beyond 64 bits, so the literal operator must work from the characters of the
  // literal. It therefore has to handle prefixes and digit separators itself, which the next lines
  // check.
  EXPECT_EQ(123456789012345678901234567890_int, Int("123456789012345678901234567890"));
  EXPECT_EQ(0xFFFF'FFFF'FFFF'FFFF'FFFF_int, (Int(1) << 80) - 1);
  // Lower-case hex digits are accepted in a literal, although the constructor Int("ff", 16)
  // refuses them.
  EXPECT_EQ(0xffff_int, 65535);
  EXPECT_EQ(0b1010_int, 10);
  // A leading 0 means octal, as in the language: 7 * 64 + 7 * 8 + 7 = 511.
  EXPECT_EQ(0777_int, 511);
  EXPECT_EQ(0_int, 0);
  EXPECT_EQ(1'000'000_int, 1000000);
  static_assert(std::numeric_limits<Int>::is_specialized && std::numeric_limits<Int>::is_integer &&
                std::numeric_limits<Int>::is_signed && !std::numeric_limits<Int>::is_bounded);
}

TEST(IntInterfaceTest, BoolSignAndAbs) {
  EXPECT_FALSE(static_cast<bool>(Int(0)));
  // && converts its operands to bool explicitly, so the explicit conversion is enough here.
  EXPECT_TRUE(Int(-1) && big("0x100000000000000000"));
  EXPECT_TRUE(!Int());
  EXPECT_EQ(abs(Int(-5)), Int(5));
  EXPECT_EQ(abs(big("-0x100000000")), big("0x100000000"));
  EXPECT_EQ(abs(big("0x100000000")), big("0x100000000"));
  EXPECT_EQ(+Int(-3), Int(-3));
}

// In every case x = quotient * y + remainder. Truncation gives the remainder the sign of x, floor
// that of y, and ceiling the opposite of y: for -7 and 2, floor gives -4 and 1, since -4 * 2 + 1 =
// -7.
TEST(IntInterfaceTest, DivModAsAPair) {
  struct Case {
    int x, y;
    Rounding rounding;
    int quotient, remainder;
  } cases[] = {
      {7, 2, Rounding::truncate, 3, 1}, {-7, 2, Rounding::truncate, -3, -1},
      {-7, 2, Rounding::floor, -4, 1},  {7, -2, Rounding::floor, -4, -1},
      {7, 2, Rounding::ceiling, 4, -1}, {-7, -2, Rounding::ceiling, 4, 1},
  };
  for (const Case& c : cases) {
    const auto [quotient, remainder] = Int::divMod(c.x, c.y, c.rounding);
    EXPECT_EQ(quotient, c.quotient) << c.x << " " << c.y;
    EXPECT_EQ(remainder, c.remainder) << c.x << " " << c.y;
  }
  const auto [q, r] = Int::divMod(big("-0x100000000000000000001"), Int(3));  // truncates
  // A power of 16 leaves 1 when divided by 3, so this magnitude leaves 2. Truncation keeps the
  // sign of the dividend, which makes r equal to -2.
  EXPECT_EQ(q * 3 + r, big("-0x100000000000000000001"));
  EXPECT_TRUE(r.isNegative());
  EXPECT_THROW(Int::divMod(1, 0), IntException);
}

TEST(IntInterfaceTest, HashKeysUnorderedContainers) {
  // Equal values built different ways hash alike.
  EXPECT_EQ(std::hash<Int>{}(big("0x100000000000000000000")),
            std::hash<Int>{}(Int("1208925819614629174706176")));
  EXPECT_EQ(std::hash<Int>{}(Int(-1)), std::hash<Int>{}(Int("-1")));
  std::unordered_map<Int, int> squares;
  // i and -i give the same key, so the 1001 rounds leave 500 squares and zero, 501 entries. The
  // loop runs upwards and later writes win, which is why the key of 49 holds 7 and not -7.
  for (int i = -500; i <= 500; ++i) squares[Int(i) * Int(i) * big("0x100000000000000000")] = i;
  EXPECT_EQ(squares.size(), 501u);
  EXPECT_EQ(squares.at(big("0x100000000000000000") * 49), 7);
  // Nearby values spread: no two of these collide in 64 bits.
  std::unordered_set<std::size_t> hashes;
  Int v = big("0x123456789ABCDEF0123456789");
  for (int i = 0; i < 10000; ++i) hashes.insert(std::hash<Int>{}(v + i));
  for (int i = 0; i < 64; ++i) hashes.insert(std::hash<Int>{}(Int(1) << i));
  // 10000 neighbours and 64 powers of two are all different values. The set keeps each hash once,
  // so a single collision would make it smaller.
  EXPECT_EQ(hashes.size(), 10064u);
}

// Reading skips leading space, takes an optional sign and then as many digits as the base allows:
// octal "778" gives 7 * 8 + 7 = 63 and leaves the 8. In "- 1" the sign is already consumed when
// the read fails, so only " 1" remains.
TEST(IntInterfaceTest, StreamInput) {
  struct Case {
    const char* input;
    std::ios_base::fmtflags base;
    const char* value;  // "fail": the read fails and stores 0; "none": nothing is read at all
    const char* rest;
  } cases[] = {
      {"  123 456", std::ios_base::dec, "123", " 456"},
      {"-0007x", std::ios_base::dec, "-7", "x"},
      {"+18446744073709551616", std::ios_base::dec, "18446744073709551616", ""},
      {"12_000", std::ios_base::dec, "12", "_000"},
      {"ffAB", std::ios_base::hex, "65451", ""},
      {"778", std::ios_base::oct, "63", "8"},
      {"x", std::ios_base::dec, "fail", "x"},
      {"- 1", std::ios_base::dec, "fail", " 1"},
      {"   ", std::ios_base::dec, "none", ""},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.input);
    // With the basefield mask setf replaces the base; without it the new flag would be added to
    // the stream's default dec.
    in.setf(c.base, std::ios_base::basefield);
    // A start value that no case produces, so that a read which stores 0 can be told from one that
    // leaves x alone.
    Int x = 99;
    in >> x;
    // Wrapping one side in string_view compares the text; two const char pointers would compare
    // addresses.
    if (c.value == std::string_view("fail") || c.value == std::string_view("none")) {
      EXPECT_TRUE(in.fail()) << c.input;
      EXPECT_EQ(x, c.value == std::string_view("fail") ? 0 : 99) << c.input;
      // A failed stream refuses further reads, so the state is cleared before the rest of the
      // input is fetched.
      in.clear();
    } else {
      EXPECT_FALSE(in.fail()) << c.input;
      EXPECT_EQ(x, Int(c.value)) << c.input;
    }
    std::string rest;
    // With '\0' as the delimiter, getline takes everything that is left and does not stop at a
    // newline.
    std::getline(in, rest, '\0');
    EXPECT_EQ(rest, c.rest) << c.input;
  }
  std::istringstream several("1 -2 30000000000000000000000");
  Int a, b, c;
  several >> a >> b >> c;
  // The last number runs up to the end of the input, so looking for another digit sets eof. That
  // alone must not count as a failure.
  EXPECT_TRUE(several.eof() && !several.fail());
  EXPECT_EQ(a + b, -1);
  EXPECT_EQ(c, Int("30000000000000000000000"));
}

TEST(IntInterfaceTest, StreamOutputFollowsTheStreamsFlags) {
  const Int big16 = big("0xABCDEF0123456789AB");
  // Each call writes to a stream of its own, because flags such as hex and showbase stay set and
  // would leak into the next check.
  const auto written = [](auto... manipulatorsAndValue) {
    std::ostringstream out;
    (out << ... << manipulatorsAndValue);
    return out.str();
  };
  EXPECT_EQ(written(Int(-5), ' ', Int(0)), "-5 0");
  EXPECT_EQ(written(std::hex, big16), "abcdef0123456789ab");
  // The sign comes before the prefix, and uppercase changes the prefix as well as the digits.
  EXPECT_EQ(written(std::hex, std::uppercase, std::showbase, -big16), "-0XABCDEF0123456789AB");
  EXPECT_EQ(written(std::oct, std::showbase, Int(8)), "010");
  EXPECT_EQ(written(std::showpos, Int(7)), "+7");
  EXPECT_EQ(written(std::setw(6), Int(-42)), "   -42");
  EXPECT_EQ(written(std::left, std::setfill('*'), std::setw(6), Int(42)), "42****");
  // Machine integers written the same way agree.
  EXPECT_EQ(written(std::hex, std::showbase, Int(255)), written(std::hex, std::showbase, 255));
  // Negative values are written as a sign and a magnitude. A built-in int would print its two's
  // complement bits here, which an integer without a fixed width does not have.
  EXPECT_EQ(written(std::oct, Int(-8)), "-10");
}

TEST(IntInterfaceTest, ToStringAndRadixText) {
  EXPECT_EQ(to_string(Int(-42)), "-42");
  using std::to_string;  // both overload sets at once, as generic code writes it
  // The using-declaration hides to_string of the enclosing namespace from ordinary lookup; the
  // overload for Int is still found through its argument, and the call with 7 takes the one from
  // std.
  EXPECT_EQ(to_string(big("0x10000000000000000")), "18446744073709551616");
  EXPECT_EQ(to_string(7), "7");
  EXPECT_EQ(Int(-255).toString(16), "-FF");
  EXPECT_EQ(Int(5).toString(2), "101");
  EXPECT_EQ(Int("FF", 16), 255);
  // The constructor is strict and takes only the upper-case digits that toString writes, while
  // parseLenient also takes lower case and a 0x prefix. Lenient has its limits: it still refuses
  // leading zeros such as "007".
  EXPECT_THROW(Int("ff", 16), IntException);
  EXPECT_EQ(Int::parseLenient("-ff", 16), -255);
  EXPECT_EQ(Int::parseLenient("0x1f"), 31);
  EXPECT_THROW(Int::parseLenient("007"), IntException);
  EXPECT_EQ(Int("-0777", 8), -511);
}

// Out-of-range radixes fail in every build: this file is also compiled against the library
// built without internal checks (int_interface_release_test).
TEST(IntInterfaceTest, RadixOutOfRange) {
  // Turns an action into the message of the IntException it throws, so that the exact text can be
  // compared. The action's result is discarded, and an exception of another type passes through
  // and fails the test.
  const auto failure = [](auto action) -> std::string {
    try {
      action();
    } catch (const IntException& e) {
      return e.message();
    }
    return "no failure";
  };
  for (const std::uint32_t radix : {0u, 1u, 17u, 36u, 0xFFFFFFFEu}) {
    const std::string expected = "Radix out of range (2 to 16): " + std::to_string(radix);
    EXPECT_EQ(failure([&] { return Int(35).format(radix, 0, 0, false, SignMode::none); }),
              expected);
    // Zero must not take a short cut past the radix check.
    EXPECT_EQ(failure([&] { return Int(0).toString(radix); }), expected);
    EXPECT_EQ(failure([&] { return Int("1", radix); }), expected);
    // The empty text is bad as well, but the radix is checked first, so its message is the one
    // that appears.
    EXPECT_EQ(failure([&] { return Int("", radix); }), expected);
  }
  // unspecifiedRadix is the one value outside 2 to 16 that the constructor accepts.
  EXPECT_EQ(failure([] { return Int("-7", Int::unspecifiedRadix); }), "no failure");
  EXPECT_EQ(failure([] { return pow(Int(2), -1); }), "Negative exponent");
  EXPECT_EQ(failure([] { return pow(Int(2), std::int64_t{1} << 40); }),
            "pow overflow: exponent too big");
  EXPECT_EQ(failure([] { return pow(Int(-2), std::int64_t{1} << 31); }),
            "pow overflow: exponent too big");
  EXPECT_EQ(failure([] { return pow(Int(3), std::int64_t{1} << 31); }),
            "pow overflow: exponent too big");
  EXPECT_EQ(failure([] { return isqrt(Int(-1)); }), "Square root of a negative number");
  EXPECT_EQ(failure([] { return powMod(2, 3, 0); }), "Divide by zero");
  EXPECT_EQ(failure([] { return powMod(2, -3, 5); }), "Negative exponent");
}

// Width counts the sign and the prefix, and a leading 0 in the width puts zeros after them: -42
// with "06" becomes -00042. An explicit alignment switches that off, as "<06" shows. A character
// directly before an alignment sign is the fill, so "0>4" pads with zeros by alignment. Centring
// 42 in 7 leaves five spaces, and the odd one goes to the right.
TEST(IntInterfaceTest, FormatSpecifications) {
  struct Case {
    const char* spec;
    long long value;
    const char* text;
  } cases[] = {
      {"", 42, "42"},        {"d", -42, "-42"},
      {"+", 42, "+42"},      {" ", 42, " 42"},
      {"-", 42, "42"},       {"x", 255, "ff"},
      {"X", -255, "-FF"},    {"#x", 255, "0xff"},
      {"#X", 255, "0XFF"},   {"#b", 5, "0b101"},
      {"B", 5, "101"},       {"#o", 8, "010"},
      {"#o", 0, "0"},        {"o", -8, "-10"},
      {"6", 42, "    42"},   {"<6", -42, "-42   "},
      {"^7", 42, "  42   "}, {"*>6", 42, "****42"},
      {"06", -42, "-00042"}, {"#010x", 255, "0x000000ff"},
      {"<06", 42, "42    "}, {"+#x", 0, "+0x0"},
      {"0>4", 7, "0007"},    {"2", 12345, "12345"},
  };
  for (const Case& c : cases) {
    detail::FormatSpec spec;
    const std::string_view text(c.spec);
    // The parser returns how many characters it used, so equality with the size proves that
    // nothing of the specification was left unread.
    EXPECT_EQ(detail::parseFormatSpec(text, spec), text.size()) << c.spec;
    EXPECT_EQ(detail::formatWithSpec(Int(c.value), spec), c.text) << c.spec;
  }
  // Long values take the same forms.
  detail::FormatSpec hex;
  detail::parseFormatSpec("#x", hex);
  EXPECT_EQ(detail::formatWithSpec(-big("0xABCDEF0123456789ABCDEF"), hex),
            "-0xabcdef0123456789abcdef");
  // Parsing stops at the closing brace, and refuses what integers do not have.
  detail::FormatSpec spec;
  // Only the x is consumed. The returned position is that of the brace, from which the caller goes
  // on.
  EXPECT_EQ(detail::parseFormatSpec("x}rest", spec), 1u);
  for (const char* bad : {"f", "c", ".3", "L", "xx", "{}", "+-", "99999999999"}) {
    // A new object for each text, so that nothing a refused specification may have stored carries
    // over to the next.
    detail::FormatSpec s;
    EXPECT_THROW(detail::parseFormatSpec(bad, s), IntException) << bad;
  }
#if defined(__cpp_lib_format)
  EXPECT_EQ(std::format("{:>+8x}|{}", Int(255), big("0x10000000000000000")),
            "    +ff|18446744073709551616");
#endif
}

// ---- number theory against GMP ------------------------------------------------------------------

TEST(IntInterfaceTest, PowAgainstGmp) {
  // A fixed seed makes a failure repeat on the next run.
  RandomInts random(1);
  for (int i = 0; i < 300; ++i) {
    const Int base = random.next(6);
    const auto exponent = static_cast<std::int64_t>(random.below(60));
    Mpz expected;
    mpz_pow_ui(expected.get(), toMpz(base).get(), static_cast<unsigned long>(exponent));
    ASSERT_TRUE(same(pow(base, exponent), expected)) << base << "^" << exponent;
  }
  EXPECT_EQ(pow(Int(0), 0), 1);
  // The exponent is far above the 2^31 that is refused for -2 and 3. For -1 the result stays one
  // digit long and depends only on whether the exponent is odd, which it is here.
  EXPECT_EQ(pow(Int(-1), (std::int64_t{1} << 62) + 1), -1);
  EXPECT_EQ(pow(Int(-2), 65), -(Int(1) << 65));
  EXPECT_EQ(pow(Int(10), 30), Int("1000000000000000000000000000000"));
}

TEST(IntInterfaceTest, PowModAgainstGmp) {
  RandomInts random(2);
  for (int i = 0; i < 300; ++i) {
    const Int base = random.next(12);
    // A negative exponent is an error for powMod, so only magnitudes are used.
    const Int exponent = abs(random.next(3));
    Int modulus = random.next(12);
    // A zero modulus is a division by zero for GMP too, so it is replaced before either library
    // sees it.
    if (modulus.isZero()) modulus = 7;
    Mpz expected;
    mpz_powm(expected.get(), toMpz(base).get(), toMpz(exponent).get(), toMpz(modulus).get());
    ASSERT_TRUE(same(powMod(base, exponent, modulus), expected))
        << base << "^" << exponent << " mod " << modulus;
  }
  // Everything is 0 modulo 1, even an empty product, so returning 1 early for exponent 0 would be
  // wrong.
  EXPECT_EQ(powMod(5, 0, 1), 0);
  // (-2)^3 = -8, and -8 = -2 * 5 + 2. The result is the non-negative residue and not the truncated
  // remainder -3.
  EXPECT_EQ(powMod(-2, 3, 5), 2);
}

TEST(IntInterfaceTest, GcdAndLcmAgainstGmp) {
  RandomInts random(3);
  for (int i = 0; i < 1500; ++i) {
    Int x = random.next(120);
    Int y = random.next(120);
    if (i % 3 == 0) {
      // A large common factor, so that the answer is long and Lehmer's steps do the work.
      const Int factor = random.next(60);
      x *= factor;
      y *= factor;
    }
    Mpz expectedGcd, expectedLcm;
    mpz_gcd(expectedGcd.get(), toMpz(x).get(), toMpz(y).get());
    mpz_lcm(expectedLcm.get(), toMpz(x).get(), toMpz(y).get());
    ASSERT_TRUE(same(gcd(x, y), expectedGcd)) << x << " " << y;
    ASSERT_TRUE(same(lcm(x, y), expectedLcm)) << x << " " << y;
  }
  // gcd ignores signs, treats 0 as a multiple of everything, and gives 0 when both are 0.
  EXPECT_EQ(gcd(Int(0), Int(0)), 0);
  EXPECT_EQ(gcd(Int(0), Int(-12)), 12);
  EXPECT_EQ(lcm(Int(-4), Int(6)), 12);
  EXPECT_EQ(lcm(Int(0), Int(6)), 0);
  // Long values with a long common factor: many of Lehmer's combinations in a row.
  for (int i = 0; i < 6; ++i) {
    const Int factor = abs(random.withDigits(200 + random.below(200)));
    const Int x = factor * abs(random.withDigits(300));
    const Int y = factor * abs(random.withDigits(250 + random.below(100)));
    Mpz expected;
    mpz_gcd(expected.get(), toMpz(x).get(), toMpz(y).get());
    ASSERT_TRUE(same(gcd(x, y), expected)) << i;
  }
  // Consecutive Fibonacci numbers: the longest Euclidean chains.
  Int a = 1, b = 1;
  // The pair on the right is built in full before tie assigns, so a + b still uses the old a.
  for (int i = 0; i < 3000; ++i) std::tie(a, b) = std::pair(b, a + b);
  EXPECT_EQ(gcd(a, b), 1);
  // a and b are coprime and this a is no multiple of 5, nor this b of 3, so only the 2 shared by 6
  // and 10 is left. Another number of rounds could change that.
  EXPECT_EQ(gcd(a * 6, b * 10), 2);
}

// gcd and lcm of long values in the shapes that break gcd reductions, at lengths in digits for
// Lehmer's method alone, just above the switch to the half-gcd (where its recursion meets its
// base at once), and deep enough for several levels of recursion.
constexpr std::uint32_t switchLength = thresholds::halfGcd;
constexpr std::uint32_t lengths[] = {switchLength * 3 / 4, switchLength + 20, switchLength * 2,
                                     switchLength * 6, switchLength * 25};

// A random magnitude with zero replaced by 1. The shapes below use it for factors, where a zero
// would wipe out the whole pair; zero operands occur only where a shape asks for them.
Int positive(RandomInts& random, std::uint32_t digits) {
  Int x = abs(random.withDigits(digits));
  return x.isZero() ? Int(1) : x;
}

// The Fibonacci number with about `digits` digits and the next one: every Euclidean quotient
// is 1, the longest chain for their length.
std::pair<Int, Int> fibonacciPair(std::uint32_t digits) {
  // a + b is less than twice b, so b grows by at most one digit a step and the loop stops when it
  // is one digit longer than asked.
  Int a = 1, b = 1;
  while (b.size() <= digits) std::tie(a, b) = std::pair(b, a + b);
  return {a, b};
}

// A named way to make a pair of operands of roughly the given length in digits. The name appears
// only in failure messages.
struct Shape {
  const char* name;
  std::function<std::pair<Int, Int>(RandomInts&, std::uint32_t)> make;
};

const Shape shapes[] = {
    {"random",
     [](RandomInts& r, std::uint32_t n) {
       return std::pair(positive(r, n), positive(r, n - r.below(3)));
     }},
    {"equal",
     [](RandomInts& r, std::uint32_t n) {
       const Int x = positive(r, n);
       return std::pair(x, x);
     }},
    {"one zero", [](RandomInts& r, std::uint32_t n) { return std::pair(positive(r, n), Int()); }},
    {"zero first", [](RandomInts& r, std::uint32_t n) { return std::pair(Int(), positive(r, n)); }},
    {"multiple",
     [](RandomInts& r, std::uint32_t n) {
       // The smaller operand is the gcd itself: one division with a quotient of about n / 2 digits
       // leaves remainder zero.
       const Int x = positive(r, n / 2);
       return std::pair(x * positive(r, n / 2), x);
     }},
    {"small multiple",
     [](RandomInts& r, std::uint32_t n) {
       const Int x = positive(r, n);
       return std::pair(x * 3, x);
     }},
    {"consecutive",
     [](RandomInts& r, std::uint32_t n) {
       // x + 1 = 1 * x + 1, so the remainder falls from full length to 1 in a single step, and the
       // gcd is 1.
       const Int x = positive(r, n);
       return std::pair(x + 1, x);
     }},
    {"fibonacci", [](RandomInts&, std::uint32_t n) { return fibonacciPair(n); }},
    {"fibonacci times factor",
     [](RandomInts& r, std::uint32_t n) {
       // Neighbouring Fibonacci numbers are coprime, so the gcd is exactly c: the longest chain of
       // steps that still ends in a long answer.
       const auto [a, b] = fibonacciPair(n / 2);
       const Int c = positive(r, n / 2);
       return std::pair(a * c, b * c);
     }},
    {"powers of two",
     [](RandomInts& r, std::uint32_t n) {
       // The first exponent is the larger one, so the gcd is the second operand, 2^(16n). All
       // digits but the top one are zero.
       return std::pair(Int(1) << Int(32 * n + r.below(32)), Int(1) << Int(16 * n));
     }},
    {"odd times powers of two",
     [](RandomInts& r, std::uint32_t n) {
       // The extra 7 bits keep the two operands from being shifted by the same amount; the answer
       // contains at least 2^(16n).
       return std::pair(positive(r, n / 2) << Int(16 * n + 7), positive(r, n / 2) << Int(16 * n));
     }},
    {"common factor",
     [](RandomInts& r, std::uint32_t n) {
       const Int c = positive(r, n / 3);
       return std::pair(positive(r, n - n / 3) * c, positive(r, n - n / 3) * c);
     }},
    {"negative",
     [](RandomInts& r, std::uint32_t n) {
       const Int c = positive(r, n / 2);
       return std::pair(-(positive(r, n / 2) * c), -(positive(r, n / 2) * c));
     }},
    {"mixed signs",
     [](RandomInts& r, std::uint32_t n) {
       const Int c = positive(r, n / 2);
       // Only one operand is negative, yet gcd and lcm must both come out non-negative, as GMP's
       // do.
       return std::pair(positive(r, n / 2) * c, -(positive(r, n / 2) * c));
     }},
    {"unbalanced",
     [](RandomInts& r, std::uint32_t n) {
       // The first quotient is about six sevenths of n long, so the operands reach similar length
       // only after a long division.
       return std::pair(positive(r, n), positive(r, n / 7 + 1));
     }},
    {"very unbalanced",
     [](RandomInts& r, std::uint32_t n) { return std::pair(positive(r, 3), positive(r, n)); }},
    {"leading digits equal",
     [](RandomInts& r, std::uint32_t n) {
       // The same top half: the first quotient is 1 and the pair falls to half length at once.
       const Int high = positive(r, n / 2) << Int(16 * n);
       return std::pair(high + positive(r, n / 2), high + positive(r, n / 3));
     }},
};

TEST(IntInterfaceTest, GcdAndLcmOfLongShapesAgainstGmp) {
  RandomInts random(16);
  for (const Shape& shape : shapes) {
    for (std::uint32_t n : lengths) {
      const auto [x, y] = shape.make(random, n);
      Mpz expectedGcd, expectedLcm;
      mpz_gcd(expectedGcd.get(), toMpz(x).get(), toMpz(y).get());
      ASSERT_TRUE(same(gcd(x, y), expectedGcd)) << shape.name << ", " << n << " digits";
      // Many shapes put the larger operand first. Swapping them tests the other order, and the
      // answer must not depend on it.
      ASSERT_TRUE(same(gcd(y, x), expectedGcd)) << shape.name << ", " << n << " digits, swapped";
      if (n <= switchLength * 6) {
        mpz_lcm(expectedLcm.get(), toMpz(x).get(), toMpz(y).get());
        ASSERT_TRUE(same(lcm(x, y), expectedLcm)) << shape.name << ", " << n << " digits";
      }
    }
  }
}

// Many random pairs with a long common factor around the switch, where every level of the
// half-gcd's recursion meets its base and its cofactors cross the leading bits' margin.
TEST(IntInterfaceTest, GcdAroundTheSwitchAgainstGmp) {
  RandomInts random(17);
  for (int i = 0; i < 60; ++i) {
    // The arithmetic is unsigned. The threshold must stay well above 20, or this subtraction, and
    // the one of up to 20 digits from n below, could wrap round to a length of billions of digits.
    const std::uint32_t n = switchLength - 20 + random.below(4 * switchLength);
    const Int c = positive(random, 1 + random.below(n / 2));
    const Int x = positive(random, n) * c;
    const Int y = positive(random, n - random.below(20)) * c;
    Mpz expected;
    mpz_gcd(expected.get(), toMpz(x).get(), toMpz(y).get());
    ASSERT_TRUE(same(gcd(x, y), expected)) << i << ", " << n << " digits";
  }
}

TEST(IntInterfaceTest, IsqrtAndBitLengthAgainstGmp) {
  RandomInts random(4);
  for (int i = 0; i < 1000; ++i) {
    const Int x = random.next(150);
    const Mpz mx = toMpz(x);
    // mpz_sizeinbase returns 1 for zero, where bitLength gives 0, so zero is handled apart. For
    // base 2 its result is exact, and it ignores the sign.
    const std::size_t bits = mpz_sgn(mx.get()) == 0 ? 0 : mpz_sizeinbase(mx.get(), 2);
    ASSERT_EQ(bitLength(x), bits) << x;
    // bitLength has been checked by now; only the root needs a value that is not negative.
    if (x.isNegative()) continue;
    Mpz root;
    mpz_sqrt(root.get(), mx.get());
    ASSERT_TRUE(same(isqrt(x), root)) << x;
  }
  // Perfect squares and their neighbours, where an off-by-one shows.
  for (const char* text : {"0x100000000", "0xFFFFFFFFFFFFFFFF", "0x123456789ABCDEF0123456789ABC"}) {
    const Int r = big(text);
    const Int square = r * r;
    // The root stays r from r^2 up to r^2 + 2r, the last value before (r + 1)^2. For r = 10 that
    // is 100 to 120, while 99 already gives 9.
    EXPECT_EQ(isqrt(square), r) << text;
    EXPECT_EQ(isqrt(square - 1), r - 1) << text;
    EXPECT_EQ(isqrt(square + r + r), r) << text;
  }
  // 0xFFFFFFFE00000001 is (2^32 - 1)^2, the largest square in 64 bits, and the value after it in
  // the list is one less, so the root drops by one between them.
  for (std::uint64_t n : {0ull, 1ull, 2ull, 3ull, 4ull, 15ull, 16ull, 0xFFFFFFFFFFFFFFFFull,
                          0xFFFFFFFE00000001ull, 0xFFFFFFFE00000000ull}) {
    Mpz root, m;
    mpz_set_ui(m.get(), static_cast<unsigned long>(n));
    mpz_sqrt(root.get(), m.get());
    EXPECT_TRUE(same(isqrt(Int(n)), root)) << n;
  }
  // Long values and their near-squares, where the recursion runs deep and the root's last
  // correction matters.
  for (int i = 0; i < 12; ++i) {
    const Int r = abs(random.withDigits(100 + random.below(400)));
    for (const Int& x : {r * r, r * r - 1, r * r + r + r, r * r + r, r}) {
      Mpz root;
      mpz_sqrt(root.get(), toMpz(x).get());
      ASSERT_TRUE(same(isqrt(x), root)) << i;
    }
  }
  // bitLength measures the magnitude: -1 has one bit, -3 has two like 3, and 2^64 needs 65 for
  // either sign.
  EXPECT_EQ(bitLength(Int(-1)), 1u);
  EXPECT_EQ(bitLength(-(Int(1) << 64)), 65u);
  EXPECT_EQ(bitLength(Int(-3)), 2u);
}

TEST(IntInterfaceTest, IsqrtOfLongValuesAgainstGmp) {
  RandomInts random(18);
  for (std::uint32_t n : {2u, 3u, 4u, 5u, 31u, 32u, 33u, 100u, 333u, 1000u, 3001u, 12000u}) {
    const Int r = positive(random, n);
    const Int square = r * r;
    // Squares and their neighbours, where an off-by-one of the root shows; 2^k and 2^k - 1.
    const Int power = Int(1) << Int(64 * n + random.below(64));
    // square + r + r + 1 is (r + 1)^2, so the root has to step up exactly there. power has about
    // as many digits as square, and it is a perfect square itself when its exponent is even.
    for (const Int& x :
         {square, square - 1, square + r + r, square + r + r + 1, r, power, power - 1}) {
      Mpz root;
      mpz_sqrt(root.get(), toMpz(x).get());
      ASSERT_TRUE(same(isqrt(x), root)) << n << " digits";
    }
  }
}

}  // namespace
}  // namespace tarn
