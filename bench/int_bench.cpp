// tarn::Int beside GMP's mpz_t on identical operands.
//
// Every operation is registered twice, as BM_<Operation>/Int/<size> and BM_<Operation>/Gmp/<size>,
// one right after the other, so that each pair stands together in the output and int_ratios.py
// can divide one time by the other. Sizes count 32-bit digits, except for the text conversions,
// whose sizes count decimal digits.
//
// The operands are the same numbers for both libraries: random 32-bit digits from a fixed seed,
// imported into GMP digit by digit. GMP writes into a result variable made once outside the
// timing loop, as GMP code normally does; Int builds a new value each time, as its immutable
// interface requires, so the Int times include the allocation of the result.

#include <benchmark/benchmark.h>
#include <gmp.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bigint/int.h"

namespace {

using tarn::Digit;
using tarn::Int;

// A random magnitude of exactly `count` digits (its top digit is not zero), the same for every
// call with the same count and salt.
std::vector<Digit> randomDigits(std::uint32_t count, std::uint32_t salt) {
  std::mt19937 generator(count * 7919u + salt);
  std::vector<Digit> digits(count);
  for (Digit& digit : digits) digit = generator();
  if (digits.back() == 0) digits.back() = 1;
  return digits;
}

// A random number of exactly `count` decimal digits (no leading zero).
std::string randomDecimal(std::uint32_t count, std::uint32_t salt) {
  std::mt19937 generator(count * 104729u + salt);
  std::string text(count, '0');
  for (char& c : text) c = static_cast<char>('0' + generator() % 10);
  if (text[0] == '0') text[0] = '7';
  return text;
}

// One operand held by both libraries.
class Operand {
 public:
  explicit Operand(const std::vector<Digit>& digits)
      : value_(std::span<const Digit>(digits), false) {
    mpz_init(gmp_);
    mpz_import(gmp_, digits.size(), -1, sizeof(Digit), 0, 0, digits.data());
  }
  Operand(std::uint32_t count, std::uint32_t salt) : Operand(randomDigits(count, salt)) {}
  explicit Operand(const std::string& decimal) : value_(std::string_view(decimal)) {
    mpz_init_set_str(gmp_, decimal.c_str(), 10);
  }
  Operand(const Operand&) = delete;
  Operand& operator=(const Operand&) = delete;
  ~Operand() { mpz_clear(gmp_); }

  const Int& value() const { return value_; }
  mpz_srcptr gmp() const { return gmp_; }

 private:
  Int value_;
  mpz_t gmp_;
};

// An mpz_t result variable for the duration of one benchmark.
class GmpResult {
 public:
  GmpResult() { mpz_init(value_); }
  GmpResult(const GmpResult&) = delete;
  GmpResult& operator=(const GmpResult&) = delete;
  ~GmpResult() { mpz_clear(value_); }
  mpz_ptr get() { return value_; }

 private:
  mpz_t value_;
};

constexpr std::uint32_t balancedSizes[] = {2, 10, 100, 1000, 10000};
constexpr std::uint32_t decimalSizes[] = {100, 1000, 10000};

// A binary operation on two operands of `size` and `otherSize` digits.
template <typename IntOp, typename GmpOp>
void registerBinary(const std::string& operation, const std::string& sizeName, std::uint32_t size,
                    std::uint32_t otherSize, IntOp intOp, GmpOp gmpOp) {
  benchmark::RegisterBenchmark((operation + "/Int/" + sizeName).c_str(),
                               [=](benchmark::State& state) {
                                 Operand x(size, 1), y(otherSize, 2);
                                 for (auto _ : state) {
                                   Int result = intOp(x.value(), y.value());
                                   benchmark::DoNotOptimize(result);
                                 }
                               });
  benchmark::RegisterBenchmark((operation + "/Gmp/" + sizeName).c_str(),
                               [=](benchmark::State& state) {
                                 Operand x(size, 1), y(otherSize, 2);
                                 GmpResult result;
                                 for (auto _ : state) {
                                   gmpOp(result.get(), x.gmp(), y.gmp());
                                   benchmark::ClobberMemory();
                                 }
                               });
}

void registerArithmetic() {
  for (std::uint32_t n : balancedSizes) {
    registerBinary(
        "BM_Add", std::to_string(n), n, n, [](const Int& x, const Int& y) { return x.add(y); },
        [](mpz_ptr r, mpz_srcptr x, mpz_srcptr y) { mpz_add(r, x, y); });
  }
  for (std::uint32_t n : balancedSizes) {
    registerBinary(
        "BM_Subtract", std::to_string(n), n, n,
        [](const Int& x, const Int& y) { return x.subtract(y); },
        [](mpz_ptr r, mpz_srcptr x, mpz_srcptr y) { mpz_sub(r, x, y); });
  }
  for (std::uint32_t n : balancedSizes) {
    registerBinary(
        "BM_Multiply", std::to_string(n), n, n,
        [](const Int& x, const Int& y) { return x.multiply(y); },
        [](mpz_ptr r, mpz_srcptr x, mpz_srcptr y) { mpz_mul(r, x, y); });
  }
  registerBinary(
      "BM_Multiply", "1000x10", 1000, 10, [](const Int& x, const Int& y) { return x.multiply(y); },
      [](mpz_ptr r, mpz_srcptr x, mpz_srcptr y) { mpz_mul(r, x, y); });
  for (std::uint32_t n : balancedSizes) {
    // The second operand is ignored: both libraries multiply the first by itself.
    registerBinary(
        "BM_Square", std::to_string(n), n, 1,
        [](const Int& x, const Int&) { return x.multiply(x); },
        [](mpz_ptr r, mpz_srcptr x, mpz_srcptr) { mpz_mul(r, x, x); });
  }
}

// Floor division with remainder of a 2n-digit dividend by an n-digit divisor, and of an
// n-digit dividend by a one-digit divisor.
void registerDivision() {
  auto registerDivMod = [](const std::string& operation, const std::string& sizeName,
                           std::uint32_t dividendSize, std::uint32_t divisorSize) {
    benchmark::RegisterBenchmark(
        (operation + "/Int/" + sizeName).c_str(), [=](benchmark::State& state) {
          Operand x(dividendSize, 3), y(divisorSize, 4);
          for (auto _ : state) {
            Int remainder;
            Int quotient = Int::divMod(x.value(), y.value(), remainder, tarn::Rounding::floor);
            benchmark::DoNotOptimize(quotient);
            benchmark::DoNotOptimize(remainder);
          }
        });
    benchmark::RegisterBenchmark((operation + "/Gmp/" + sizeName).c_str(),
                                 [=](benchmark::State& state) {
                                   Operand x(dividendSize, 3), y(divisorSize, 4);
                                   GmpResult quotient, remainder;
                                   for (auto _ : state) {
                                     mpz_fdiv_qr(quotient.get(), remainder.get(), x.gmp(), y.gmp());
                                     benchmark::ClobberMemory();
                                   }
                                 });
  };
  for (std::uint32_t n : balancedSizes) registerDivMod("BM_DivMod", std::to_string(n), 2 * n, n);
  for (std::uint32_t n : balancedSizes) registerDivMod("BM_DivModDigit", std::to_string(n), n, 1);
}

void registerText() {
  for (std::uint32_t n : decimalSizes) {
    benchmark::RegisterBenchmark(("BM_ToString/Int/" + std::to_string(n)).c_str(),
                                 [=](benchmark::State& state) {
                                   Operand x(randomDecimal(n, 5));
                                   for (auto _ : state) {
                                     std::string text = x.value().toString();
                                     benchmark::DoNotOptimize(text);
                                   }
                                 });
    benchmark::RegisterBenchmark(("BM_ToString/Gmp/" + std::to_string(n)).c_str(),
                                 [=](benchmark::State& state) {
                                   Operand x(randomDecimal(n, 5));
                                   std::string buffer(mpz_sizeinbase(x.gmp(), 10) + 2, '\0');
                                   for (auto _ : state) {
                                     mpz_get_str(buffer.data(), 10, x.gmp());
                                     benchmark::ClobberMemory();
                                   }
                                 });
  }
  for (std::uint32_t n : decimalSizes) {
    benchmark::RegisterBenchmark(("BM_FromString/Int/" + std::to_string(n)).c_str(),
                                 [=](benchmark::State& state) {
                                   const std::string text = randomDecimal(n, 6);
                                   for (auto _ : state) {
                                     Int value{std::string_view(text)};
                                     benchmark::DoNotOptimize(value);
                                   }
                                 });
    benchmark::RegisterBenchmark(("BM_FromString/Gmp/" + std::to_string(n)).c_str(),
                                 [=](benchmark::State& state) {
                                   const std::string text = randomDecimal(n, 6);
                                   GmpResult value;
                                   for (auto _ : state) {
                                     mpz_set_str(value.get(), text.c_str(), 10);
                                     benchmark::ClobberMemory();
                                   }
                                 });
  }
}

}  // namespace

int main(int argc, char** argv) {
  registerArithmetic();
  registerDivision();
  registerText();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
