#pragma once

// Operands held by both tarn::Int and GMP, for the benchmarks that time one beside the other.
// The same numbers for both libraries: random 32-bit digits from a fixed seed, imported into GMP
// digit by digit. GMP writes into a result variable made once outside the timing loop, as GMP
// code normally does.

#include <gmp.h>

#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bigint/int.h"

namespace tarn::bench {

// A random magnitude of exactly `count` digits (its top digit is not zero), the same for every
// call with the same count and salt.
inline std::vector<Digit> randomDigits(std::uint32_t count, std::uint32_t salt) {
  std::mt19937 generator(count * 7919u + salt);
  std::vector<Digit> digits(count);
  for (Digit& digit : digits) digit = generator();
  if (digits.back() == 0) digits.back() = 1;
  return digits;
}

// One value held by both libraries.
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
  // A non-negative value.
  explicit Operand(const Int& value) : value_(value) {
    mpz_init(gmp_);
    const Int magnitude = abs(value);
    mpz_import(gmp_, magnitude.size(), -1, sizeof(Digit), 0, 0, magnitude.digits());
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

}  // namespace tarn::bench
