/*
 * Checks the conversions between Int and the 128-bit Wide, and floor division at both machine
 * widths. The first test builds its values, and decides whether each should fit, in Int arithmetic
 * alone, then converts there and back. The second runs one table of quotients and remainders
 * through both widths, then tries the operands that have no answer.
 */
#include "bigint/machine_int.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tarn {
namespace {

Int power(std::uint32_t exponent) {
  Int result(1);
  for (std::uint32_t i = 0; i < exponent; ++i) result = result.multiply(Int(2));
  return result;
}

// Int and the 128-bit word agree on every value that fits, at each digit boundary, and a value
// one beyond either end does not fit.
TEST(MachineInt, WideAndIntRoundTripAtEveryDigitBoundary) {
  for (std::uint32_t bits : {0u, 31u, 32u, 63u, 64u, 95u, 96u, 100u, 126u, 127u}) {
    for (int offset : {-1, 0, 1}) {
      for (bool negative : {false, true}) {
        Int value = power(bits).add(Int(offset));
        if (negative) value = Int(0).subtract(value);
        // The range is lopsided: with bits 127 and offset 0, 2^127 does not fit but its negation
        // does, while offset 1 fits with neither sign.
        const bool fits =
            value.compare(power(127)) < 0 && value.compare(Int(0).subtract(power(127))) >= 0;
        const std::optional<Wide> wide = intToWide(value);
        ASSERT_EQ(wide.has_value(), fits) << value.toString();
        if (fits) {
          EXPECT_TRUE(wideToInt(*wide).equals(value)) << value.toString();
        }
      }
    }
  }
  EXPECT_TRUE(wideToInt(wideMax).equals(power(127).subtract(Int(1))));
  EXPECT_TRUE(wideToInt(wideMin).equals(Int(0).subtract(power(127))));
}

TEST(MachineInt, FloorDivisionRoundsTowardMinusInfinity) {
  struct Case {
    std::int64_t dividend, divisor, quotient, remainder;
  };
  // The remainder takes the divisor's sign: 7 by -2 gives -4 and -1, since -2 * -4 - 1 is 7.
  for (const Case& c : {Case{7, 2, 3, 1}, Case{-7, 2, -4, 1}, Case{7, -2, -4, -1},
                        Case{-7, -2, 3, -1}, Case{6, -3, -2, 0}, Case{0, -5, 0, 0},
                        Case{INT64_MIN, 1, INT64_MIN, 0}, Case{INT64_MIN, 2, INT64_MIN / 2, 0}}) {
    std::int64_t q = 0, r = 0;
    ASSERT_TRUE(floorDivide(c.dividend, c.divisor, q, r)) << c.dividend << " " << c.divisor;
    EXPECT_EQ(q, c.quotient);
    EXPECT_EQ(r, c.remainder);
    Wide wq = 0, wr = 0;
    ASSERT_TRUE(floorDivide<Wide>(c.dividend, c.divisor, wq, wr));
    EXPECT_TRUE(wq == c.quotient && wr == c.remainder) << c.dividend << " " << c.divisor;
  }
  // No answer for a zero divisor, nor for the quotient that overflows.
  std::int64_t q = 5, r = 5;
  EXPECT_FALSE(floorDivide<std::int64_t>(1, 0, q, r));
  EXPECT_FALSE(floorDivide<std::int64_t>(INT64_MIN, -1, q, r));
  // Starting q at 5 shows that neither refused call wrote a quotient.
  EXPECT_EQ(q, 5);
  Wide wq = 0, wr = 0;
  EXPECT_FALSE(floorDivide<Wide>(wideMin, -1, wq, wr));
  EXPECT_TRUE(floorDivide<Wide>(wideMin, 1, wq, wr) && wq == wideMin);
}

}  // namespace
}  // namespace tarn
