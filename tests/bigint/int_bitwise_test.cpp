// Int's bit operations and shifts on infinite two's-complement bit strings, against GMP (whose
// mpz_and, mpz_ior, mpz_xor and mpz_com use the same reading of negative values).

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "bigint/int.h"
#include "int_oracle.h"

namespace tarn {
namespace {

using testing::big;
using testing::boundaryValues;
using testing::Mpz;
using testing::mpzOf;
using testing::mpzOfUint;
using testing::RandomInts;
using testing::same;
using testing::toMpz;

constexpr std::int32_t intMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t intMax = std::numeric_limits<std::int32_t>::max();

// expectFailure compares these texts in full. The left-shift message also covers right shifts by
// very negative amounts, because a right shift by -n is a left shift by n.
const std::string leftOverflow = "(x << y) overflow: y too big";
const std::string unsignedNegative = "(x >>> y) not defined for x < 0";

// Takes the GMP function as a pointer, so and, or and xor share one wrapper; the operands stay
// untouched and the result is a fresh Mpz.
Mpz combined(void (*op)(mpz_ptr, mpz_srcptr, mpz_srcptr), const Mpz& a, const Mpz& b) {
  Mpz r;
  op(r.get(), a.get(), b.get());
  return r;
}

// a * 2^n for n >= 0, floor(a / 2^-n) for n < 0.
Mpz shifted(const Mpz& a, long n) {
  Mpz r;
  if (n >= 0) {
    mpz_mul_2exp(r.get(), a.get(), static_cast<mp_bitcnt_t>(n));
  } else {
    // Rounding toward minus infinity is what dropping low two's-complement bits does: -5 shifted
    // right by 1 is -3, where truncation would give -2.
    mpz_fdiv_q_2exp(r.get(), a.get(), static_cast<mp_bitcnt_t>(-n));
  }
  return r;
}

// The three operations are commutative, so the calls with x and y swapped reuse the same expected
// values.
void checkBitwise(const Int& x, const Int& y) {
  const Mpz a = toMpz(x);
  const Mpz b = toMpz(y);
  SCOPED_TRACE("x = 0x" + a.hex() + ", y = 0x" + b.hex());
  EXPECT_TRUE(same(x.and_(y), combined(mpz_and, a, b)));
  EXPECT_TRUE(same(x.or_(y), combined(mpz_ior, a, b)));
  EXPECT_TRUE(same(x.xor_(y), combined(mpz_xor, a, b)));
  EXPECT_TRUE(same(y.and_(x), combined(mpz_and, a, b)));
  EXPECT_TRUE(same(y.or_(x), combined(mpz_ior, a, b)));
  EXPECT_TRUE(same(y.xor_(x), combined(mpz_xor, a, b)));
}

// Reads the same 32 bits in two ways. As an int, -1 continues with ones above bit 31, so AND with
// it returns x; as a uint it is 0xFFFFFFFF with zeros above, so AND keeps just the low 32 bits.
void checkMachineBitwise(const Int& x, std::int32_t n) {
  const Mpz a = toMpz(x);
  const auto u = static_cast<std::uint32_t>(n);
  const Mpz ni = mpzOf(n);
  const Mpz nu = mpzOfUint(u);
  SCOPED_TRACE("x = 0x" + a.hex() + ", n = " + std::to_string(n));
  EXPECT_TRUE(same(x.andInt(n), combined(mpz_and, a, ni)));
  EXPECT_TRUE(same(x.orInt(n), combined(mpz_ior, a, ni)));
  EXPECT_TRUE(same(x.xorInt(n), combined(mpz_xor, a, ni)));
  EXPECT_TRUE(same(Int(x.andUint(u)), combined(mpz_and, a, nu)));
  EXPECT_TRUE(same(x.orUint(u), combined(mpz_ior, a, nu)));
  EXPECT_TRUE(same(x.xorUint(u), combined(mpz_xor, a, nu)));
}

// Every shift form of x by n that does not fail, against GMP.
void checkShifts(const Int& x, std::int32_t n) {
  const Mpz a = toMpz(x);
  SCOPED_TRACE("x = 0x" + a.hex() + ", n = " + std::to_string(n));
  EXPECT_TRUE(same(x.shiftLeftInt(n), shifted(a, n)));
  // shifted() counts leftward, so right shifts pass the negated amount, widened to long before the
  // negation.
  EXPECT_TRUE(same(x.shiftRightInt(n), shifted(a, -static_cast<long>(n))));
  EXPECT_TRUE(same(x.shiftLeft(Int(n)), shifted(a, n)));
  EXPECT_TRUE(same(x.shiftRight(Int(n)), shifted(a, -static_cast<long>(n))));
  // A negative n cast to uint would become a huge amount rather than a shift the other way: -1
  // would read as 4294967295.
  if (n >= 0) {
    const auto u = static_cast<std::uint32_t>(n);
    EXPECT_TRUE(same(x.shiftLeftUint(u), shifted(a, n)));
    EXPECT_TRUE(same(x.shiftRightUint(u), shifted(a, -static_cast<long>(n))));
  }
  // An unsigned right shift of a negative x by a positive amount throws, so
  // ShiftsFailWithTheirMessages covers that case. Zero and negative amounts are defined for either
  // sign: -5 by -2 is a left shift giving -20.
  if (!x.isNegative() || n <= 0) {
    EXPECT_TRUE(same(x.shiftRightUnsignedInt(n), shifted(a, -static_cast<long>(n))));
    EXPECT_TRUE(same(x.shiftRightUnsigned(Int(n)), shifted(a, -static_cast<long>(n))));
  }
}

template <typename Operation>
void expectFailure(Operation operation, const std::string& message) {
  // Exceptions of other types are not caught here and fail the test through the framework.
  try {
    operation();
    ADD_FAILURE() << "no exception, expected " << message;
  } catch (const IntException& e) {
    EXPECT_EQ(e.message(), message);
  }
}

TEST(IntBitwise, EdgeCases) {
  const Int twoTo32 = big("0x100000000");
  const Int x = big("0x100000005");
  struct Case {
    Int got;
    const char* want;
  };
  // In the Reversed forms the receiver is the shift amount and the argument is shifted:
  // Int(2).shiftLeftReversedInt(3) is 3 << 2 = 12, and a receiver of -2 turns the shift round, so
  // 48 >> 2 = 12. flipSignDigit inverts the sign extension above the stored digits: 1 becomes 1 -
  // 2^32 = -4294967295, and -1 becomes -1 + 2^32 = 0xFFFFFFFF. Right shifts past the top leave 0
  // for non-negative values and -1 for negative ones.
  const Case cases[] = {
      {Int::minusOne.and_(x), "0x100000005"},
      {Int(5).and_(Int(-2)), "4"},
      {x.and_(Int::minusOne), "0x100000005"},
      {x.and_(Int(3)), "1"},
      {big("-0x100000001").and_(twoTo32), "0"},
      {Int(5).or_(Int(-8)), "-3"},
      {twoTo32.or_(Int::one), "0x100000001"},
      {x.or_(Int::minusOne), "-1"},
      {twoTo32.xor_(Int::one), "0x100000001"},
      {Int::one.xor_(twoTo32), "0x100000001"},
      {Int(5).xor_(Int::minusOne), "-6"},
      {twoTo32.xor_(Int::minusOne), "-0x100000001"},
      {x.xor_(x), "0"},
      {Int::zero.complement(), "-1"},
      {Int::minusOne.complement(), "0"},
      {twoTo32.complement(), "-0x100000001"},
      {big("-0x100000000").complement(), "0xFFFFFFFF"},
      {Int(Int::minusOne.andUint(255)), "255"},
      {Int(7).andInt(-2), "6"},
      {Int(5).orInt(-8), "-3"},
      {twoTo32.xorInt(-1), "-0x100000001"},
      {big("-0x10000000000000000").orInt(-8), "-8"},
      {Int(1).flipSignDigit(), "-4294967295"},
      {Int(-1).flipSignDigit(), "0xFFFFFFFF"},
      {big("0xFFFFFFFF00000000").flipSignDigit(), "-0x100000000"},
      {Int::one.shiftLeftInt(32), "0x100000000"},
      {Int(-1).shiftLeftInt(4), "-16"},
      {big("0x123456789").shiftLeftInt(-3), "0x2468ACF1"},
      {Int::zero.shiftLeft(Int::one.shiftLeftUint(40)), "0"},
      {Int(5).shiftRightInt(1), "2"},
      {Int(-5).shiftRightInt(1), "-3"},
      {Int(5).shiftRightInt(32), "0"},
      {Int(-5).shiftRightInt(32), "-1"},
      {Int(-5).shiftRightInt(100), "-1"},
      {Int::one.shiftLeftUint(40).shiftRightInt(40), "1"},
      {Int(3).shiftRightInt(-2), "12"},
      {Int(5).shiftRight(Int::one.shiftLeftUint(40)), "0"},
      {Int(-5).shiftRight(Int::one.shiftLeftUint(40)), "-1"},
      {big("-0x123456789ABCDEF").shiftRight(Int::one.shiftLeftUint(31)), "-1"},
      {Int(5).shiftRightUnsignedInt(1), "2"},
      {Int(-5).shiftRightUnsignedInt(0), "-5"},
      {Int(-5).shiftRightUnsignedInt(-2), "-20"},
      {Int(5).shiftRightUnsigned(Int::one.shiftLeftUint(40)), "0"},
      {Int(2).shiftLeftReversedInt(3), "12"},
      {Int(-2).shiftLeftReversedUint(48), "12"},
      {Int(2).shiftRightReversedInt(-17), "-5"},
      {Int(2).shiftRightReversedUint(17), "4"},
      {Int(2).shiftRightUnsignedReversedUint(17), "4"},
      {Int(-2).shiftRightUnsignedReversedInt(-3), "-12"},
      // A left shift of the most negative inline value by 31 is exactly -2^63.
      {big("-0x100000000").shiftLeftUint(31), "-0x8000000000000000"},
      {Int(intMin).shiftLeftInt(intMin), "-1"},
      {Int(intMax).shiftRightUint(0x80000000u), "0"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_TRUE(same(cases[i].got, Mpz(cases[i].want))) << "case " << i;
  }
}

TEST(IntBitwise, ShiftsFailWithTheirMessages) {
  // Neither amount fits in an int32: huge is 2^40 and belowIntRange is -2^31 - 1.
  const Int huge = Int::one.shiftLeftUint(40);
  const Int belowIntRange = Int(intMin).subtractInt(1);
  expectFailure([&] { (void)Int::one.shiftLeft(huge); }, leftOverflow);
  // 2^31 is the first left-shift amount past the int range. A right shift accepts the same amount,
  // and EdgeCases expects it to turn a negative value into -1.
  expectFailure([&] { (void)Int(-3).shiftLeft(Int::one.shiftLeftUint(31)); }, leftOverflow);
  expectFailure([&] { (void)Int::one.shiftRight(belowIntRange); }, leftOverflow);
  expectFailure([&] { (void)Int::one.shiftRightUnsigned(belowIntRange); }, leftOverflow);
  // A negative amount means a left shift, so this negative receiver reports the overflow and not
  // the undefined unsigned shift.
  expectFailure([&] { (void)Int(-5).shiftRightUnsigned(belowIntRange); }, leftOverflow);
  expectFailure([&] { (void)huge.shiftLeftReversedInt(1); }, leftOverflow);
  expectFailure([&] { (void)Int(-5).shiftRightUnsignedInt(1); }, unsignedNegative);
  expectFailure([&] { (void)Int(-5).shiftRightUnsignedUint(1); }, unsignedNegative);
  expectFailure([&] { (void)huge.negate().shiftRightUnsignedUint(3); }, unsignedNegative);
  expectFailure([&] { (void)Int(-5).shiftRightUnsigned(Int(1)); }, unsignedNegative);
  // A positive amount too large for an int still gets the negative-receiver message, while a
  // receiver of 5 would simply shift to 0.
  expectFailure([&] { (void)Int(-5).shiftRightUnsigned(huge); }, unsignedNegative);
  expectFailure([&] { (void)Int(1).shiftRightUnsignedReversedInt(-5); }, unsignedNegative);
  // A zero receiver shifts by any amount.
  EXPECT_TRUE(same(Int::zero.shiftRight(belowIntRange), mpzOf(0)));
  EXPECT_TRUE(same(Int::zero.shiftRightUnsigned(belowIntRange), mpzOf(0)));
  // For a non-zero receiver this amount would need about 2^32 bits of digits, or 512 MiB; zero
  // stays zero without them.
  EXPECT_TRUE(same(Int::zero.shiftLeftUint(0xFFFFFFFFu), mpzOf(0)));
}

TEST(IntBitwise, UnchangedResultsShareTheReceiversDigits) {
  const Int x = big("-0x123456789ABCDEF0123456789");
  const auto shares = [&](const Int& result) { return result.digits() == x.digits(); };
  EXPECT_TRUE(shares(x.andInt(-1)));
  // The low digit of x is 0xDCBA9877. As an int this mask is negative, so its sign extension keeps
  // the higher digits, and its low bits keep the ones x has; nothing changes.
  EXPECT_TRUE(shares(x.andInt(static_cast<std::int32_t>(x.digits()[0] | 0x80000000u))));
  EXPECT_TRUE(shares(x.orUint(0)));
  // This mask, 0x0C0A0807, holds bits that are already set in x.
  EXPECT_TRUE(shares(x.orUint(x.digits()[0] & 0x0F0F0F0Fu)));
  EXPECT_TRUE(shares(x.xorUint(0)));
  EXPECT_TRUE(shares(x.shiftLeftUint(0)));
  EXPECT_TRUE(shares(x.shiftLeftInt(0)));
  EXPECT_TRUE(shares(x.shiftRightUint(0)));
  EXPECT_TRUE(shares(x.shiftRightInt(0)));
  EXPECT_TRUE(shares(x.shiftRightUnsignedUint(0)));
  EXPECT_TRUE(shares(x.shiftLeft(Int::zero)));
}

TEST(IntBitwise, BoundaryValuesAgreeWithGmp) {
  const std::vector<Int> values = boundaryValues();
  constexpr std::int32_t machine[] = {0,          1,      -1,          -2,   5,     -8,
                                      0x7FFFFFFF, intMin, -0x7FFFFFFF, 1000, -1000, 0x0F0F0F0F};
  for (const Int& x : values) {
    for (const Int& y : values) checkBitwise(x, y);
    for (std::int32_t n : machine) checkMachineBitwise(x, n);
    // Amounts on both sides of multiples of 32 separate moves by whole digits from moves that also
    // split bits across two digits.
    for (std::int32_t n :
         {0, 1, 2, 31, 32, 33, 63, 64, 65, 95, 96, 200, -1, -31, -32, -33, -64, -65, -200})
      checkShifts(x, n);
    const Mpz a = toMpz(x);
    EXPECT_TRUE(same(x.complement(), [&] {
      Mpz r;
      mpz_com(r.get(), a.get());
      return r;
    }()));
  }
}

TEST(IntBitwise, RandomOperandsAgreeWithGmp) {
  RandomInts random(31337);
  for (int i = 0; i < 1500; ++i) {
    const Int x = random.next();
    const Int y = random.next();
    checkBitwise(x, y);
    checkMachineBitwise(x, static_cast<std::int32_t>(random.digit()));
    checkMachineBitwise(x, -static_cast<std::int32_t>(random.below(100)));
    // Up to 9919 bits, or nearly 310 digits, so a right shift can drop a shorter x entirely.
    const auto bits = static_cast<std::int32_t>(random.below(32 * 310));
    checkShifts(x, bits);
    checkShifts(x, -bits);
    checkShifts(x, static_cast<std::int32_t>(random.below(70)));
    const Mpz a = toMpz(x);
    Mpz flipped;
    // flipped becomes 2^(32k) for k stored digits. Turning the zeros above a non-negative x into
    // ones subtracts that power, and turning the ones above a negative x into zeros adds it.
    mpz_setbit(flipped.get(), std::uint64_t{32} * x.digitCount());
    if (x.isNegative()) {
      mpz_add(flipped.get(), a.get(), flipped.get());
    } else {
      mpz_sub(flipped.get(), a.get(), flipped.get());
    }
    EXPECT_TRUE(same(x.flipSignDigit(), flipped)) << "x = 0x" << a.hex();
  }
}

TEST(IntBitwise, OperatorsSpellTheNamedOperations) {
  const Int x = big("-0x123456789ABCDEF01");
  const Int y = big("0x1000000007");
  EXPECT_TRUE((x & y).equals(x.and_(y)));
  EXPECT_TRUE((x | y).equals(x.or_(y)));
  EXPECT_TRUE((x ^ y).equals(x.xor_(y)));
  EXPECT_TRUE((~x).equals(x.complement()));
  EXPECT_TRUE((x << 40).equals(x.shiftLeftInt(40)));
  // An unsigned amount stays unsigned: 2^32 - 1 is a long right shift, not a left shift by 1.
  EXPECT_TRUE((x >> 0xFFFFFFFFu).equals(Int::minusOne));
  EXPECT_TRUE((y << 33u).equals(y.shiftLeftUint(33)));
  EXPECT_TRUE((x >> 7).equals(x.shiftRightInt(7)));
  EXPECT_TRUE((x >> Int(-7)).equals(x.shiftLeftInt(7)));
  EXPECT_TRUE((x << Int(3)).equals(x.shiftLeftInt(3)));
  Int z = x;
  // The left shift loses no bits, so shifting back restores x, and the expected value can leave
  // both shifts out.
  z <<= 5;
  z >>= 5u;
  z &= y;
  z |= y;
  z ^= y;
  EXPECT_TRUE(z.equals(x.and_(y).or_(y).xor_(y)));
}

}  // namespace
}  // namespace tarn
