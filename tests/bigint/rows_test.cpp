// The multiply-add rows of products and squares and the multiply-subtract rows of long division,
// on each processor path the library has (the portable 64-bit loop, and mulx with adcx and
// adox), each forced in turn, against GMP: short shapes of every parity, the switch sizes and one
// digit either side, unbalanced shapes, and digits that make the carry chains run the whole row.

#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bigint/cpu_features.h"
#include "bigint/int.h"
#include "bigint/thresholds.h"
#include "int_oracle.h"

namespace tarn {
namespace {

using testing::Mpz;
using testing::same;
using testing::toMpz;

struct CpuPath {
  const char* name;
  CpuFeatureSet required;  // what the path needs; it is tested only where the processor has it
  CpuFeatureSet allowed;   // the features left enabled while it is tested
};

constexpr CpuFeatureSet wordFeatures =
    cpuFeatureBit(CpuFeature::bmi2) | cpuFeatureBit(CpuFeature::adx);
const CpuPath paths[] = {
    {"portable", 0, ~wordFeatures},
    {"mulx-adx", wordFeatures, ~CpuFeatureSet{0}},
};

// Operand digits: uniform, all ones (every carry runs to the top), long runs of zeros between
// ones, and a top digit of 1 above zeros.
std::vector<Digit> operandDigits(std::size_t n, int pattern, std::mt19937_64& rng) {
  std::vector<Digit> d(n);
  for (std::size_t i = 0; i < n; ++i) {
    switch (pattern) {
      case 0:
        d[i] = static_cast<Digit>(rng());
        break;
      case 1:
        d[i] = digitMax;
        break;
      case 2:
        d[i] = i % 7 == 0 ? digitMax : 0;
        break;
      default:
        d[i] = i + 1 == n ? 1 : 0;
        break;
    }
  }
  if (d[n - 1] == 0) d[n - 1] = 1;
  return d;
}

Int fromDigits(const std::vector<Digit>& d, bool negative) {
  const Int magnitude(d, false);
  return negative ? magnitude.negate() : magnitude;
}

Mpz product(const Mpz& a, const Mpz& b) {
  Mpz r;
  mpz_mul(r.get(), a.get(), b.get());
  return r;
}

void checkShapes(const std::vector<std::pair<std::size_t, std::size_t>>& shapes) {
  for (const CpuPath& path : paths) {
    if ((cpuDetected() & path.required) != path.required) {
      std::printf("%s rows not tested: not in this build, or the processor lacks them\n",
                  path.name);
      continue;
    }
    const CpuFeatureMask mask(path.allowed);
    std::mt19937_64 rng(7);
    for (const auto& [la, lb] : shapes) {
      for (int pattern = 0; pattern < 4; ++pattern) {
        const bool negative = pattern % 2 == 1;
        const Int x = fromDigits(operandDigits(la, pattern, rng), negative);
        const Int y = fromDigits(operandDigits(lb, (pattern + 1) % 4, rng), false);
        SCOPED_TRACE(std::string(path.name) + ": " + std::to_string(la) + " x " +
                     std::to_string(lb) + " digits, pattern " + std::to_string(pattern));
        EXPECT_TRUE(same(x.multiply(y), product(toMpz(x), toMpz(y))));
        if (la == lb) {
          EXPECT_TRUE(same(x.multiply(x), product(toMpz(x), toMpz(x))));
        }
      }
    }
  }
}

// Every pairing of one to nine digits: odd and even multiplicands and multipliers, rows shorter
// than one round of the unrolled loop.
TEST(Rows, ShortShapesOnEveryPath) {
  std::vector<std::pair<std::size_t, std::size_t>> shapes;
  for (std::size_t la = 1; la <= 9; ++la) {
    for (std::size_t lb = 1; lb <= 9; ++lb) shapes.emplace_back(la, lb);
  }
  checkShapes(shapes);
}

TEST(Rows, SwitchSizesOnEveryPath) {
  const std::size_t half = thresholds::karatsuba / 2;
  const std::size_t square = thresholds::karatsubaSquare;
  checkShapes({
      {half, half - 1},
      {half, half},
      {half + 1, half},
      {square - 1, square - 1},
      {square, square},
      {square + 1, square + 1},
      // Unbalanced: a long row under a short multiplier, around the same total length.
      {2 * half - 2, 1},
      {2 * half - 3, 2},
      {2 * half - 17, 17},
      {2 * half, 3},
  });
}

// Long division's multiply-subtract rows, on each path, through Int's division: short divisors
// of every parity, and quotients and divisors around the switch to recursive division.
TEST(Rows, DivisionOnEveryPath) {
  std::vector<std::pair<std::size_t, std::size_t>> shapes;  // dividend and divisor digits
  for (std::size_t lv = 2; lv <= 9; ++lv) {
    for (const std::size_t lq : {1u, 2u, 3u, 8u, 9u}) shapes.emplace_back(lv + lq, lv);
  }
  for (const std::size_t n : {thresholds::recursiveDivisor - 1, thresholds::recursiveDivisor,
                              thresholds::recursiveDivisor + 1}) {
    shapes.emplace_back(2 * n, n);
    shapes.emplace_back(n + 7, n);
  }
  for (const CpuPath& path : paths) {
    if ((cpuDetected() & path.required) != path.required) continue;
    const CpuFeatureMask mask(path.allowed);
    std::mt19937_64 rng(11);
    for (const auto& [lu, lv] : shapes) {
      for (int pattern = 0; pattern < 4; ++pattern) {
        const Int u = fromDigits(operandDigits(lu, pattern, rng), pattern == 1);
        const Int v = fromDigits(operandDigits(lv, (pattern + 2) % 4, rng), false);
        SCOPED_TRACE(std::string(path.name) + ": " + std::to_string(lu) + " / " +
                     std::to_string(lv) + " digits, pattern " + std::to_string(pattern));
        Int remainder;
        const Int quotient = Int::divMod(u, v, remainder, Rounding::truncate);
        Mpz q, r;
        mpz_tdiv_qr(q.get(), r.get(), toMpz(u).get(), toMpz(v).get());
        EXPECT_TRUE(same(quotient, q));
        EXPECT_TRUE(same(remainder, r));
      }
    }
  }
}

}  // namespace
}  // namespace tarn
