// The half-gcd: a pair of n bits reduced to about n/2 bits by a matrix found from the pair's
// leading half, recursively, so that the cost is that of O(log n) products of the sizes involved
// instead of Lehmer's n^2. The recursion follows Möller's formulation of Schönhage's algorithm
// ("On Schönhage's algorithm and subquadratic integer gcd computation", Math. Comp. 77, 2008):
// reduce the top half of the bits, apply the matrix to the whole pair, reduce the top of what is
// left, apply again, and finish with a few plain steps.
//
// Unlike the paper, the reduction does not depend on the matrix being exactly the product of the
// Euclidean quotients of the whole pair: every matrix here has determinant +1 or -1, so the pair
// it gives has the same gcd as the one it came from whatever the quotients were, and a pair that
// comes out negative or in the wrong order (a quotient of the leading bits that differs from the
// true one, which the margin below makes rare) is made non-negative and ordered by negating or
// swapping, with the matrix following along. The result is exact in every case; only the
// speed relies on the leading bits.

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

#include "bigint/check.h"
#include "bigint/gcd_reduce.h"
#include "bigint/int_number_theory.h"
#include "bigint/magnitude.h"
#include "bigint/residue.h"

namespace tarn::gcdreduce {

namespace {

// Bits kept above the half: a reduction of n bits stops at n/2 + margin, where the quotients of
// the leading bits are still, with rare exceptions, those of the whole pair.
constexpr std::uint64_t margin = 64;

// (A, B) = M (a, b) for the pair (A, B) that a reduction started from and the pair (a, b) it
// reached; determinant is det(M), +1 or -1.
struct Matrix {
  Int m00 = Int::one, m01, m10, m11 = Int::one;
  int determinant = 1;
  bool identity() const {
    return m01.isZero() && m10.isZero() && m00.equalsInt(1) && m11.equalsInt(1);
  }
};

Matrix product(const Matrix& x, const Matrix& y) {
  if (x.identity()) return y;
  if (y.identity()) return x;
  return {x.m00 * y.m00 + x.m01 * y.m10, x.m00 * y.m01 + x.m01 * y.m11,
          x.m10 * y.m00 + x.m11 * y.m10, x.m10 * y.m01 + x.m11 * y.m11,
          x.determinant * y.determinant};
}

Matrix matrixOf(const Cofactors& c) {
  return {valueOf(c.m00), valueOf(c.m01), valueOf(c.m10), valueOf(c.m11),
          (c.steps & 1) != 0 ? -1 : 1};
}

// x mod p in 0 .. p - 1, for the internal checks.
std::uint64_t residueOf(const Int& x, std::uint64_t p) {
  const MagnitudeView m(x);
  const std::uint64_t r = residue::of(m.digits(), m.length(), p);
  return m.negative() && r != 0 ? p - r : r;
}

// Whether (A, B) = M (a, b) and det(M) is as recorded, modulo the check primes: a wrong matrix
// or a wrong pair fails it with overwhelming probability, at the cost of a pass over the digits.
[[maybe_unused]] bool relationHolds(const Int& A, const Int& B, const Matrix& m, const Int& a,
                                    const Int& b) {
  for (std::uint64_t p : residue::checkPrimes) {
    const std::uint64_t m00 = residueOf(m.m00, p), m01 = residueOf(m.m01, p);
    const std::uint64_t m10 = residueOf(m.m10, p), m11 = residueOf(m.m11, p);
    const std::uint64_t ra = residueOf(a, p), rb = residueOf(b, p);
    if ((m00 * ra % p + m01 * rb % p) % p != residueOf(A, p)) return false;
    if ((m10 * ra % p + m11 * rb % p) % p != residueOf(B, p)) return false;
    const std::uint64_t det = (m00 * m11 % p + p - m01 * m10 % p) % p;
    if (det != (m.determinant > 0 ? 1 : p - 1)) return false;
  }
  return true;
}

// (a, b) = M^-1 (a, b), where M^-1 = det(M) [[m11, -m01], [-m10, m00]].
void applyInverse(const Matrix& m, Int& a, Int& b) {
  Int nextA = m.m11 * a - m.m01 * b;
  Int nextB = m.m00 * b - m.m10 * a;
  if (m.determinant < 0) {
    nextA = -nextA;
    nextB = -nextB;
  }
  a = std::move(nextA);
  b = std::move(nextB);
}

// Makes a >= b >= 0 by negating and swapping, with the columns of m following, so that
// (A, B) = M (a, b) still holds.
void order(Matrix& m, Int& a, Int& b) {
  if (a.isNegative()) {
    a = -a;
    m.m00 = -m.m00;
    m.m10 = -m.m10;
    m.determinant = -m.determinant;
  }
  if (b.isNegative()) {
    b = -b;
    m.m01 = -m.m01;
    m.m11 = -m.m11;
    m.determinant = -m.determinant;
  }
  if (a < b) {
    a.swap(b);
    m.m00.swap(m.m01);
    m.m10.swap(m.m11);
    m.determinant = -m.determinant;
  }
}

// The low `digits` digits of a non-negative x.
Int lowDigits(const Int& x, std::uint32_t digits) {
  const std::uint32_t n = std::min(digits, x.size() - 1);
  return Int(std::span<const Digit>(x.digits(), n), false);
}

// (a, b) = (b, a mod b), the step [[q, 1], [1, 0]] multiplied into m on the right.
void euclideanStep(Matrix& m, Int& a, Int& b, bool withMatrix) {
  Int remainder;
  const Int quotient = Int::divMod(a, b, remainder, Rounding::truncate);
  a = std::move(b);
  b = std::move(remainder);
  if (!withMatrix) return;
  Int m00 = quotient * m.m00 + m.m01;
  m.m01 = std::exchange(m.m00, std::move(m00));
  Int m10 = quotient * m.m10 + m.m11;
  m.m11 = std::exchange(m.m10, std::move(m10));
  m.determinant = -m.determinant;
}

// Reduces (a, b) by the matrix that reduces their leading part from digit `shift` up,
// recursively: (a, b) = M'^-1 (a, b), and m = m M'. The leading part (A, B) = (a, b) >> shift
// goes to (A', B') = M'^-1 (A, B), so the whole pair goes to (A', B') B^shift + M'^-1 (a low,
// b low): a product by the matrix of the low digits only.
void reduceLeading(Matrix& m, Int& a, Int& b, std::uint32_t shift, bool withMatrix);

// Reduces a >= b >= 0 of n bits until b has at most n/2 + margin bits, returning the matrix
// when withMatrix (the outermost call does not need it).
Matrix halfGcd(Int& a, Int& b, bool withMatrix) {
  Matrix m;
  const std::uint64_t n = bitLength(a);
  const std::uint64_t stop = n / 2 + margin;
  if (bitLength(b) <= stop) return m;
  if (a.size() - 1 <= thresholds::halfGcdBase) {
    Magnitude x = magnitudeOf(a), y = magnitudeOf(b);
    Cofactors cofactors;
    lehmerReduce(x, y, stop, withMatrix ? &cofactors : nullptr);
    a = valueOf(x);
    b = valueOf(y);
    return withMatrix ? matrixOf(cofactors) : m;
  }
  // The leading half of the bits, word-aligned, reduced to a quarter: (a, b) to about 3n/4.
  reduceLeading(m, a, b, static_cast<std::uint32_t>(n / 64), withMatrix);
  if (bitLength(b) <= stop) return m;
  // One division between the halves: it settles a long quotient, and it guarantees progress
  // when the leading half could not be reduced.
  euclideanStep(m, a, b, withMatrix);
  if (bitLength(b) <= stop) return m;
  // The leading 2 (k - stop) bits of the k left, whose reduction to half takes the whole to
  // about stop bits.
  const std::uint64_t k = bitLength(a);
  if (k > stop) {
    const std::uint64_t top = 2 * (k - stop);
    const auto shift = static_cast<std::uint32_t>(top < k ? (k - top) / 32 : 0);
    if (shift > 0) reduceLeading(m, a, b, shift, withMatrix);
  }
  // What the leading bits could not settle, by Lehmer's steps.
  if (bitLength(b) > stop) {
    Magnitude x = magnitudeOf(a), y = magnitudeOf(b);
    Cofactors cofactors;
    lehmerReduce(x, y, stop, withMatrix ? &cofactors : nullptr);
    a = valueOf(x);
    b = valueOf(y);
    if (withMatrix) m = product(m, matrixOf(cofactors));
  }
  return m;
}

void reduceLeading(Matrix& m, Int& a, Int& b, std::uint32_t shift, bool withMatrix) {
  const Int bits = Int(std::uint64_t{shift} * 32);
  Int leadingA = a >> bits, leadingB = b >> bits;
  const Int originalA = leadingA, originalB = leadingB;
  Matrix step = halfGcd(leadingA, leadingB, true);
  TARN_CHECK("bigint_gcd", relationHolds(originalA, originalB, step, leadingA, leadingB));
  if (step.identity()) return;
  Int lowA = lowDigits(a, shift), lowB = lowDigits(b, shift);
  applyInverse(step, lowA, lowB);
  const Int originalFullA = a, originalFullB = b;
  a = (leadingA << bits) + lowA;
  b = (leadingB << bits) + lowB;
  order(step, a, b);
  TARN_CHECK("bigint_gcd", relationHolds(originalFullA, originalFullB, step, a, b));
  if (withMatrix) m = product(m, step);
}

}  // namespace

bool halfGcdReduce(Int& a, Int& b) {
  const std::uint64_t bBits = bitLength(b);
  if (bBits <= bitLength(a) / 2 + margin) return false;
  // The division between the halves shortens b on every call that gets this far. Should
  // quotients of the leading bits that were not the pair's have lengthened it first, the pair
  // is put back and the caller divides: every call of the caller's loop shortens b.
  const Int originalA = a, originalB = b;
  halfGcd(a, b, false);
  if (bitLength(b) < bBits) return true;
  a = originalA;
  b = originalB;
  return false;
}

}  // namespace tarn::gcdreduce
