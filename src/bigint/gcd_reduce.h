#pragma once

// The reductions behind gcd (int_number_theory.cpp), which picks one by size: Lehmer's method
// (gcd_lehmer.cpp) for operands of up to about two thousand decimal digits, the half-gcd
// (gcd_half.cpp) above. Both replace a pair (a, b) by a smaller pair with the same greatest common
// divisor.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bigint/digit.h"
#include "bigint/int.h"
#include "bigint/thresholds.h"
#include "bigint/wipe.h"

namespace tarn::gcdreduce {

// A magnitude in a digit vector, cleared when it is freed: least significant first, no sign
// digit, no high zero digits (zero is empty).
using Magnitude = WipedVector<Digit>;

Magnitude magnitudeOf(const Int& nonNegative);
Int valueOf(const Magnitude& m);
std::uint64_t bitLength(const Magnitude& m) noexcept;

// The product of the Euclidean steps taken: (a, b) on entry = M (a, b) on return, for
// M = [[m00, m01], [m10, m11]]. Every step is the matrix [[q, 1], [1, 0]], so the entries are
// non-negative and the determinant is (-1)^steps.
struct Cofactors {
  Magnitude m00{1}, m01, m10, m11{1};
  std::uint64_t steps = 0;
};

// Lehmer's reduction of a >= b: exact Euclidean steps until b has at most stopBits bits
// (stopBits >= 64), a >= b on return. With cofactors, every step is also multiplied into
// *cofactors on the right.
void lehmerReduce(Magnitude& a, Magnitude& b, std::uint64_t stopBits, Cofactors* cofactors);

// Reduces a >= b >= 0 (both long) to a pair a >= b >= 0 of about half the length by the
// half-gcd, the greatest common divisor unchanged, b shorter than it was. Returns false, the
// pair unchanged, when it cannot shorten b (b is already about half as long as a or shorter),
// so that the caller divides instead.
bool halfGcdReduce(Int& a, Int& b);

}  // namespace tarn::gcdreduce
