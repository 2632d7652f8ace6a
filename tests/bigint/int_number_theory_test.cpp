// gcd, lcm and isqrt of long values against GMP, in the shapes that break gcd reductions, at
// lengths on both sides of the switch from Lehmer's method to the half-gcd (the short cases are
// in int_interface_test.cpp).

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bigint/gcd_reduce.h"
#include "bigint/int.h"
#include "bigint/int_oracle.h"

namespace tarn {
namespace {

using testing::Mpz;
using testing::RandomInts;
using testing::same;
using testing::toMpz;

// Lengths in digits: Lehmer's method alone, just above the switch (where the half-gcd's
// recursion meets its base at once), and deep enough for several levels of recursion.
constexpr std::uint32_t switchLength = gcdreduce::halfGcdThreshold;
constexpr std::uint32_t lengths[] = {switchLength * 3 / 4, switchLength + 20, switchLength * 2,
                                     switchLength * 6, switchLength * 25};

Int positive(RandomInts& random, std::uint32_t digits) {
  Int x = abs(random.withDigits(digits));
  return x.isZero() ? Int(1) : x;
}

// The Fibonacci number with about `digits` digits and the next one: every Euclidean quotient
// is 1, the longest chain for their length.
std::pair<Int, Int> fibonacciPair(std::uint32_t digits) {
  Int a = 1, b = 1;
  while (b.size() <= digits) std::tie(a, b) = std::pair(b, a + b);
  return {a, b};
}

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
       const Int x = positive(r, n);
       return std::pair(x + 1, x);
     }},
    {"fibonacci", [](RandomInts&, std::uint32_t n) { return fibonacciPair(n); }},
    {"fibonacci times factor",
     [](RandomInts& r, std::uint32_t n) {
       const auto [a, b] = fibonacciPair(n / 2);
       const Int c = positive(r, n / 2);
       return std::pair(a * c, b * c);
     }},
    {"powers of two",
     [](RandomInts& r, std::uint32_t n) {
       return std::pair(Int(1) << Int(32 * n + r.below(32)), Int(1) << Int(16 * n));
     }},
    {"odd times powers of two",
     [](RandomInts& r, std::uint32_t n) {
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
       return std::pair(positive(r, n / 2) * c, -(positive(r, n / 2) * c));
     }},
    {"unbalanced",
     [](RandomInts& r, std::uint32_t n) {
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

TEST(IntNumberTheoryTest, GcdAndLcmOfLongShapesAgainstGmp) {
  RandomInts random(16);
  for (const Shape& shape : shapes) {
    for (std::uint32_t n : lengths) {
      const auto [x, y] = shape.make(random, n);
      Mpz expectedGcd, expectedLcm;
      mpz_gcd(expectedGcd.get(), toMpz(x).get(), toMpz(y).get());
      ASSERT_TRUE(same(gcd(x, y), expectedGcd)) << shape.name << ", " << n << " digits";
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
TEST(IntNumberTheoryTest, GcdAroundTheSwitchAgainstGmp) {
  RandomInts random(17);
  for (int i = 0; i < 60; ++i) {
    const std::uint32_t n = switchLength - 20 + random.below(4 * switchLength);
    const Int c = positive(random, 1 + random.below(n / 2));
    const Int x = positive(random, n) * c;
    const Int y = positive(random, n - random.below(20)) * c;
    Mpz expected;
    mpz_gcd(expected.get(), toMpz(x).get(), toMpz(y).get());
    ASSERT_TRUE(same(gcd(x, y), expected)) << i << ", " << n << " digits";
  }
}

TEST(IntNumberTheoryTest, IsqrtOfLongValuesAgainstGmp) {
  RandomInts random(18);
  for (std::uint32_t n : {2u, 3u, 4u, 5u, 31u, 32u, 33u, 100u, 333u, 1000u, 3001u, 12000u}) {
    const Int r = positive(random, n);
    const Int square = r * r;
    // Squares and their neighbours, where an off-by-one of the root shows; 2^k and 2^k - 1.
    const Int power = Int(1) << Int(64 * n + random.below(64));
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
