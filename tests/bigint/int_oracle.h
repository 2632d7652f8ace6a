#pragma once

// GMP as the opponent of the Int tests: conversions both ways, the normal-form check, and random
// operands biased toward the values where carries, borrows and sign extension go wrong.

#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bigint/int.h"

namespace tarn::testing {

// An mpz_t that cleans up after itself.
class Mpz {
 public:
  Mpz() { mpz_init(value_); }
  // Text in GMP's notation, base chosen by prefix ("0x..." or decimal).
  explicit Mpz(const char* text) { mpz_init_set_str(value_, text, 0); }
  explicit Mpz(long v) { mpz_init_set_si(value_, v); }
  Mpz(const Mpz& other) { mpz_init_set(value_, other.value_); }
  Mpz& operator=(const Mpz& other) {
    mpz_set(value_, other.value_);
    return *this;
  }
  ~Mpz() { mpz_clear(value_); }

  mpz_ptr get() { return value_; }
  mpz_srcptr get() const { return value_; }
  bool operator==(const Mpz& other) const { return mpz_cmp(value_, other.value_) == 0; }
  std::string hex() const {
    std::vector<char> text(mpz_sizeinbase(value_, 16) + 2);
    mpz_get_str(text.data(), 16, value_);
    return text.data();
  }

 private:
  mpz_t value_;
};

// GMP values of machine integers.
inline Mpz mpzOf(long v) {
  return Mpz(v);
}
inline Mpz mpzOfUint(std::uint32_t v) {
  Mpz m;
  mpz_set_ui(m.get(), v);
  return m;
}

// The value of x: its whole array read as two's complement.
inline Mpz toMpz(const Int& x) {
  Mpz v;
  mpz_import(v.get(), x.size(), -1, sizeof(Digit), 0, 0, x.digits());
  if (x.isNegative()) {
    Mpz power;
    mpz_setbit(power.get(), std::uint64_t{32} * x.size());
    mpz_sub(v.get(), v.get(), power.get());
  }
  return v;
}

// The Int of v, through the constructor from digits: the low digits of v in two's complement
// over enough digits, with the sign saying what lies above them.
inline Int fromMpz(const Mpz& v) {
  const bool negative = mpz_sgn(v.get()) < 0;
  const std::size_t count = mpz_sizeinbase(v.get(), 2) / 32 + 1;
  Mpz w(v);
  if (negative) {
    Mpz power;
    mpz_setbit(power.get(), 32 * count);
    mpz_add(w.get(), w.get(), power.get());
  }
  std::vector<Digit> digits(count + 1, 0);
  std::size_t written = 0;
  mpz_export(digits.data(), &written, -1, sizeof(Digit), 0, 0, w.get());
  digits.resize(count);
  return Int(digits, negative);
}

inline Int big(const char* text) {
  return fromMpz(Mpz(text));
}

inline std::string digitsOf(const Int& x) {
  std::string text;
  char buffer[16];
  for (std::uint32_t i = x.size(); i-- > 0;) {
    std::snprintf(buffer, sizeof buffer, "%08X%s", x.digits()[i], i != 0 ? " " : "");
    text += buffer;
  }
  return text;
}

inline ::testing::AssertionResult isNormal(const Int& x) {
  const Digit* d = x.digits();
  const std::uint32_t n = x.size();
  if (n < 2) return ::testing::AssertionFailure() << "fewer than two digits";
  if (d[n - 1] != 0 && d[n - 1] != digitMax)
    return ::testing::AssertionFailure() << "bad sign digit: " << digitsOf(x);
  if (n > 2 && d[n - 2] == d[n - 1])
    return ::testing::AssertionFailure() << "not trimmed: " << digitsOf(x);
  return ::testing::AssertionSuccess();
}

// got is in normal form and has the value want.
inline ::testing::AssertionResult same(const Int& got, const Mpz& want) {
  if (auto normal = isNormal(got); !normal) return normal;
  const Mpz value = toMpz(got);
  if (value == want) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got 0x" << value.hex() << " (" << digitsOf(got) << "), want 0x" << want.hex();
}

// Random operands. Half of them are built from digits that make carries and borrows run far
// (0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF and long runs of zeros or ones), some are
// powers 2^(32k) moved by a little, the rest are uniform. Most are short, since the inline and
// one-digit cases are the common ones; the long ones cross the Karatsuba threshold many times.
class RandomInts {
 public:
  explicit RandomInts(std::uint64_t seed) : rng_(seed) {}

  std::uint32_t below(std::uint32_t bound) {
    return std::uniform_int_distribution<std::uint32_t>(0, bound - 1)(rng_);
  }
  Digit digit() { return static_cast<Digit>(rng_()); }

  std::uint32_t length(std::uint32_t maxDigits) {
    const std::uint32_t pick = below(20);
    std::uint32_t n;
    if (pick < 8) {
      n = below(4);  // around the two-digit boundary
    } else if (pick < 15) {
      n = 4 + below(37);
    } else {
      n = 41 + below(260);
    }
    return n < maxDigits ? n : maxDigits;
  }

  Int next(std::uint32_t maxDigits = 300) { return withDigits(length(maxDigits)); }

  Int withDigits(std::uint32_t n) {
    static constexpr Digit special[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};
    const bool negative = below(2) == 1;
    std::vector<Digit> digits(n);
    switch (below(8)) {
      case 0:
      case 1:
        for (Digit& d : digits) d = special[below(6)];
        break;
      case 2:
        for (std::uint32_t i = 0; i < n;) {
          const Digit fill = below(2) == 1 ? digitMax : 0;
          const std::uint32_t run = 1 + below(12);
          for (std::uint32_t j = 0; j < run && i < n; ++j, ++i) digits[i] = fill;
          if (i < n) digits[i++] = digit();
        }
        break;
      case 3: {
        // +-2^(32n) + delta for a small delta.
        Mpz v;
        mpz_setbit(v.get(), std::uint64_t{32} * n);
        const long delta = static_cast<long>(below(7)) - 3;
        Mpz d(delta);
        mpz_add(v.get(), v.get(), d.get());
        if (negative) mpz_neg(v.get(), v.get());
        return fromMpz(v);
      }
      default:
        for (Digit& d : digits) d = digit();
        break;
    }
    return Int(digits, negative);
  }

 private:
  std::mt19937_64 rng_;
};

// Values at the edges that matter: the inline range ends at -2^32 and 2^32 - 1, the 32- and
// 64-bit machine ranges, and a few longer powers of two and their neighbours.
inline std::vector<Int> boundaryValues() {
  std::vector<Int> values;
  for (const char* text :
       {"0", "1", "2", "3", "7", "0x7FFFFFFF", "0x80000000", "0xFFFFFFFE", "0xFFFFFFFF",
        "0x100000000", "0x100000001", "0x7FFFFFFFFFFFFFFF", "0x8000000000000000",
        "0xFFFFFFFFFFFFFFFF", "0x10000000000000000", "0x10000000000000001", "0xFFFFFFFF00000000",
        "0xFFFFFFFFFFFFFFFFFFFFFFFF", "0x1000000000000000000000000"}) {
    const Int v = big(text);
    values.push_back(v);
    values.push_back(fromMpz([&] {
      Mpz m(text);
      mpz_neg(m.get(), m.get());
      return m;
    }()));
  }
  return values;
}

}  // namespace tarn::testing
