// gcd and isqrt of tarn::Int beside GMP's mpz_gcd and mpz_sqrt on identical operands.
//
// Every operation is registered twice, as BM_<Operation>/Int/<digits> and
// BM_<Operation>/Gmp/<digits>, one right after the other, so that each pair stands together in
// the output and int_ratios.py can divide one time by the other. Sizes count decimal digits of
// the operands (rounded to whole 32-bit words).
//
// The gcd operands are a c and b c for random a, b of two thirds of the size and a common factor
// c of a third: the answer is long, so the whole reduction runs (random operands alone are
// almost always coprime after a few steps of the same work). The product of the operands' sizes
// for reference is BM_Multiply of a c by b c.

#include <benchmark/benchmark.h>
#include <gmp.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "bigint/int.h"
#include "gmp_operands.h"

namespace {

using tarn::Digit;
using tarn::Int;
using tarn::bench::GmpResult;
using tarn::bench::Operand;
using tarn::bench::randomDigits;

// Digits of 32 bits for `decimal` decimal digits.
std::uint32_t wordsOf(std::uint32_t decimal) {
  return static_cast<std::uint32_t>(std::ceil(decimal * std::log2(10.0) / 32));
}

Int randomInt(std::uint32_t words, std::uint32_t salt) {
  const std::vector<Digit> digits = randomDigits(words, salt);
  return Int(std::span<const Digit>(digits), false);
}

constexpr std::uint32_t decimalSizes[] = {1000, 3000, 10000, 30000, 100000, 300000, 1000000};

struct GcdOperands {
  Operand x, y;
  explicit GcdOperands(std::uint32_t decimal)
      : x(randomInt(wordsOf(decimal) * 2 / 3, 1) * randomInt(wordsOf(decimal) / 3, 3)),
        y(randomInt(wordsOf(decimal) * 2 / 3, 2) * randomInt(wordsOf(decimal) / 3, 3)) {}
};

void registerGcd() {
  for (std::uint32_t n : decimalSizes) {
    const std::string size = std::to_string(n);
    benchmark::RegisterBenchmark(("BM_Gcd/Int/" + size).c_str(), [=](benchmark::State& state) {
      GcdOperands operands(n);
      for (auto _ : state) {
        Int result = tarn::gcd(operands.x.value(), operands.y.value());
        benchmark::DoNotOptimize(result);
      }
    });
    benchmark::RegisterBenchmark(("BM_Gcd/Gmp/" + size).c_str(), [=](benchmark::State& state) {
      GcdOperands operands(n);
      GmpResult result;
      for (auto _ : state) {
        mpz_gcd(result.get(), operands.x.gmp(), operands.y.gmp());
        benchmark::ClobberMemory();
      }
    });
  }
}

void registerIsqrt() {
  for (std::uint32_t n : decimalSizes) {
    const std::string size = std::to_string(n);
    benchmark::RegisterBenchmark(("BM_Isqrt/Int/" + size).c_str(), [=](benchmark::State& state) {
      Operand x(randomInt(wordsOf(n), 4));
      for (auto _ : state) {
        Int result = tarn::isqrt(x.value());
        benchmark::DoNotOptimize(result);
      }
    });
    benchmark::RegisterBenchmark(("BM_Isqrt/Gmp/" + size).c_str(), [=](benchmark::State& state) {
      Operand x(randomInt(wordsOf(n), 4));
      GmpResult result;
      for (auto _ : state) {
        mpz_sqrt(result.get(), x.gmp());
        benchmark::ClobberMemory();
      }
    });
  }
}

// The product of the gcd operands, as the yardstick of what the library's fast products give.
void registerMultiply() {
  for (std::uint32_t n : decimalSizes) {
    const std::string size = std::to_string(n);
    benchmark::RegisterBenchmark(("BM_Multiply/Int/" + size).c_str(), [=](benchmark::State& state) {
      GcdOperands operands(n);
      for (auto _ : state) {
        Int result = operands.x.value() * operands.y.value();
        benchmark::DoNotOptimize(result);
      }
    });
    benchmark::RegisterBenchmark(("BM_Multiply/Gmp/" + size).c_str(), [=](benchmark::State& state) {
      GcdOperands operands(n);
      GmpResult result;
      for (auto _ : state) {
        mpz_mul(result.get(), operands.x.gmp(), operands.y.gmp());
        benchmark::ClobberMemory();
      }
    });
  }
}

}  // namespace

int main(int argc, char** argv) {
  registerGcd();
  registerIsqrt();
  registerMultiply();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
