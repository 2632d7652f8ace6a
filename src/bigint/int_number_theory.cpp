// Number theory on Int over the library's own multiplication and division: whatever algorithm
// those pick for a size, these get.

#include <bit>
#include <cstdint>
#include <utility>

#include "bigint/check.h"
#include "bigint/gcd_reduce.h"
#include "bigint/int.h"
#include "bigint/isqrt_karatsuba.h"

namespace tarn {

namespace {

// The longest result pow builds, in bits: the limit of a left shift too.
constexpr std::uint64_t maxResultBits = 0x7FFFFFFFu;

// Binary gcd of two machine words (Stein): shifts and subtractions only.
std::uint64_t gcdWords(std::uint64_t a, std::uint64_t b) noexcept {
  if (a == 0) return b;
  if (b == 0) return a;
  const int shift = std::countr_zero(a | b);
  a >>= std::countr_zero(a);
  do {
    b >>= std::countr_zero(b);
    if (a > b) std::swap(a, b);
    b -= a;
  } while (b != 0);
  return a << shift;
}

}  // namespace

std::uint64_t bitLength(const Int& x) noexcept {
  const Digit* d = x.digits();
  const std::uint32_t n = x.size();
  const Digit sign = x.signDigit();
  // The digit below the sign digit holds the top bit (normal form), except in two-digit values,
  // where that digit may equal the fill.
  const Digit top = d[n - 2] ^ sign;
  const std::uint64_t complementBits = std::uint64_t{n - 2} * 32 + std::bit_width(top);
  if (sign == 0) return complementBits;
  // For x < 0 that is the bit length of ~x = |x| - 1. |x| has one bit more exactly when it is a
  // power of two, that is when ~x is all ones up to its top bit: when the low complementBits
  // bits of x are all zero.
  for (std::uint32_t i = 0; i < n - 2; ++i) {
    if (d[i] != 0) return complementBits;
  }
  const Digit low = d[n - 2];
  const unsigned lowBits = static_cast<unsigned>(complementBits - std::uint64_t{n - 2} * 32);
  const Digit mask = lowBits >= 32 ? digitMax : (Digit{1} << lowBits) - 1;
  return (low & mask) == 0 ? complementBits + 1 : complementBits;
}

Int pow(const Int& base, std::int64_t exponent) {
  if (exponent < 0) throw IntException("Negative exponent");
  if (exponent == 0) return Int::one;
  // 0, 1 and -1 stay small for any exponent.
  if (base.isZero() || base.equalsInt(1)) return base;
  if (base.equalsInt(-1)) return (exponent & 1) != 0 ? base : Int::one;
  const std::uint64_t bits = bitLength(base);
  const auto e = static_cast<std::uint64_t>(exponent);
  // |base|^e has more than (bits - 1) * e bits.
  if (e > maxResultBits / (bits - 1 == 0 ? 1 : bits - 1)) {
    throw IntException("pow overflow: exponent too big");
  }
  // A power of two is a shift.
  const Int magnitude = abs(base);
  if (bits > 1 && bitLength(magnitude.subtractInt(1)) < bits) {
    Int result = Int::one << Int((bits - 1) * e);
    return base.isNegative() && (e & 1) != 0 ? result.negate() : result;
  }
  // Left to right: square for every bit of e, and multiply by the (short) base for each one.
  Int result = base;
  for (int bit = std::bit_width(e) - 2; bit >= 0; --bit) {
    result = result.multiply(result);
    if (((e >> bit) & 1) != 0) result = result.multiply(base);
  }
  return result;
}

Int powMod(const Int& base, const Int& exponent, const Int& modulus) {
  if (modulus.isZero()) throw IntException("Divide by zero");
  if (exponent.isNegative()) throw IntException("Negative exponent");
  const Int m = abs(modulus);
  const auto reduce = [&m](const Int& v) {
    Int remainder;
    Int::divMod(v, m, remainder, Rounding::floor);
    return remainder;
  };
  if (m.equalsInt(1)) return Int::zero;
  const Int b = reduce(base);
  Int result = Int::one;
  for (std::uint64_t bit = bitLength(exponent); bit-- > 0;) {
    result = reduce(result.multiply(result));
    const Digit digit = exponent.digitAt(static_cast<std::uint32_t>(bit / 32));
    if (((digit >> (bit % 32)) & 1) != 0) result = reduce(result.multiply(b));
  }
  return result;
}

Int gcd(const Int& x, const Int& y) {
  Int a = abs(x);
  Int b = abs(y);
  if (a < b) a.swap(b);
  // Long pairs are halved by the half-gcd, or by a division where b is already much shorter.
  while (b.size() - 1 > thresholds::halfGcd) {
    if (!gcdreduce::halfGcdReduce(a, b)) {
      Int remainder;
      Int::divMod(a, b, remainder, Rounding::truncate);
      a = std::move(b);
      b = std::move(remainder);
    }
  }
  gcdreduce::Magnitude big = gcdreduce::magnitudeOf(a);
  gcdreduce::Magnitude small = gcdreduce::magnitudeOf(b);
  gcdreduce::lehmerReduce(big, small, 64, nullptr);
  a = gcdreduce::valueOf(big);
  b = gcdreduce::valueOf(small);
  if (b.isZero()) return a;
  if (!a.fitsUlong()) {
    Int remainder;
    Int::divMod(a, b, remainder, Rounding::truncate);
    a = std::move(remainder);
  }
  return Int(gcdWords(a.toUlong(), b.toUlong()));
}

Int lcm(const Int& x, const Int& y) {
  if (x.isZero() || y.isZero()) return Int::zero;
  const Int a = abs(x);
  return a.divide(gcd(a, y)).multiply(abs(y));
}

Int isqrt(const Int& x) {
  if (x.isNegative()) throw IntException("Square root of a negative number");
  Int root = isqrtreduce::root(x);
  TARN_CHECK("bigint_int", root.multiply(root) <= x && root.addInt(1).multiply(root.addInt(1)) > x);
  return root;
}

}  // namespace tarn
