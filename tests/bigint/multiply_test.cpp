// Unit tests of the multiplication algorithms: the split shapes around the thresholds and
// edge cases, every routine called directly, and randomized comparisons against GMP at sizes that
// cross the Karatsuba threshold several times.

#include "bigint/multiply.h"

#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bigint/lowlevel.h"
#include "bigint/thresholds.h"

namespace tarn::multiply {
namespace {

using Digits = std::vector<Digit>;

constexpr Digit ones = 0xFFFFFFFFu;
constexpr Digit poison = 0xA5A5A5A5u;

// ---- GMP reference ------------------------------------------------------------------------------

// The product of two digit arrays as exactly n digits (n at least the product's length).
Digits gmpProduct(const Digits& a, const Digits& b, std::size_t n) {
  mpz_t x, y, z;
  mpz_inits(x, y, z, nullptr);
  mpz_import(x, a.size(), -1, sizeof(Digit), 0, 0, a.data());
  mpz_import(y, b.size(), -1, sizeof(Digit), 0, 0, b.data());
  mpz_mul(z, x, y);
  Digits out(n + 2, 0);
  std::size_t count = 0;
  if (mpz_sgn(z) != 0) {
    EXPECT_LE((mpz_sizeinbase(z, 2) + 31) / 32, n);
  }
  if (mpz_sgn(z) != 0) mpz_export(out.data(), &count, -1, sizeof(Digit), 0, 0, z);
  out.resize(n);
  mpz_clears(x, y, z, nullptr);
  return out;
}

class RandomDigits {
 public:
  explicit RandomDigits(std::uint32_t seed) : gen_(seed) {}
  Digits digits(std::size_t n) {
    Digits d(n);
    const unsigned style = gen_() % 6;
    for (auto& x : d) {
      if (style == 0) {
        x = ones;
      } else if (style == 1) {  // sparse: many zero digits
        x = gen_() % 3 == 0 ? static_cast<Digit>(gen_()) : 0;
      } else if (style == 2) {  // near the extremes
        const unsigned k = gen_() % 4;
        x = k == 0 ? 0 : k == 1 ? ones : k == 2 ? ones - gen_() % 3 : gen_() % 3;
      } else {
        x = static_cast<Digit>(gen_());
      }
    }
    return d;
  }
  std::size_t below(std::size_t n) { return gen_() % n; }

 private:
  std::mt19937 gen_;
};

Digits allOnes(std::size_t n) {
  return Digits(n, ones);
}

// Digits 1, 2, 3, ... offset by a seed, all non-zero.
Digits counting(std::size_t n, Digit seed = 1) {
  Digits d(n);
  for (std::size_t i = 0; i < n; ++i) d[i] = seed + static_cast<Digit>(i) * 0x9E3779B9u;
  for (auto& x : d)
    if (x == 0) x = 1;
  return d;
}

// ---- The entry point
// ------------------------------------------------------------------------------

// multiplyDigits into an area `extra` digits longer than needed that starts out full of poison;
// the product must be exact and every digit above it zero.
void checkMultiplyDigits(const Digits& a, const Digits& b, std::size_t extra = 0) {
  const std::size_t n = a.size() + b.size() + extra;
  Digits r(n, poison);
  multiplyDigits(r.data(), n, a.data(), a.size(), b.data(), b.size());
  EXPECT_EQ(r, gmpProduct(a, b, n)) << "aLength=" << a.size() << " bLength=" << b.size();
}

// multiplyDispatch into a zero area, with a guard digit above it that must stay untouched.
void checkDispatch(const Digits& a, const Digits& b) {
  const std::size_t n = a.size() + b.size();
  Digits r(n + 1, 0);
  r[n] = poison;
  multiplyDispatch(r.data(), a.data(), a.size(), b.data(), b.size());
  EXPECT_EQ(r[n], poison);
  r.resize(n);
  EXPECT_EQ(r, gmpProduct(a, b, n)) << "aLength=" << a.size() << " bLength=" << b.size();
}

// The split threshold is a tuned constant; the shapes below are placed relative to it.
constexpr std::size_t split = thresholds::karatsuba;
constexpr std::size_t squareSplit = thresholds::karatsubaSquare;

TEST(MultiplyEdgeCases, ThresholdShapes) {
  // Combined length one below the threshold: schoolbook; at the threshold with equal lengths and
  // different digits: split; (threshold - 1) x 1: the split with m = 1 (or a single row).
  checkMultiplyDigits(counting(split / 2, 3), counting(split / 2 - 1, 7));
  checkMultiplyDigits(counting(split / 2, 3), counting(split / 2, 7));
  checkMultiplyDigits(counting(split - 1, 3), counting(1, 7));
  checkMultiplyDigits(counting(1, 3), counting(split - 1, 7));
  checkMultiplyDigits(allOnes(split - 1), allOnes(1));
  checkMultiplyDigits(allOnes(split / 2), allOnes(split / 2 - 1));
  checkMultiplyDigits(allOnes(split / 2), allOnes(split / 2));
  // 5 and 4, 5 and 5, 9 and 1: the small shapes stay exact whatever the threshold.
  checkMultiplyDigits(counting(5, 3), counting(4, 7));
  checkMultiplyDigits(counting(5, 3), counting(5, 7));
  checkMultiplyDigits(counting(9, 3), counting(1, 7));
}

TEST(MultiplyEdgeCases, Squares) {
  for (std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4},
                        std::size_t{5}, std::size_t{9}, std::size_t{41}, squareSplit - 1,
                        squareSplit, squareSplit + 1, 2 * squareSplit + 1}) {
    const Digits a = counting(n, 11);
    checkMultiplyDigits(a, a);
    checkMultiplyDigits(allOnes(n), allOnes(n));
    // The same number with different array lengths (high zero digits) is a square too.
    Digits padded = a;
    padded.resize(n + 3, 0);
    checkMultiplyDigits(a, padded);
  }
}

TEST(MultiplyEdgeCases, HighZeroDigits) {
  Digits a = counting(6, 5);
  a[3] = a[4] = a[5] = 0;  // significant length 3
  checkMultiplyDigits(a, counting(6, 9));
  checkMultiplyDigits(a, counting(2, 9));
  checkMultiplyDigits(a, a);
  Digits b = counting(30, 1);
  std::fill(b.begin() + 12, b.end(), 0);
  checkMultiplyDigits(b, counting(25, 4));
  checkMultiplyDigits(counting(25, 4), b);
}

TEST(MultiplyEdgeCases, ZeroOperands) {
  checkMultiplyDigits(Digits{}, Digits{});
  checkMultiplyDigits(Digits{}, counting(7));
  checkMultiplyDigits(counting(30), Digits{});
  checkMultiplyDigits(Digits(12, 0), counting(30));
  checkMultiplyDigits(counting(30), Digits(5, 0), 4);
  checkMultiplyDigits(Digits(3, 0), Digits(3, 0));
}

TEST(MultiplyEdgeCases, ZeroLowHalf) {
  // 2^(32 k) times a 2k-digit number, with 3k at least the threshold: the low half of the shorter
  // operand is zero. Once with k = 20, once at the threshold's size.
  for (std::size_t k : {std::size_t{20}, split / 2 + 1}) {
    Digits power(k + 1, 0);
    power[k] = 1;
    checkMultiplyDigits(power, counting(2 * k, 2));
    checkMultiplyDigits(counting(2 * k, 2), power);
    checkMultiplyDigits(power, allOnes(2 * k));
  }
}

TEST(MultiplyEdgeCases, BalancedAndUnbalanced) {
  for (std::size_t n : {std::size_t{5}, std::size_t{40}, split / 2, split, 2 * split + 3}) {
    checkMultiplyDigits(counting(n, 1), counting(n, 100));
    checkMultiplyDigits(allOnes(n), allOnes(n));
  }
  // 4k x k digits: split point k, the shorter operand has no high part; once small, once at the
  // threshold.
  for (std::size_t k : {std::size_t{5}, split / 5 + 1}) {
    checkMultiplyDigits(counting(4 * k, 1), counting(k, 100));
    checkMultiplyDigits(allOnes(4 * k), allOnes(k));
  }
  // All ones, 2k x k with 3k at least the threshold: the middle product is one digit longer than
  // the middle region.
  for (std::size_t k : {std::size_t{5}, split / 3 + 1}) {
    checkMultiplyDigits(allOnes(2 * k), allOnes(k));
    checkMultiplyDigits(allOnes(k), allOnes(2 * k));
  }
}

TEST(MultiplyEdgeCases, LongerResultArea) {
  checkMultiplyDigits(counting(3), counting(2), 5);
  checkMultiplyDigits(counting(20), counting(17), 9);
  checkMultiplyDigits(allOnes(12), allOnes(12), 3);
  checkMultiplyDigits(Digits{0, 0}, Digits{7}, 4);
}

TEST(MultiplyEdgeCases, SameArrayForBothOperands) {
  for (std::size_t n : {3u, 8u, 64u}) {
    const Digits a = counting(n, 5);
    Digits r(2 * n, poison);
    multiplyDigits(r.data(), 2 * n, a.data(), n, a.data(), n);
    EXPECT_EQ(r, gmpProduct(a, a, 2 * n));
  }
}

// ---- Each routine directly --------------------------------------------------------------------

TEST(MultiplyRoutines, SchoolbookMultiply) {
  RandomDigits rnd(21);
  for (int iter = 0; iter < 300; ++iter) {
    std::size_t la = 1 + rnd.below(iter < 200 ? 12 : 70);
    std::size_t lb = 1 + rnd.below(la);
    const Digits a = rnd.digits(la);
    const Digits b = rnd.digits(lb);
    Digits r(la + lb, 0);
    schoolbookMultiply(r.data(), a.data(), la, b.data(), lb);
    EXPECT_EQ(r, gmpProduct(a, b, la + lb)) << la << " x " << lb;
  }
}

TEST(MultiplyRoutines, KaratsubaMultiply) {
  RandomDigits rnd(22);
  for (int iter = 0; iter < 300; ++iter) {
    const std::size_t la = split / 2 + rnd.below(iter < 200 ? 30 : 150);
    std::size_t lb = 1 + rnd.below(la);
    if (la + lb < split) lb = split - la;
    const Digits a = rnd.digits(la);
    const Digits b = rnd.digits(lb);
    Digits r(la + lb, poison);  // the split overwrites its whole area
    karatsubaMultiply(r.data(), a.data(), la, b.data(), lb);
    EXPECT_EQ(r, gmpProduct(a, b, la + lb)) << la << " x " << lb;
  }
}

TEST(MultiplyRoutines, Squares) {
  RandomDigits rnd(23);
  for (int iter = 0; iter < 300; ++iter) {
    const std::size_t n = iter < 100 ? static_cast<std::size_t>(iter % 12)
                                     : 1 + rnd.below(iter < 200 ? 2 * squareSplit + 20 : 120);
    const Digits a = rnd.digits(n);
    const Digits expected = gmpProduct(a, a, 2 * n);
    Digits r(2 * n, 0);
    squareDigits(r.data(), a.data(), n);
    EXPECT_EQ(r, expected) << "squareDigits n=" << n;
    r.assign(2 * n, 0);
    schoolbookSquare(r.data(), a.data(), n);
    EXPECT_EQ(r, expected) << "schoolbookSquare n=" << n;
    r.assign(2 * n, poison);
    karatsubaSquare(r.data(), a.data(), n);
    EXPECT_EQ(r, expected) << "karatsubaSquare n=" << n;
  }
}

// ---- Randomized sizes 1..300 and a few large ones
// ---------------------------------------------------

TEST(MultiplyRandom, AllShapesUpTo300Digits) {
  RandomDigits rnd(24);
  for (int iter = 0; iter < 400; ++iter) {
    const std::size_t la = 1 + rnd.below(300);
    const std::size_t lb = 1 + rnd.below(iter % 3 == 0 ? 300 : 40);
    const Digits a = rnd.digits(la);
    const Digits b = rnd.digits(lb);
    if (iter % 2 == 0) {
      checkMultiplyDigits(a, b, iter % 4 == 0 ? 2 : 0);
    } else {
      checkDispatch(b, a);
    }
  }
}

TEST(MultiplyRandom, EveryLengthPairAroundTheThreshold) {
  RandomDigits rnd(25);
  for (std::size_t la = 1; la <= 24; ++la) {
    for (std::size_t lb = 1; lb <= 24; ++lb) checkDispatch(rnd.digits(la), rnd.digits(lb));
  }
  // Combined lengths from a little below the threshold to a little above it.
  for (std::size_t la = split / 2 - 6; la <= split / 2 + 6; ++la) {
    for (std::size_t lb = split / 2 - 6; lb <= split / 2 + 6; ++lb)
      checkDispatch(rnd.digits(la), rnd.digits(lb));
  }
  for (std::size_t la = split - 3; la <= split + 3; ++la) {
    for (std::size_t lb = 1; lb <= 6; ++lb) checkDispatch(rnd.digits(la), rnd.digits(lb));
  }
}

TEST(MultiplyRandom, Large) {
  RandomDigits rnd(26);
  const std::vector<std::pair<std::size_t, std::size_t>> shapes = {
      {2000, 2000}, {3001, 1999}, {4096, 700}, {2500, 3}, {1500, 1500}};
  for (const auto& [la, lb] : shapes) {
    const Digits a = rnd.digits(la);
    Digits b = rnd.digits(lb);
    checkMultiplyDigits(a, b);
    if (la == lb) {
      checkMultiplyDigits(a, a);  // a large square
      b = a;
      b[0] ^= 1;  // nearly a square: not detected as one
      checkMultiplyDigits(a, b);
    }
  }
}

TEST(MultiplyRandom, VeryUnbalanced) {
  // Long chains of splits without a high part: cheap and shallow however long the longer
  // operand is.
  RandomDigits rnd(27);
  const std::vector<std::pair<std::size_t, std::size_t>> shapes = {
      {200000, 2}, {100000, 5}, {20000, 40}, {3000, 33}, {129, 32}, {33, 8}, {160, 5}};
  for (const auto& [la, lb] : shapes) {
    const Digits a = rnd.digits(la);
    const Digits b = rnd.digits(lb);
    checkMultiplyDigits(a, b);
    checkMultiplyDigits(b, a, 1);
  }
}

}  // namespace
}  // namespace tarn::multiply
