// The transform products on every processor path, each forced in turn (the 62-bit integer
// transform with no vector features, the 256-bit and the 512-bit vector kernels), against GMP:
// lengths at and around each step of the transform length, where the recursion and the thread
// sharing start, squares, unbalanced shapes, and the operands that overflow a wrong bound (all
// ones) or hide a misplaced coefficient (long zero runs). Then the same product for 1, 2 and 8
// threads.

#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bigint/cpu_features.h"
#include "bigint/multiply.h"
#include "bigint/thread_pool.h"
#include "int_oracle.h"

namespace tarn::multiply {
namespace {

using Digits = std::vector<Digit>;

Digits gmpProduct(const Digits& a, const Digits& b) {
  mpz_t x, y, z;
  mpz_inits(x, y, z, nullptr);
  mpz_import(x, a.size(), -1, sizeof(Digit), 0, 0, a.data());
  mpz_import(y, b.size(), -1, sizeof(Digit), 0, 0, b.data());
  mpz_mul(z, x, y);
  Digits out(a.size() + b.size() + 1, 0);
  std::size_t count = 0;
  mpz_export(out.data(), &count, -1, sizeof(Digit), 0, 0, z);
  out.resize(a.size() + b.size());
  mpz_clears(x, y, z, nullptr);
  return out;
}

enum class Fill { random, allOnes, zeroRuns };

Digits operand(std::size_t n, Fill fill, std::mt19937& gen) {
  Digits d(n);
  for (std::size_t i = 0; i < n; ++i) {
    switch (fill) {
      case Fill::random:
        d[i] = static_cast<Digit>(gen());
        break;
      case Fill::allOnes:
        d[i] = digitMax;
        break;
      case Fill::zeroRuns:
        d[i] = (i / 500) % 2 == 0 ? 0 : static_cast<Digit>(gen());
        break;
    }
  }
  d[n - 1] |= 1;
  return d;
}

struct Path {
  const char* name;
  CpuFeatureSet features;
  CpuFeature needs;
};
const Path paths[] = {
    {"integer", 0, CpuFeature::bmi2},
    {"avx2", cpuFeatureBit(CpuFeature::avx2) | cpuFeatureBit(CpuFeature::fma), CpuFeature::avx2},
    {"avx512", ~CpuFeatureSet{0}, CpuFeature::avx512f},
};

void PrintTo(const Path& path, std::ostream* out) {
  *out << path.name;
}

class TransformPaths : public ::testing::TestWithParam<Path> {
 protected:
  void SetUp() override {
    const Path& path = GetParam();
    if (path.features != 0 && (cpuDetected() & cpuFeatureBit(path.needs)) == 0)
      GTEST_SKIP() << "the processor lacks " << cpuFeatureName(path.needs);
    mask_.emplace(path.features);
  }
  void TearDown() override { mask_.reset(); }

  static void expectProduct(const Digits& a, const Digits& b) {
    Digits r(a.size() + b.size(), 0xA5A5A5A5u);
    if (&a == &b) {
      transformSquare(r.data(), a.data(), a.size());
    } else {
      transformMultiply(r.data(), a.data(), a.size(), b.data(), b.size());
    }
    EXPECT_EQ(r, gmpProduct(a, b)) << a.size() << " x " << b.size();
  }

 private:
  std::optional<CpuFeatureMask> mask_;
};

// Operand lengths whose 53-bit coefficient counts (and the 64-bit word counts of the integer
// transform) put the product just below, at and just above each length the transforms take:
// 2^k and 3 2^k, the first lengths of whole-vector blocks, the first recursive one and the first
// shared out to threads.
TEST_P(TransformPaths, LengthsAroundEachStep) {
  if (!transformAvailable) GTEST_SKIP() << "no transform in this build";
  std::mt19937 gen(1);
  for (std::size_t coefficients : {64, 128, 192, 256, 384, 512, 768, 4096, 6144, 8192, 1 << 15}) {
    // Balanced operands of about coefficients / 2 each, in 53-bit and in 64-bit units.
    for (std::size_t bits : {53, 64}) {
      const std::size_t digits = coefficients * bits / 64;
      for (std::ptrdiff_t delta : {-1, 0, 1}) {
        const std::size_t la = digits / 2 + delta, lb = digits - digits / 2;
        expectProduct(operand(la, Fill::random, gen), operand(lb, Fill::random, gen));
      }
    }
  }
}

TEST_P(TransformPaths, SquaresAndExtremeDigits) {
  if (!transformAvailable) GTEST_SKIP() << "no transform in this build";
  std::mt19937 gen(2);
  for (std::size_t n : {100, 3001, 6250, 20000}) {
    for (Fill fill : {Fill::random, Fill::allOnes, Fill::zeroRuns}) {
      const Digits a = operand(n, fill, gen);
      expectProduct(a, a);
      expectProduct(a, operand(n + 7, Fill::allOnes, gen));
    }
  }
}

TEST_P(TransformPaths, UnbalancedShapes) {
  if (!transformAvailable) GTEST_SKIP() << "no transform in this build";
  std::mt19937 gen(3);
  const std::pair<std::size_t, std::size_t> shapes[] = {
      {5000, 1}, {5000, 3}, {20000, 1500}, {1500, 20000}, {40001, 333}};
  for (const auto& [la, lb] : shapes) {
    expectProduct(operand(la, Fill::random, gen), operand(lb, Fill::allOnes, gen));
  }
}

// The product modulo B^k - 1 for the k the path offers, operands up to k digits long. The result
// may stand for zero as either 0 or B^k - 1; both are taken modulo B^k - 1 before comparing.
TEST_P(TransformPaths, WrappedProducts) {
  if (!transformAvailable) GTEST_SKIP() << "no transform in this build";
  std::mt19937 gen(5);
  for (std::size_t digits : {700, 5000, 12289}) {
    const std::size_t k = transformModulusDigits(digits);
    ASSERT_GE(k, digits);
    const std::pair<std::size_t, std::size_t> shapes[] = {{k, k}, {k, 3}, {digits, digits - 1}};
    for (const auto& [la, lb] : shapes) {
      for (Fill fill : {Fill::random, Fill::allOnes}) {
        const Digits a = operand(la, fill, gen);
        const Digits b = operand(lb, Fill::random, gen);
        Digits r(k, 0xA5A5A5A5u);
        transformMultiplyModulo(r.data(), k, a.data(), la, b.data(), lb);
        mpz_t x, y, m, got;
        mpz_inits(x, y, m, got, nullptr);
        mpz_import(x, la, -1, sizeof(Digit), 0, 0, a.data());
        mpz_import(y, lb, -1, sizeof(Digit), 0, 0, b.data());
        mpz_import(got, k, -1, sizeof(Digit), 0, 0, r.data());
        mpz_setbit(m, 32 * k);
        mpz_sub_ui(m, m, 1);
        mpz_mul(x, x, y);
        mpz_mod(x, x, m);
        mpz_mod(got, got, m);
        EXPECT_EQ(mpz_cmp(x, got), 0) << la << " x " << lb << " modulo B^" << k << " - 1";
        mpz_clears(x, y, m, got, nullptr);
      }
    }
  }
}

// One product of two ten-million-decimal-digit numbers: transforms of 3 2^19 values, shared out
// to the threads, with the longest twiddle tables the library keeps.
TEST_P(TransformPaths, TenMillionDigits) {
  if (!transformAvailable) GTEST_SKIP() << "no transform in this build";
  std::mt19937 gen(7);
  expectProduct(operand(1038000, Fill::random, gen), operand(1037999, Fill::zeroRuns, gen));
}

INSTANTIATE_TEST_SUITE_P(EveryPath, TransformPaths, ::testing::ValuesIn(paths),
                         [](const auto& info) { return std::string(info.param.name); });

// The work is shared out differently for each thread count; the product must not change. The
// operands are long enough (transforms of 2^18 and 3 2^17) for the work to be shared at all.
TEST(TransformThreads, SameProductForAnyThreadCount) {
  if (!transformAvailable) GTEST_SKIP() << "no transform in this build";
  std::mt19937 gen(4);
  const Digits a = operand(230000, Fill::random, gen);
  const Digits b = operand(200001, Fill::zeroRuns, gen);
  const Digits want = gmpProduct(a, b);
  const Digits wantSquare = gmpProduct(a, a);
  for (std::size_t threads : {1, 2, 8}) {
    setThreadCount(threads);
    EXPECT_EQ(threadCount(), threads);
    Digits r(a.size() + b.size());
    transformMultiply(r.data(), a.data(), a.size(), b.data(), b.size());
    EXPECT_EQ(r, want) << threads << " threads";
    Digits s(2 * a.size());
    transformSquare(s.data(), a.data(), a.size());
    EXPECT_EQ(s, wantSquare) << threads << " threads";
  }
  setThreadCount(0);
}

// Several threads multiplying and dividing huge values at once, all of them through the one
// pool (the square's transform, of 3 2^17 values, is long enough to share): every result as
// GMP's.
TEST(TransformThreads, CallersOnSeveralThreadsShareThePool) {
  if (!transformAvailable) GTEST_SKIP() << "no transform in this build";
  std::mt19937 gen(6);
  const Digits d = operand(170000, Fill::random, gen);
  testing::Mpz m;
  mpz_import(m.get(), d.size(), -1, sizeof(Digit), 0, 0, d.data());
  testing::Mpz square;
  mpz_mul(square.get(), m.get(), m.get());
  setThreadCount(4);
  std::vector<std::thread> callers;
  std::vector<int> good(4, 0);
  for (std::size_t t = 0; t < 4; ++t) {
    callers.emplace_back([&, t] {
      // Each thread its own values, built from the shared GMP ones (which it only reads).
      const Int x = testing::fromMpz(m);
      const Int s = x * x;
      good[t] = testing::toMpz(s) == square && (s + x) / (x + Int(1)) == x;
    });
  }
  for (auto& c : callers) c.join();
  setThreadCount(0);
  EXPECT_EQ(good, std::vector<int>(4, 1));
}

// TARN_THREADS sets the default count when it is a positive number and is ignored otherwise.
TEST(TransformThreads, CountFromTheEnvironment) {
  const char* saved = std::getenv("TARN_THREADS");
  const std::string before = saved ? saved : "";
  unsetenv("TARN_THREADS");
  setThreadCount(0);
  const std::size_t hardware = threadCount();
  EXPECT_GE(hardware, 1u);
  const std::pair<const char*, std::size_t> cases[] = {
      {"3", 3},         {"1", 1},         {"1000", 64},  {"0", hardware},
      {"-2", hardware}, {"4x", hardware}, {"", hardware}};
  for (const auto& [text, want] : cases) {
    setenv("TARN_THREADS", text, 1);
    setThreadCount(0);
    EXPECT_EQ(threadCount(), want) << '"' << text << '"';
  }
  if (saved) {
    setenv("TARN_THREADS", before.c_str(), 1);
  } else {
    unsetenv("TARN_THREADS");
  }
  setThreadCount(0);
}

}  // namespace
}  // namespace tarn::multiply
