// Int's addition, subtraction, multiplication and division, against GMP.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bigint/int.h"
#include "bigint/machine_int.h"
#include "int_oracle.h"

namespace tarn {
namespace {

using testing::big;
using testing::boundaryValues;
using testing::fromMpz;
using testing::Mpz;
using testing::mpzOf;
using testing::mpzOfUint;
using testing::RandomInts;
using testing::same;
using testing::toMpz;

constexpr std::int32_t intMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t intMax = std::numeric_limits<std::int32_t>::max();
constexpr std::uint32_t uintMax = std::numeric_limits<std::uint32_t>::max();

Mpz sum(const Mpz& a, const Mpz& b) {
  Mpz r;
  mpz_add(r.get(), a.get(), b.get());
  return r;
}
Mpz difference(const Mpz& a, const Mpz& b) {
  Mpz r;
  mpz_sub(r.get(), a.get(), b.get());
  return r;
}
Mpz product(const Mpz& a, const Mpz& b) {
  Mpz r;
  mpz_mul(r.get(), a.get(), b.get());
  return r;
}

// GMP's quotient and remainder under each rounding (b != 0).
void gmpDivMod(const Mpz& a, const Mpz& b, Rounding rounding, Mpz& q, Mpz& r) {
  switch (rounding) {
    case Rounding::truncate:
      mpz_tdiv_qr(q.get(), r.get(), a.get(), b.get());
      break;
    case Rounding::ceiling:
      mpz_cdiv_qr(q.get(), r.get(), a.get(), b.get());
      break;
    case Rounding::floor:
      mpz_fdiv_qr(q.get(), r.get(), a.get(), b.get());
      break;
  }
}

constexpr Rounding roundings[] = {Rounding::truncate, Rounding::ceiling, Rounding::floor};

// Every binary operation of this file on x and y, against GMP.
void checkPair(const Int& x, const Int& y) {
  const Mpz a = toMpz(x);
  const Mpz b = toMpz(y);
  SCOPED_TRACE("x = 0x" + a.hex() + ", y = 0x" + b.hex());
  EXPECT_TRUE(same(x.add(y), sum(a, b)));
  EXPECT_TRUE(same(x.subtract(y), difference(a, b)));
  EXPECT_TRUE(same(y.subtract(x), difference(b, a)));
  EXPECT_TRUE(same(x.multiply(y), product(a, b)));
  if (y.isZero()) return;
  for (Rounding rounding : roundings) {
    Mpz q, r;
    gmpDivMod(a, b, rounding, q, r);
    Int remainder;
    const Int quotient = Int::divMod(x, y, remainder, rounding);
    EXPECT_TRUE(same(quotient, q)) << "rounding " << static_cast<int>(rounding);
    EXPECT_TRUE(same(remainder, r)) << "rounding " << static_cast<int>(rounding);
  }
  EXPECT_TRUE(same(x.divide(y), [&] {
    Mpz q;
    mpz_tdiv_q(q.get(), a.get(), b.get());
    return q;
  }()));
  EXPECT_TRUE(same(x.remainder(y), [&] {
    Mpz r;
    mpz_tdiv_r(r.get(), a.get(), b.get());
    return r;
  }()));
}

// Every operation with a machine-integer operand, on x and n (and n read as a uint).
void checkMachine(const Int& x, std::int32_t n) {
  const Mpz a = toMpz(x);
  const auto u = static_cast<std::uint32_t>(n);
  const Mpz ni = mpzOf(n);
  const Mpz nu = mpzOfUint(u);
  SCOPED_TRACE("x = 0x" + a.hex() + ", n = " + std::to_string(n));
  EXPECT_TRUE(same(x.addInt(n), sum(a, ni)));
  EXPECT_TRUE(same(x.addUint(u), sum(a, nu)));
  EXPECT_TRUE(same(x.subtractInt(n), difference(a, ni)));
  EXPECT_TRUE(same(x.subtractUint(u), difference(a, nu)));
  EXPECT_TRUE(same(x.subtractReversedInt(n), difference(ni, a)));
  EXPECT_TRUE(same(x.subtractReversedUint(u), difference(nu, a)));
  EXPECT_TRUE(same(x.multiplyInt(n), product(a, ni)));
  EXPECT_TRUE(same(x.multiplyUint(u), product(a, nu)));
  const auto truncated = [](const Mpz& p, const Mpz& d, bool wantQuotient) {
    Mpz q, r;
    mpz_tdiv_qr(q.get(), r.get(), p.get(), d.get());
    return wantQuotient ? q : r;
  };
  if (n != 0) {
    EXPECT_TRUE(same(x.divideInt(n), truncated(a, ni, true)));
    EXPECT_TRUE(same(x.divideUint(u), truncated(a, nu, true)));
    EXPECT_TRUE(same(x.remainderInt(n), truncated(a, ni, false)));
    EXPECT_TRUE(same(x.remainderUint(u), truncated(a, nu, false)));
  }
  if (!x.isZero()) {
    EXPECT_TRUE(same(x.divideReversedInt(n), truncated(ni, a, true)));
    EXPECT_TRUE(same(x.divideReversedUint(u), truncated(nu, a, true)));
    EXPECT_TRUE(same(x.remainderReversedInt(n), truncated(ni, a, false)));
    EXPECT_TRUE(same(x.remainderReversedUint(u), truncated(nu, a, false)));
  }
}

// Machine integers at the edges of their ranges and the small-factor recipes.
constexpr std::int32_t machineValues[] = {
    0,       1,     2,      3,      4,          5,      6,          7,          8,   9,
    10,      11,    12,     -1,     -2,         -3,     -4,         -7,         -10, -11,
    1 << 16, 65537, intMax, intMin, intMin + 1, -65536, 0x7FFFFFFE, -0x7FFFFFFE};

TEST(IntArithmetic, BoundaryValuesInEveryPairing) {
  const std::vector<Int> values = boundaryValues();
  for (const Int& x : values) {
    for (const Int& y : values) checkPair(x, y);
    for (std::int32_t n : machineValues) checkMachine(x, n);
  }
}

// Products of operands below 2^128 in magnitude take a path of their own; around its edges
// (values of two words, four words, and -2^128, whose magnitude is one bit too long for it) and
// across it to the digit path, they must agree with GMP digit for digit.
TEST(IntArithmetic, ProductsAroundOneTwoAndFourWords) {
  std::vector<Int> values;
  for (std::uint32_t bits : {32u, 63u, 64u, 65u, 95u, 96u, 127u, 128u, 129u}) {
    for (std::int32_t offset : {-1, 0, 1}) {
      const Int v = Int::one.shiftLeftUint(bits).addInt(offset);
      values.push_back(v);
      values.push_back(v.negate());
    }
  }
  RandomInts random(47);
  for (int i = 0; i < 6; ++i) {
    const Int v = random.withDigits(1 + random.below(4));
    values.push_back(v);
    values.push_back(v.negate());
  }
  values.push_back(Int::one);
  values.push_back(Int::minusOne);
  for (const Int& x : values) {
    for (const Int& y : values) {
      SCOPED_TRACE("x = " + x.toString() + ", y = " + y.toString());
      EXPECT_TRUE(same(x.multiply(y), product(toMpz(x), toMpz(y))));
    }
  }
}

// The product of two 128-bit machine integers, for callers that hold them as such: the same
// value as the product of the Ints, at the ends of the 128-bit range and across its words.
TEST(IntArithmetic, ProductsOfWideMachineIntegers) {
  std::vector<Wide> values = {0, 1, -1, 2, -2, wideMax, wideMin, wideMin + 1};
  for (std::uint32_t bits : {31u, 32u, 63u, 64u, 65u, 96u, 126u}) {
    const Wide power = static_cast<Wide>(UnsignedWide{1} << bits);
    for (const Wide v : {power - 1, power, power + 1}) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  for (const Wide a : values) {
    for (const Wide b : values) {
      const Int x = wideToInt(a);
      const Int y = wideToInt(b);
      SCOPED_TRACE("a = " + x.toString() + ", b = " + y.toString());
      EXPECT_TRUE(same(wideProduct(a, b), product(toMpz(x), toMpz(y))));
    }
  }
}

TEST(IntArithmetic, CarriesReachTheNextDigitExactly) {
  // Results whose digits the normal form fixes: one digit more, or collapsed back to two.
  struct Case {
    Int result;
    std::vector<Digit> digits;
  };
  const Int twoTo32 = big("0x100000000");
  const Int twoTo64 = big("0x10000000000000000");
  const Case cases[] = {
      {Int(uintMax).add(Int::one), {0, 1, 0}},
      {Int::minusOne.add(Int::one), {0, 0}},
      {twoTo32.negate().add(Int::minusOne), {0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFF}},
      {twoTo64.subtract(twoTo64), {0, 0}},
      {twoTo64.negate().subtractInt(1), {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFF}},
      {big("0xFFFFFFFFFFFFFFFF").addUint(1), {0, 0, 1, 0}},
      {twoTo64.subtractUint(1), {0xFFFFFFFF, 0xFFFFFFFF, 0}},
      // Operands of three digits at most are summed in 128 bits: every length of result.
      {big("0xFFFFFFFFFFFFFFFF").add(big("0xFFFFFFFFFFFFFFFF")), {0xFFFFFFFE, 0xFFFFFFFF, 1, 0}},
      {twoTo64.negate().add(twoTo64.negate().addUint(1)), {1, 0, 0xFFFFFFFE, 0xFFFFFFFF}},
      {big("0x8000000000000000").add(big("0x8000000000000000")), {0, 0, 1, 0}},
      {big("0x8000000000000000").negate().subtract(big("0x8000000000000000")), {0, 0, 0xFFFFFFFF}},
      {big("0x8000000000000000").subtract(big("0x7FFFFFFFFFFFFFFF")), {1, 0}},
      {twoTo32.negate().subtract(big("0xFFFFFFFFFFFFFFFF")),
       {1, 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFF}},
      {big("0x100000001").subtract(twoTo32), {1, 0}},
      {twoTo32.addUint(1).negate().add(twoTo32), {0xFFFFFFFF, 0xFFFFFFFF}},
      {twoTo32.multiply(twoTo32), {0, 0, 1, 0}},
      {twoTo32.negate().multiply(twoTo32.negate()), {0, 0, 1, 0}},
      {Int(intMin).multiplyInt(intMin), {0, 0x40000000, 0}},
      {twoTo32.negate().divideInt(-1), {0, 1, 0}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.result.size(), c.digits.size()) << testing::digitsOf(c.result);
    for (std::size_t i = 0; i < c.digits.size(); ++i) {
      EXPECT_EQ(c.result.digits()[i], c.digits[i]) << testing::digitsOf(c.result);
    }
  }
}

TEST(IntArithmetic, DivModRoundsAsAsked) {
  struct Case {
    std::int32_t x, y;
    Rounding rounding;
    std::int32_t quotient, remainder;
  };
  constexpr Rounding t = Rounding::truncate, c = Rounding::ceiling, f = Rounding::floor;
  const Case cases[] = {
      {7, 2, f, 3, 1},    {-7, 2, f, -4, 1}, {7, -2, f, -4, -1}, {-7, -2, f, 3, -1},
      {3, 5, f, 0, 3},    {-3, 5, f, -1, 2}, {0, -3, f, 0, 0},   {3, -5, f, -1, -2},
      {-7, 2, t, -3, -1}, {7, -2, t, -3, 1}, {7, 2, t, 3, 1},    {-7, -2, t, 3, -1},
      {7, 2, c, 4, -1},   {-7, -2, c, 4, 1}, {-7, 2, c, -3, -1}, {7, -2, c, -3, 1},
      {6, 3, c, 2, 0},    {-6, 3, f, -2, 0}, {3, 5, c, 1, -2},   {-3, -5, c, 1, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.x) + " by " + std::to_string(k.y) + " rounding " +
                 std::to_string(static_cast<int>(k.rounding)));
    Int remainder;
    const Int quotient = Int::divMod(Int(k.x), Int(k.y), remainder, k.rounding);
    EXPECT_TRUE(same(quotient, mpzOf(k.quotient)));
    EXPECT_TRUE(same(remainder, mpzOf(k.remainder)));
    // The same signs and rounding on long operands: scale both by 2^200.
    const Int scale = Int::one.shiftLeftUint(200);
    const Int bigRemainder = Int(k.remainder).multiply(scale);
    Int gotRemainder;
    const Int gotQuotient =
        Int::divMod(Int(k.x).multiply(scale), Int(k.y).multiply(scale), gotRemainder, k.rounding);
    EXPECT_TRUE(same(gotQuotient, mpzOf(k.quotient)));
    EXPECT_TRUE(same(gotRemainder, toMpz(bigRemainder)));
  }
}

TEST(IntArithmetic, DivisionByZeroFailsInEveryForm) {
  const Int heap = big("0x123456789ABCDEF0123");
  const std::function<void()> attempts[] = {
      [] { (void)Int(7).divide(Int::zero); },
      [] { (void)Int::zero.divide(Int::zero); },
      [&] { (void)heap.divide(Int::zero); },
      [&] { (void)heap.negate().remainder(Int::zero); },
      [] { (void)Int(7).divideInt(0); },
      [] { (void)Int(7).divideUint(0); },
      [] { (void)Int(7).remainderInt(0); },
      [] { (void)Int(-7).remainderUint(0); },
      [] { (void)Int::zero.divideReversedInt(7); },
      [] { (void)Int::zero.divideReversedUint(7); },
      [] { (void)Int::zero.remainderReversedInt(0); },
      [] { (void)Int::zero.remainderReversedUint(7); },
      [&] {
        Int remainder;
        (void)Int::divMod(heap, Int::zero, remainder, Rounding::floor);
      },
  };
  for (const auto& attempt : attempts) {
    try {
      attempt();
      ADD_FAILURE() << "no exception";
    } catch (const IntException& e) {
      EXPECT_EQ(e.message(), "Divide by zero");
    }
  }
}

TEST(IntArithmetic, ResultsEqualToAnOperandShareItsDigits) {
  const Int x = big("-0x123456789ABCDEF0123456789");
  const auto shares = [&](const Int& result) { return result.digits() == x.digits(); };
  EXPECT_TRUE(shares(x.add(Int::zero)));
  EXPECT_TRUE(shares(x.addInt(0)));
  EXPECT_TRUE(shares(x.addUint(0)));
  EXPECT_TRUE(shares(x.subtract(Int::zero)));
  EXPECT_TRUE(shares(x.subtractInt(0)));
  EXPECT_TRUE(shares(x.subtractUint(0)));
  EXPECT_TRUE(shares(x.multiplyUint(1)));
  EXPECT_TRUE(shares(x.multiplyInt(1)));
  EXPECT_TRUE(same(x.multiplyUint(0), mpzOf(0)));
  // A zero receiver with a non-zero argument gives a new value.
  EXPECT_TRUE(same(Int::zero.add(x), toMpz(x)));
  EXPECT_TRUE(same(Int::zero.subtract(x), toMpz(x.negate())));
}

TEST(IntArithmetic, ProductOfOneIsTheLongerOperandItself) {
  const Int x = big("0x123456789ABCDEF0123456789");
  EXPECT_EQ(x.multiply(Int::one).digits(), x.digits());
  EXPECT_EQ(Int::one.multiply(x).digits(), x.digits());
  // With a negative operand the product is a new value of the right sign.
  EXPECT_TRUE(same(x.multiply(Int::minusOne), toMpz(x.negate())));
  EXPECT_TRUE(same(x.negate().multiply(Int::one), toMpz(x.negate())));
  EXPECT_TRUE(same(x.negate().multiply(Int::minusOne), toMpz(x)));
}

TEST(IntArithmetic, NegativeOperandsOfEveryMagnitudeLength) {
  // Negative operands are divided and multiplied as magnitudes: short ones in a buffer of the
  // operation's own, long ones on the heap, and -2^(32k), whose magnitude needs one digit more
  // than the digits below its sign digit.
  RandomInts random(31);
  for (std::uint32_t k : {1u, 2u, 3u, 4u, 5u, 62u, 63u, 64u, 65u, 66u, 130u}) {
    const Int power = Int::one.shiftLeftUint(32 * k).negate();
    const Int almost = power.addInt(1);
    const Int other = random.withDigits(1 + random.below(2 * k + 2)).negate();
    for (const Int& x : {power, almost, other}) {
      checkPair(x, other);
      checkPair(other, x);
      checkPair(x, power);
      checkPair(x, Int(-3));
      checkPair(x, big("-0x100000000"));
      checkPair(x.multiply(other).addInt(-5), x);
    }
  }
}

TEST(IntArithmetic, SmallFactorsGiveExactProductsForEitherSign) {
  EXPECT_TRUE(same(Int(-3).multiplyUint(7), mpzOf(-21)));
  EXPECT_TRUE(same(Int(-5).multiplyUint(11), mpzOf(-55)));
  EXPECT_TRUE(same(Int(3).multiplyInt(intMin), mpzOf(-3L * 2147483648L)));
  EXPECT_TRUE(same(Int(5).multiplyInt(-1), mpzOf(-5)));
  EXPECT_TRUE(same(Int(-3).multiply(Int(-5)), mpzOf(15)));
  EXPECT_TRUE(same(Int::zero.multiply(Int(7)), mpzOf(0)));
  RandomInts random(7);
  std::vector<Int> receivers = boundaryValues();
  for (int i = 0; i < 40; ++i) receivers.push_back(random.next(60));
  for (const Int& x : receivers) {
    const Mpz a = toMpz(x);
    for (std::uint32_t n = 0; n <= 12; ++n) {
      EXPECT_TRUE(same(x.multiplyUint(n), product(a, mpzOfUint(n)))) << "n = " << n;
      EXPECT_TRUE(same(x.multiplyInt(-static_cast<std::int32_t>(n)),
                       product(a, mpzOf(-static_cast<long>(n)))))
          << "n = -" << n;
    }
    for (std::uint32_t n : {0x80000000u, uintMax, 0x10001u}) {
      EXPECT_TRUE(same(x.multiplyUint(n), product(a, mpzOfUint(n)))) << "n = " << n;
    }
    EXPECT_TRUE(same(x.multiplyInt(intMin), product(a, mpzOf(intMin))));
  }
}

TEST(IntArithmetic, PowerOfTwoFactorsShiftEverySignAndLength) {
  // One-digit powers of two are a shift: the bits out of the top digit must land in the new
  // digit, and a negative factor or receiver must still come out exact. The one-digit divisor
  // is checked on the same values: its quotient array is not zeroed first.
  RandomInts random(256);
  std::vector<Int> receivers = boundaryValues();
  for (int i = 0; i < 60; ++i) receivers.push_back(random.next(120));
  for (const Int& x : receivers) {
    const Mpz a = toMpz(x);
    for (unsigned k = 0; k < 32; ++k) {
      const std::uint32_t w = std::uint32_t{1} << k;
      EXPECT_TRUE(same(x.multiply(Int(w)), product(a, mpzOfUint(w)))) << "k = " << k;
      EXPECT_TRUE(same(Int(w).multiply(x), product(a, mpzOfUint(w)))) << "k = " << k;
      const Int negative = Int(w).negate();
      EXPECT_TRUE(same(x.multiply(negative), product(a, toMpz(negative)))) << "k = " << k;
      checkPair(x, Int(w + 3));
    }
  }
}

TEST(IntArithmetic, RandomOperandsOfManySizesAgreeWithGmp) {
  RandomInts random(20240601);
  for (int i = 0; i < 1500; ++i) {
    const Int x = random.next();
    const Int y = random.next();
    checkPair(x, y);
    checkMachine(x, static_cast<std::int32_t>(random.digit()));
    checkMachine(x, static_cast<std::int32_t>(random.below(24)) - 12);
  }
}

TEST(IntArithmetic, OneDigitQuotientsWhereTheTopDigitsEstimateHigh) {
  // x = q y + r with q below 2^32: divisors whose digits below the top three are all ones (or
  // zeros) and remainders next to 0 and to |y| are where an estimate from the top digits alone is
  // one or two too high, or exact; dividends as long as the divisor or one digit longer.
  RandomInts random(4242);
  for (int i = 0; i < 400; ++i) {
    const std::uint32_t length = 4 + random.below(40);
    std::vector<Digit> digits(length);
    for (Digit& d : digits) d = random.below(3) == 0 ? random.digit() : (i % 2 == 0 ? digitMax : 0);
    digits[length - 1] = random.below(2) == 0 ? 1 + random.below(3) : random.digit() | 1;
    const Int y(digits, false);
    const Int q(random.below(2) == 0 ? digitMax - random.below(3) : random.digit());
    for (const Int& r : {Int::zero, Int::one, y.subtractInt(1), y.subtractInt(2)}) {
      const Int x = y.multiply(q).add(r);
      checkPair(x, y);
      checkPair(x.negate(), y);
    }
  }
}

// The consuming sums and differences give x + y and x - y whether x's storage is held once
// (exactly as long as its digits, or with room to spare, so both the in-place top digit and the
// move to a larger array run) or shared, and a shared original never changes.
void checkConsuming(const Int& x, const Int& y) {
  const Mpz a = toMpz(x);
  const Mpz b = toMpz(y);
  const Mpz wantSum = sum(a, b);
  const Mpz wantDifference = difference(a, b);
  for (int form = 0; form < 3; ++form) {
    const auto owned = [&] {
      if (form == 0) return fromMpz(a);     // a fresh array of its own length
      return fromMpz(a).negate().negate();  // an array one digit longer
    };
    if (form < 2) {
      EXPECT_TRUE(same(detail::addConsuming(owned(), y), wantSum)) << x << " + " << y;
      EXPECT_TRUE(same(detail::subtractConsuming(owned(), y), wantDifference)) << x << " - " << y;
    } else {
      const Int held = fromMpz(a);
      Int copy = held;
      EXPECT_TRUE(same(detail::addConsuming(std::move(copy), y), wantSum)) << x << " + " << y;
      copy = held;
      EXPECT_TRUE(same(detail::subtractConsuming(std::move(copy), y), wantDifference));
      EXPECT_TRUE(same(held, a)) << "shared " << x << " changed";
    }
  }
  // The operand may be the consumed value itself.
  Int self = fromMpz(a);
  EXPECT_TRUE(same(detail::addConsuming(std::move(self), self), sum(a, a))) << x << " + itself";
  self = fromMpz(a);
  EXPECT_TRUE(same(detail::subtractConsuming(std::move(self), self), Mpz(0L)));
}

TEST(IntArithmetic, ConsumingFormsAgreeWithGmp) {
  const std::vector<Int> values = boundaryValues();
  for (const Int& x : values) {
    for (const Int& y : values) checkConsuming(x, y);
  }
  // Carries and borrows that run to the top, change the sign or collapse the value inline.
  for (const auto& [x, y] :
       {std::pair{"0xFFFFFFFFFFFFFFFFFFFFFFFF", "1"}, std::pair{"0x7FFFFFFFFFFFFFFFFFFFFFFF", "1"},
        std::pair{"-0x800000000000000000000000", "-1"},
        std::pair{"-0x1000000000000000000000000", "1"},
        std::pair{"0x1000000000000000000000000", "-1"},
        std::pair{"0x100000000000000000000", "-0x100000000000000000000"},
        std::pair{"0x100000000000000000005", "-0x100000000000000000000"},
        std::pair{"-0x100000000000000000005", "0x100000000000000000000"},
        std::pair{"0x10000000000000000FFFFFFFF", "0x1"},
        std::pair{"0x1000000000000000000000000", "-0x1000000000000000000000001"}}) {
    checkConsuming(big(x), big(y));
    checkConsuming(big(y), big(x));
  }
  RandomInts random(20240907);
  for (int i = 0; i < 1500; ++i) {
    const Int x = random.next();
    checkConsuming(x, random.next());
    checkConsuming(x, Int(static_cast<std::int32_t>(random.digit())));
  }
}

TEST(IntArithmetic, DivisionOfLongByShortAndNearlyEqualOperands) {
  // Quotients of one digit, divisors of one and two digits, and divisors with top digit
  // 0xFFFFFFFF (no normalising shift) are the corners of long division.
  RandomInts random(99);
  for (int i = 0; i < 200; ++i) {
    const Int y = random.next(300);
    const Int q = random.withDigits(random.below(3));
    const Int x = y.multiply(q).add(random.withDigits(random.below(2) + y.digitCount()));
    checkPair(x, y);
    checkPair(x, random.withDigits(1 + random.below(2)));
    const Int topOnes =
        big("0xFFFFFFFF00000000000000000000000000000001").shiftLeftUint(32 * random.below(5));
    checkPair(x, topOnes);
  }
}

TEST(IntArithmetic, OperandsOfThousandsOfDigits) {
  // Fewer operations than checkPair: each product this long costs the checked build a
  // schoolbook verification per Karatsuba level.
  RandomInts random(5);
  const Int x = random.withDigits(3000);
  const Int y = random.withDigits(1800);
  const Mpz a = toMpz(x);
  const Mpz b = toMpz(y);
  EXPECT_TRUE(same(x.add(y), sum(a, b)));
  EXPECT_TRUE(same(y.subtract(x), difference(b, a)));
  const Int p = x.multiply(y);
  EXPECT_TRUE(same(p, product(a, b)));
  Mpz q, r;
  gmpDivMod(toMpz(p.addInt(-17)), b, Rounding::floor, q, r);
  Int remainder;
  EXPECT_TRUE(same(Int::divMod(p.addInt(-17), y, remainder, Rounding::floor), q));
  EXPECT_TRUE(same(remainder, r));
}

TEST(IntArithmetic, RemainderMayBeAnOperand) {
  const Int x = big("-0x1234567890ABCDEF1234567890");
  const Int y = big("0x98765432123");
  Mpz q, r;
  gmpDivMod(toMpz(x), toMpz(y), Rounding::floor, q, r);
  Int dividend = x;
  EXPECT_TRUE(same(Int::divMod(dividend, y, dividend, Rounding::floor), q));
  EXPECT_TRUE(same(dividend, r));
  Int divisor = y;
  EXPECT_TRUE(same(Int::divMod(x, divisor, divisor, Rounding::floor), q));
  EXPECT_TRUE(same(divisor, r));
  Int small = Int(-7);
  EXPECT_TRUE(same(Int::divMod(small, Int(2), small, Rounding::floor), mpzOf(-4)));
  EXPECT_TRUE(same(small, mpzOf(1)));
}

TEST(IntArithmetic, OperatorsSpellTheNamedOperations) {
  const Int x = big("-0x123456789ABCDEF01");
  const Int y = big("0x1000000007");
  EXPECT_TRUE((x + y).equals(x.add(y)));
  EXPECT_TRUE((x - y).equals(x.subtract(y)));
  EXPECT_TRUE((x * y).equals(x.multiply(y)));
  EXPECT_TRUE((x / y).equals(x.divide(y)));
  EXPECT_TRUE((x % y).equals(x.remainder(y)));
  EXPECT_TRUE((-x).equals(x.negate()));
  // / and % truncate as in C++; floor division is divMod's business.
  EXPECT_TRUE(same(Int(-7) / Int(2), mpzOf(-3)));
  EXPECT_TRUE(same(Int(-7) % Int(2), mpzOf(-1)));
  EXPECT_TRUE(same(Int(7) + 5u, mpzOf(12)));
  EXPECT_TRUE(same(3 - Int(10), mpzOf(-7)));
  Int z = x;
  z += y;
  z -= y;
  z *= y;
  z /= y;
  EXPECT_TRUE(z == x);
  z %= y;
  EXPECT_TRUE(z == x.remainder(y));
  EXPECT_TRUE(x < y);
  EXPECT_TRUE(Int(-1) < Int(0));
  EXPECT_TRUE(big("0x100000000") > Int(uintMax));
  EXPECT_TRUE(big("-0x100000001") < big("-0x100000000"));
  EXPECT_TRUE((Int(5) <=> Int(5)) == 0);
  EXPECT_FALSE(x == y);
  std::ostringstream out;
  out << Int(-42) << ' ' << big("0x10000000000000000");
  EXPECT_EQ(out.str(), "-42 18446744073709551616");
}

}  // namespace
}  // namespace tarn
