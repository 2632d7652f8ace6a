#pragma once

// Number theory on Int: absolute value, bit length, powers, greatest common divisor, least
// common multiple, integer square root. Free functions, so that abs(x), pow(x, 10) and gcd(a, b)
// read as they do for machine integers (found by argument-dependent lookup). Included by int.h.

#include <cstdint>

#include "int.h"

namespace tarn {

// |x|.
inline Int abs(const Int& x) {
  return x.isNegative() ? x.negate() : x;
}

// The number of bits of |x|: 0 for 0, otherwise the n with 2^(n-1) <= |x| < 2^n.
std::uint64_t bitLength(const Int& x) noexcept;

// base^exponent by repeated squaring; pow(x, 0) is 1 for every x, 0 included. Throws
// IntException "Negative exponent" for an exponent below zero, and "pow overflow: exponent too
// big" when the result would reach about 2^31 bits.
Int pow(const Int& base, std::int64_t exponent);

// base^exponent modulo |modulus|, in 0 .. |modulus| - 1, by repeated squaring with a reduction
// after every product, so no intermediate value exceeds modulus^2. Throws IntException "Divide
// by zero" for a zero modulus and "Negative exponent" for an exponent below zero.
Int powMod(const Int& base, const Int& exponent, const Int& modulus);

// The greatest common divisor of |x| and |y|, never negative; gcd(x, 0) is |x|, gcd(0, 0) is 0.
// Lehmer's method up to about two thousand decimal digits, the half-gcd (a recursive reduction
// over the fast products) above.
Int gcd(const Int& x, const Int& y);

// The least common multiple of |x| and |y|, never negative; 0 when either is 0.
Int lcm(const Int& x, const Int& y);

// floor(sqrt(x)) for x >= 0: the largest r with r * r <= x. Throws IntException "Square root of
// a negative number" for x < 0.
Int isqrt(const Int& x);

}  // namespace tarn
