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

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bigint/int.h"
#include "bigint/multiply.h"
#include "gmp_operands.h"

namespace {

using tarn::Digit;
using tarn::Int;
using tarn::bench::GmpResult;
using tarn::bench::Operand;
using tarn::bench::randomDigits;

// A random number of exactly `count` decimal digits (no leading zero).
std::string randomDecimal(std::uint32_t count, std::uint32_t salt) {
  std::mt19937 generator(count * 104729u + salt);
  std::string text(count, '0');
  for (char& c : text) c = static_cast<char>('0' + generator() % 10);
  if (text[0] == '0') text[0] = '7';
  return text;
}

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

// The huge series (--huge): sizes in decimal digits from a thousand to ten million, for the
// operations whose cost grows faster than linearly: products, squares, division of 2n by n
// decimal digits and the decimal conversions. --huge-max=D stops a series at D decimal digits
// and --huge-skip=Op:D leaves one case out (the quadratic methods take minutes at the top);
// --huge-sizes=D1,D2,... measures other sizes (the threshold tuner uses it).
struct HugeOptions {
  bool enabled = false;
  std::uint64_t maxDigits = 10000000;
  std::vector<std::string> skipped;
  std::vector<std::uint64_t> sizes = {1000, 10000, 100000, 1000000, 10000000};
  std::vector<std::uint64_t> methodSizes;  // --methods, in 32-bit digits
  bool skips(const std::string& operation, std::uint64_t digits) const {
    if (digits > maxDigits) return true;
    const std::string name = operation + ":" + std::to_string(digits);
    for (const std::string& s : skipped)
      if (s == name) return true;
    return false;
  }
};

// 32-bit digits for d decimal digits: d log2(10) / 32, rounded up.
std::uint32_t digitsForDecimal(std::uint64_t d) {
  return static_cast<std::uint32_t>((d * 3321928ull / 1000000ull + 31) / 32);
}

void registerHuge(const HugeOptions& options) {
  for (std::uint64_t d : options.sizes) {
    const std::uint32_t n = digitsForDecimal(d);
    const std::string name = std::to_string(d);
    if (!options.skips("Multiply", d)) {
      registerBinary(
          "BM_HugeMultiply", name, n, n, [](const Int& x, const Int& y) { return x.multiply(y); },
          [](mpz_ptr r, mpz_srcptr x, mpz_srcptr y) { mpz_mul(r, x, y); });
    }
    if (!options.skips("Square", d)) {
      registerBinary(
          "BM_HugeSquare", name, n, 1, [](const Int& x, const Int&) { return x.multiply(x); },
          [](mpz_ptr r, mpz_srcptr x, mpz_srcptr) { mpz_mul(r, x, x); });
    }
    if (!options.skips("DivMod", d)) {
      registerBinary(
          "BM_HugeDivMod", name, 2 * n, n,
          [](const Int& x, const Int& y) {
            Int remainder;
            Int quotient = Int::divMod(x, y, remainder, tarn::Rounding::floor);
            benchmark::DoNotOptimize(remainder);
            return quotient;
          },
          [](mpz_ptr r, mpz_srcptr x, mpz_srcptr y) {
            mpz_t remainder;
            mpz_init(remainder);
            mpz_fdiv_qr(r, remainder, x, y);
            mpz_clear(remainder);
          });
    }
    if (!options.skips("ToString", d)) {
      benchmark::RegisterBenchmark(("BM_HugeToString/Int/" + name).c_str(),
                                   [=](benchmark::State& state) {
                                     Operand x(randomDecimal(static_cast<std::uint32_t>(d), 5));
                                     for (auto _ : state) {
                                       std::string text = x.value().toString();
                                       benchmark::DoNotOptimize(text);
                                     }
                                   });
      benchmark::RegisterBenchmark(("BM_HugeToString/Gmp/" + name).c_str(),
                                   [=](benchmark::State& state) {
                                     Operand x(randomDecimal(static_cast<std::uint32_t>(d), 5));
                                     std::string buffer(mpz_sizeinbase(x.gmp(), 10) + 2, '\0');
                                     for (auto _ : state) {
                                       mpz_get_str(buffer.data(), 10, x.gmp());
                                       benchmark::ClobberMemory();
                                     }
                                   });
    }
    if (!options.skips("FromString", d)) {
      benchmark::RegisterBenchmark(
          ("BM_HugeFromString/Int/" + name).c_str(), [=](benchmark::State& state) {
            const std::string text = randomDecimal(static_cast<std::uint32_t>(d), 6);
            for (auto _ : state) {
              Int value{std::string_view(text)};
              benchmark::DoNotOptimize(value);
            }
          });
      benchmark::RegisterBenchmark(
          ("BM_HugeFromString/Gmp/" + name).c_str(), [=](benchmark::State& state) {
            const std::string text = randomDecimal(static_cast<std::uint32_t>(d), 6);
            GmpResult value;
            for (auto _ : state) {
              mpz_set_str(value.get(), text.c_str(), 10);
              benchmark::ClobberMemory();
            }
          });
    }
  }
}

// The method series (--methods=N1,N2,...): each product method of the digit layer called
// directly on two operands of N 32-bit digits (and each squaring on one), whichever the
// dispatcher would pick at that size, so that the methods on either side of a switch size can
// be timed against each other. The products inside a method still go through the dispatcher.
void registerMethods(const std::vector<std::uint64_t>& sizes) {
  using Product = void (*)(Digit*, const Digit*, std::size_t, const Digit*, std::size_t);
  using Square = void (*)(Digit*, const Digit*, std::size_t);
  namespace multiply = tarn::multiply;
  // The Toom-Cook splits square when both operands are one array.
  struct Method {
    const char* name;
    Product product;
    Square square;
  };
  const Method methods[] = {
      // The schoolbook routines add into a zero area; the others clear theirs themselves.
      {"schoolbook",
       [](Digit* r, const Digit* a, std::size_t la, const Digit* b, std::size_t lb) {
         std::fill(r, r + la + lb, Digit{0});
         multiply::schoolbookMultiply(r, a, la, b, lb);
       },
       [](Digit* r, const Digit* a, std::size_t n) {
         std::fill(r, r + 2 * n, Digit{0});
         multiply::schoolbookSquare(r, a, n);
       }},
      {"karatsuba", multiply::karatsubaMultiply, multiply::karatsubaSquare},
      {"toom3", multiply::toom3Multiply,
       [](Digit* r, const Digit* a, std::size_t n) { multiply::toom3Multiply(r, a, n, a, n); }},
      {"toom4", multiply::toom4Multiply,
       [](Digit* r, const Digit* a, std::size_t n) { multiply::toom4Multiply(r, a, n, a, n); }},
      {"transform", multiply::transformMultiply, multiply::transformSquare},
  };
  for (std::uint64_t size : sizes) {
    const auto n = static_cast<std::uint32_t>(size);
    for (const Method& method : methods) {
      if (!multiply::transformAvailable && method.product == multiply::transformMultiply) continue;
      for (const bool square : {false, true}) {
        const std::string label = std::string(square ? "BM_MethodSquare/" : "BM_MethodMultiply/") +
                                  method.name + "/" + std::to_string(n);
        benchmark::RegisterBenchmark(label.c_str(), [=](benchmark::State& state) {
          const std::vector<Digit> a = randomDigits(n, 1);
          const std::vector<Digit> b = randomDigits(n, 2);
          std::vector<Digit> r(2 * n);
          for (auto _ : state) {
            std::fill(r.begin(), r.end(), 0);
            if (square) {
              method.square(r.data(), a.data(), n);
            } else {
              method.product(r.data(), a.data(), n, b.data(), n);
            }
            benchmark::DoNotOptimize(r.data());
            benchmark::ClobberMemory();
          }
        });
      }
    }
  }
}

// Takes the --huge and --methods options out of argv, so that Google Benchmark sees only its own.
std::vector<std::uint64_t> parseList(const std::string& list) {
  std::vector<std::uint64_t> values;
  for (std::size_t start = 0; start < list.size();) {
    std::size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    values.push_back(std::stoull(list.substr(start, end - start)));
    start = end + 1;
  }
  return values;
}

HugeOptions takeHugeOptions(int& argc, char** argv) {
  HugeOptions options;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--huge") {
      options.enabled = true;
    } else if (arg.starts_with("--huge-max=")) {
      options.enabled = true;
      options.maxDigits = std::stoull(std::string(arg.substr(11)));
    } else if (arg.starts_with("--huge-sizes=")) {
      options.enabled = true;
      options.sizes = parseList(std::string(arg.substr(13)));
    } else if (arg.starts_with("--methods=")) {
      options.methodSizes = parseList(std::string(arg.substr(10)));
    } else if (arg.starts_with("--huge-skip=")) {
      options.enabled = true;
      options.skipped.emplace_back(arg.substr(12));
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const HugeOptions huge = takeHugeOptions(argc, argv);
  if (!huge.methodSizes.empty()) {
    registerMethods(huge.methodSizes);
  } else if (huge.enabled) {
    registerHuge(huge);
  } else {
    registerArithmetic();
    registerDivision();
    registerText();
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
