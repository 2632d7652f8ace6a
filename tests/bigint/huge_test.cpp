// The methods for long operands against GMP: the Toom-Cook and transform products and squares
// at their switch sizes and across them in unbalanced shapes, the reciprocal division at its
// switch sizes, and decimal text both ways where the conversion changes method; a few cases
// reach millions of digits. The operands are the ones where carries, wrap-arounds and estimates go
// wrong: all ones, powers of two, long runs of zero digits, divisors just above a power of two.

#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bigint/cpu_features.h"
#include "bigint/divide.h"
#include "bigint/int.h"
#include "bigint/lowlevel.h"
#include "bigint/multiply.h"
#include "bigint/thresholds.h"
#include "int_oracle.h"

namespace tarn {
namespace {

using Digits = std::vector<Digit>;
using testing::Mpz;

Mpz mpzOfDigits(const Digits& d) {
  Mpz m;
  mpz_import(m.get(), d.size(), -1, sizeof(Digit), 0, 0, d.data());
  return m;
}

Digits digitsOfMpz(const Mpz& m, std::size_t n) {
  Digits out(n + 2, 0);
  std::size_t count = 0;
  if (mpz_sgn(m.get()) != 0) mpz_export(out.data(), &count, -1, sizeof(Digit), 0, 0, m.get());
  EXPECT_LE(count, n);
  out.resize(n);
  return out;
}

// Operands of exactly n digits (top digit not zero) in the shapes that break long arithmetic.
enum class Shape { random, allOnes, powerOfTwo, zeroRuns, justAbovePower };

Digits operand(std::size_t n, Shape shape, std::mt19937& gen) {
  Digits d(n, 0);
  switch (shape) {
    case Shape::random:
      for (Digit& x : d) x = static_cast<Digit>(gen());
      break;
    case Shape::allOnes:
      for (Digit& x : d) x = digitMax;
      break;
    case Shape::powerOfTwo:
      d[n - 1] = Digit{1} << (gen() % 32);
      break;
    case Shape::zeroRuns:
      // Runs of a few hundred zero digits between random ones.
      for (std::size_t i = 0; i < n; ++i) d[i] = (i / 300) % 2 == 0 ? 0 : static_cast<Digit>(gen());
      break;
    case Shape::justAbovePower:
      d[n - 1] = 1;
      d[0] = static_cast<Digit>(gen()) | 1;
      break;
  }
  if (d[n - 1] == 0) d[n - 1] = 1;
  return d;
}

constexpr Shape allShapes[] = {Shape::random, Shape::allOnes, Shape::powerOfTwo, Shape::zeroRuns,
                               Shape::justAbovePower};

void expectProduct(const Digits& a, const Digits& b) {
  const std::size_t n = a.size() + b.size();
  Digits r(n + 1, 0xA5A5A5A5u);
  multiply::multiplyDigits(r.data(), n, a.data(), a.size(), b.data(), b.size());
  EXPECT_EQ(r[n], 0xA5A5A5A5u) << "wrote past the product";
  r.resize(n);
  Mpz want;
  mpz_mul(want.get(), mpzOfDigits(a).get(), mpzOfDigits(b).get());
  EXPECT_EQ(r, digitsOfMpz(want, n)) << a.size() << " x " << b.size();
}

void expectDivision(const Digits& u, const Digits& v) {
  const std::size_t qLength = u.size() - v.size() + 1;
  Digits q(qLength), rem(v.size());
  divide::divideDigits(q.data(), qLength, rem.data(), rem.size(), u.data(), u.size(), v.data(),
                       v.size());
  Mpz wantQ, wantR;
  mpz_tdiv_qr(wantQ.get(), wantR.get(), mpzOfDigits(u).get(), mpzOfDigits(v).get());
  EXPECT_EQ(q, digitsOfMpz(wantQ, qLength)) << u.size() << " / " << v.size();
  EXPECT_EQ(rem, digitsOfMpz(wantR, v.size())) << u.size() << " / " << v.size();
}

// The integer transform's switch sizes with the vector units masked off, the vector transform's
// with them on (where the processor has them).
TEST(HugeProducts, AtTheTransformThresholdsInEveryShape) {
  struct Switches {
    CpuFeatureSet features;
    std::size_t balanced, unbalanced, shorter, square;
  };
  const Switches switches[] = {
      {0, thresholds::transform, thresholds::transformUnbalanced, thresholds::transformShorter,
       thresholds::transformSquare},
      {~CpuFeatureSet{0}, thresholds::vectorTransform, thresholds::vectorTransformUnbalanced,
       thresholds::vectorTransformShorter, thresholds::vectorTransformSquare}};
  std::mt19937 gen(1);
  for (const Switches& at : switches) {
    CpuFeatureMask mask(at.features);
    const std::size_t t = at.balanced;
    for (std::size_t sum : {t - 1, t, t + 1}) {
      for (Shape shape : allShapes) {
        expectProduct(operand(sum / 2, shape, gen), operand(sum - sum / 2, Shape::random, gen));
      }
    }
    for (std::size_t sum : {at.unbalanced - 1, at.unbalanced, at.unbalanced + 1}) {
      for (std::size_t shorter : {at.shorter - 1, at.shorter}) {
        expectProduct(operand(sum - shorter, Shape::random, gen),
                      operand(shorter, Shape::allOnes, gen));
      }
    }
    const std::size_t s = at.square;
    for (std::size_t n : {s - 1, s, s + 1}) {
      for (Shape shape : allShapes) {
        const Digits a = operand(n, shape, gen);
        expectProduct(a, a);
      }
    }
  }
}

// An operand of n digits whose evaluations at -1 and -2 are negative in the four-way split:
// its odd parts (digits [k, 2k) and [3k, n)) are all ones and its even parts zero, or the other
// way round.
Digits alternatingParts(std::size_t n, bool oddHeavy) {
  const std::size_t k = (n + 3) / 4;
  Digits d(n, 0);
  for (std::size_t i = 0; i < n; ++i) d[i] = ((i / k) % 2 == 1) == oddHeavy ? digitMax : 0;
  if (d[n - 1] == 0) d[n - 1] = 1;
  return d;
}

TEST(HugeProducts, AtTheToomThresholdsInEveryShape) {
  // The three- and four-way splits: product sums and square lengths on either side of their
  // switch sizes, and the shorter operand on either side of the share of the longer one (two
  // thirds, three quarters) below which the split stops taking the shape.
  struct Split {
    std::size_t product, square, parts;
  };
  std::mt19937 gen(11);
  for (const Split& split : {Split{thresholds::toom3, thresholds::toom3Square, 3},
                             Split{thresholds::toom4, thresholds::toom4Square, 4}}) {
    const std::size_t t = split.product;
    for (std::size_t sum : {t - 1, t, t + 1}) {
      for (Shape shape : allShapes) {
        expectProduct(operand(sum - sum / 2, shape, gen), operand(sum / 2, Shape::random, gen));
      }
    }
    const std::size_t la = t;
    const std::size_t k = (la + split.parts - 1) / split.parts;
    const std::size_t share = (split.parts - 1) * k;
    for (std::size_t lb : {share, share + 1, share + 2}) {
      expectProduct(operand(la, Shape::allOnes, gen), operand(lb, Shape::zeroRuns, gen));
    }
    const std::size_t s = split.square;
    for (std::size_t n : {s - 1, s, s + 1}) {
      for (Shape shape : allShapes) {
        const Digits a = operand(n, shape, gen);
        expectProduct(a, a);
      }
      expectProduct(alternatingParts(n, true), alternatingParts(n, true));
    }
  }
}

TEST(HugeProducts, FourWaySplitWithNegativeEvaluations) {
  // The split itself at every length modulo four (a short top part and a full one), operands
  // whose values at -1 and -2 have either sign, the squares among them; then signed operands
  // through the interface, whose signs the digit routines never see.
  std::mt19937 gen(13);
  for (std::size_t la : {std::size_t{2000}, std::size_t{2001}, std::size_t{2002}, std::size_t{2003},
                         std::size_t{4097}}) {
    const std::size_t k = (la + 3) / 4;
    for (std::size_t lb : {3 * k + 1, la}) {
      for (const auto& [x, y] :
           {std::pair{alternatingParts(la, true), alternatingParts(lb, false)},
            std::pair{alternatingParts(la, true), alternatingParts(lb, true)},
            std::pair{operand(la, Shape::allOnes, gen), operand(lb, Shape::random, gen)}}) {
        Digits r(la + lb, 0);
        multiply::toom4Multiply(r.data(), x.data(), la, y.data(), lb);
        Mpz want;
        mpz_mul(want.get(), mpzOfDigits(x).get(), mpzOfDigits(y).get());
        EXPECT_EQ(r, digitsOfMpz(want, la + lb)) << la << " x " << lb;
      }
    }
    const Digits x = alternatingParts(la, true);
    Digits r(2 * la, 0);
    multiply::toom4Multiply(r.data(), x.data(), la, x.data(), la);
    Mpz want;
    mpz_mul(want.get(), mpzOfDigits(x).get(), mpzOfDigits(x).get());
    EXPECT_EQ(r, digitsOfMpz(want, 2 * la)) << la << " squared";
  }
  const std::size_t n = thresholds::toom4;
  const Int u = Int(std::span<const Digit>(alternatingParts(n, true)), true);
  const Int v = Int(std::span<const Digit>(operand(n, Shape::zeroRuns, gen)), false);
  for (const Int& x : {u, u.negate()}) {
    for (const Int& y : {v, v.negate(), x}) {
      Mpz want;
      mpz_mul(want.get(), testing::toMpz(x).get(), testing::toMpz(y).get());
      EXPECT_TRUE(testing::same(x.multiply(y), want));
    }
  }
}

TEST(HugeProducts, UnbalancedAcrossTheThresholds) {
  std::mt19937 gen(2);
  const std::size_t u = thresholds::transformUnbalanced;
  const std::size_t s = thresholds::transformShorter;
  // The shorter operand on either side of the length below which blocks of it are used, and
  // sums on either side of the transform's threshold for shapes Toom-Cook does not take.
  for (std::size_t lb : {s - 1, s, s + 1, 2 * s, std::size_t{40}, std::size_t{300}}) {
    for (std::size_t la : {u - lb - 1, u - lb, 3 * u + 17, 9 * u + 5}) {
      if (la < lb || 3 * lb > 2 * la) continue;
      expectProduct(operand(la, Shape::random, gen), operand(lb, Shape::allOnes, gen));
    }
  }
  // Two thirds of the longer operand, where the transform's threshold changes.
  for (std::size_t lb : {std::size_t{4000}, std::size_t{4001}}) {
    expectProduct(operand(6000, Shape::zeroRuns, gen), operand(lb, Shape::random, gen));
  }
  // Shapes across the four-way split's sum threshold, with the shorter operand from just
  // under three quarters of the longer to level with it.
  const std::size_t t4 = thresholds::toom4;
  for (std::size_t la : {t4 / 2 + 1, t4 / 2 + 100, t4}) {
    const std::size_t k = (la + 3) / 4;
    for (std::size_t lb : {3 * k - 1, 3 * k + 1, (3 * k + la) / 2, la}) {
      expectProduct(operand(la, Shape::zeroRuns, gen), operand(lb, Shape::random, gen));
    }
  }
}

TEST(HugeProducts, TransformLengthsJustOverAPowerOfTwo) {
  // Word counts that just fill, or just overflow, a transform of 2^k words.
  std::mt19937 gen(3);
  for (std::size_t words : {std::size_t{4096}, std::size_t{4097}, std::size_t{16384}}) {
    const std::size_t digits = 2 * words;
    expectProduct(operand(digits / 2, Shape::allOnes, gen),
                  operand(digits - digits / 2, Shape::allOnes, gen));
    expectProduct(operand(digits / 2 - 1, Shape::random, gen),
                  operand(digits - digits / 2, Shape::zeroRuns, gen));
  }
}

TEST(HugeDivision, AtTheRecursiveThresholdsInEveryShape) {
  std::mt19937 gen(4);
  const std::size_t dv = thresholds::recursiveDivisor;
  const std::size_t dq = thresholds::recursiveQuotient;
  const std::size_t base = thresholds::recursiveBase;
  for (std::size_t n : {dv - 1, dv, dv + 1, 3 * dv + 7}) {
    for (std::size_t m : {dq - 1, dq, dq + 1, 2 * base - 1, 2 * base, 2 * n + 3}) {
      for (Shape shape : allShapes) {
        expectDivision(operand(n + m - 1, Shape::random, gen), operand(n, shape, gen));
        expectDivision(operand(n + m - 1, Shape::allOnes, gen), operand(n, shape, gen));
      }
    }
  }
}

TEST(HugeDivision, AtTheReciprocalThresholds) {
  std::mt19937 gen(10);
  const std::size_t dv = thresholds::newtonDivisor;
  const std::size_t dq = thresholds::newtonQuotient;
  for (std::size_t n : {dv - 1, dv}) {
    for (std::size_t m : {dq, dq + 1}) {
      expectDivision(operand(n + m - 1, Shape::random, gen), operand(n, Shape::random, gen));
      expectDivision(operand(n + m - 1, Shape::allOnes, gen),
                     operand(n, Shape::justAbovePower, gen));
    }
  }
}

TEST(HugeDivision, WhereTheRemainderComesFromAWrappedProduct) {
  // Divisor and quotient chunk lengths whose sum crosses the transform threshold, where the
  // remainder and the reciprocal's error term are taken modulo B^k - 1.
  std::mt19937 gen(9);
  const std::size_t t = thresholds::transformWrapped;
  for (std::size_t n : {t / 2 - 1, t / 2, t / 2 + 1, t + 3}) {
    for (Shape shape : allShapes) {
      expectDivision(operand(2 * n, Shape::random, gen), operand(n, shape, gen));
      expectDivision(operand(2 * n + 1, Shape::allOnes, gen), operand(n, shape, gen));
      expectDivision(operand(3 * n / 2, Shape::zeroRuns, gen), operand(n, shape, gen));
    }
  }
}

TEST(HugeDivision, ReciprocalAgainstGmpAtItsBaseAndAbove) {
  std::mt19937 gen(5);
  const std::size_t base = thresholds::reciprocalBase;
  const std::size_t wrapped = thresholds::transformWrapped;  // from here on with wrapped products
  for (std::size_t n : {base, base + 1, 2 * base + 3, 10 * base + 1, wrapped - 1, wrapped + 1}) {
    for (Shape shape : allShapes) {
      Digits v = operand(n, shape, gen);
      v[n - 1] |= 0x80000000u;
      Digits x(n + 2);
      divide::approximateReciprocal(x.data(), v.data(), n);
      Mpz power, want;
      mpz_setbit(power.get(), std::uint64_t{64} * n);
      mpz_tdiv_q(want.get(), power.get(), mpzOfDigits(v).get());
      Mpz error;
      mpz_sub(error.get(), mpzOfDigits(x).get(), want.get());
      EXPECT_LE(mpz_cmpabs_ui(error.get(), 8), 0) << "n = " << n;
    }
  }
}

TEST(HugeDivision, SignedRoundingsThroughTheInterface) {
  // Every rounding of divMod on long operands of both signs against GMP's.
  std::mt19937 gen(6);
  const std::size_t n = 3 * thresholds::recursiveDivisor;
  const Int u = Int(std::span<const Digit>(operand(2 * n, Shape::random, gen)), false);
  const Int v = Int(std::span<const Digit>(operand(n, Shape::justAbovePower, gen)), false);
  for (const Int& x : {u, u.negate()}) {
    for (const Int& y : {v, v.negate()}) {
      const Mpz mx = testing::toMpz(x), my = testing::toMpz(y);
      Mpz q, r;
      Int rest;
      mpz_fdiv_qr(q.get(), r.get(), mx.get(), my.get());
      EXPECT_TRUE(testing::same(Int::divMod(x, y, rest, Rounding::floor), q));
      EXPECT_TRUE(testing::same(rest, r));
      mpz_cdiv_qr(q.get(), r.get(), mx.get(), my.get());
      EXPECT_TRUE(testing::same(Int::divMod(x, y, rest, Rounding::ceiling), q));
      EXPECT_TRUE(testing::same(rest, r));
      mpz_tdiv_qr(q.get(), r.get(), mx.get(), my.get());
      EXPECT_TRUE(testing::same(x.divide(y), q));
      EXPECT_TRUE(testing::same(x.remainder(y), r));
    }
  }
}

TEST(HugeText, DecimalRoundTripsWhereTheMethodChanges) {
  std::mt19937 gen(7);
  // Digit counts at the base cases of both directions and where the divisions by powers of ten
  // start to go through the reciprocal.
  for (std::size_t digits :
       {std::size_t{48}, std::size_t{49}, std::size_t{1500}, std::size_t{1501}, std::size_t{2400},
        2 * thresholds::newtonRepeated * 10, std::size_t{40000}}) {
    std::string text(digits, '0');
    for (char& c : text) c = static_cast<char>('0' + gen() % 10);
    text[0] = '9';
    if (digits % 2 == 0) std::fill(text.begin() + 1, text.begin() + digits / 2, '0');
    const Int x{std::string_view(text)};
    const Mpz want(text.c_str());
    EXPECT_TRUE(testing::same(x, want)) << digits << " digits";
    EXPECT_EQ(x.toString(), text) << digits << " digits";
  }
}

TEST(HugeOperands, MillionsOfDigits) {
  // One product, one square, one division and one round trip at a few million decimal digits.
  std::mt19937 gen(8);
  const Digits a = operand(330000, Shape::random, gen);
  const Digits b = operand(320000, Shape::zeroRuns, gen);
  expectProduct(a, b);
  expectProduct(a, a);
  expectDivision(operand(420000, Shape::random, gen), operand(210000, Shape::random, gen));
  std::string text(1000000, '0');
  for (char& c : text) c = static_cast<char>('0' + gen() % 10);
  text[0] = '1';
  const Int x{std::string_view(text)};
  EXPECT_TRUE(testing::same(x, Mpz(text.c_str())));
  EXPECT_EQ(x.toString(), text);
}

}  // namespace
}  // namespace tarn
