#pragma once

// Stateless loops over digit arrays: the arithmetic floor of the integer library. They know
// nothing of signs; the two's-complement rules of Int are built from them by choosing the fill
// word (0 or 0xFFFFFFFF) that extends a shorter operand.
//
// Conventions: the result array comes first, the digit count last; where two operands have their
// own lengths each has its own count. A result may be the very same array as an input (every
// routine reads a position before it writes it), but partly overlapping arrays are not allowed.
// Carries and borrows are 0 or 1. Only divModDigits allocates (its scratch, cleared before it is
// released). Preconditions are internal checks.

#include <cstddef>

#include "bigint/digit.h"

namespace tarn::lowlevel {

// r = a + b over n digits; returns the carry out.
Digit addDigits(Digit* r, const Digit* a, const Digit* b, std::size_t n) noexcept;
// r (m digits) = a (m digits) + b (n digits, zero-extended); requires m >= n.
Digit addDigitsUnequal(Digit* r, const Digit* a, std::size_t m, const Digit* b,
                       std::size_t n) noexcept;
// r = a + w, w added at index 0 (w may be any 32-bit value); returns the carry out.
Digit addWord(Digit* r, const Digit* a, Digit w, std::size_t n) noexcept;
// r[i] = a[i] + fill + carry, carry into index 0 = carryIn; fill is 0 or 0xFFFFFFFF.
Digit addFill(Digit* r, const Digit* a, Digit fill, Digit carryIn, std::size_t n) noexcept;

Digit subDigits(Digit* r, const Digit* a, const Digit* b, std::size_t n) noexcept;
Digit subDigitsUnequal(Digit* r, const Digit* a, std::size_t m, const Digit* b,
                       std::size_t n) noexcept;
Digit subWord(Digit* r, const Digit* a, Digit w, std::size_t n) noexcept;
Digit subFill(Digit* r, const Digit* a, Digit fill, Digit borrowIn, std::size_t n) noexcept;

// r = 0 - a over n digits; returns 0 when a is zero, else 1.
Digit negateDigits(Digit* r, const Digit* a, std::size_t n) noexcept;

void andDigits(Digit* r, const Digit* a, const Digit* b, std::size_t n) noexcept;
void orDigits(Digit* r, const Digit* a, const Digit* b, std::size_t n) noexcept;
void xorDigits(Digit* r, const Digit* a, const Digit* b, std::size_t n) noexcept;
void notDigits(Digit* r, const Digit* a, std::size_t n) noexcept;
void copyDigits(Digit* r, const Digit* a, std::size_t n) noexcept;
void zeroDigits(Digit* a, std::size_t n) noexcept;

// -1, 0 or +1; compares from the top digit down.
int compareDigits(const Digit* a, const Digit* b, std::size_t n) noexcept;
// a against the n-digit number whose every digit is w.
int compareToFill(const Digit* a, Digit w, std::size_t n) noexcept;
int compareFillTo(Digit w, const Digit* a, std::size_t n) noexcept;
bool equalDigits(const Digit* a, const Digit* b, std::size_t n) noexcept;
bool allZero(const Digit* a, std::size_t n) noexcept;
// n reduced while n > 0 and a[n-1] == w.
std::size_t trimmedLength(const Digit* a, Digit w, std::size_t n) noexcept;
inline std::size_t significantLength(const Digit* a, std::size_t n) noexcept {
  return trimmedLength(a, 0, n);
}

// r = a * w; returns the carry word (the digit above r).
Digit mulWord(Digit* r, const Digit* a, Digit w, std::size_t n) noexcept;
// q = a / d from the top down; returns the remainder. Requires d != 0.
Digit divWord(Digit* q, const Digit* a, Digit d, std::size_t n) noexcept;

// Shift by s bits, 0 <= s <= 31. Left returns the bits shifted out of the top as a number;
// right returns the bits shifted out of the bottom placed at the top of a word.
Digit shiftLeftBits(Digit* r, const Digit* a, unsigned s, std::size_t n) noexcept;
Digit shiftRightBits(Digit* r, const Digit* a, unsigned s, std::size_t n) noexcept;

// q = floor(u / v) for a quotient below 2^32, which holds when uLength == n, or uLength == n + 1
// and u[n] < v[n - 1]; r (n + 1 digits) gets u - q v. Requires n >= 3 and v[n - 1] != 0.
Digit divideShortQuotient(Digit* r, const Digit* u, std::size_t uLength, const Digit* v,
                          std::size_t n) noexcept;

// Long division of u by v (Knuth's algorithm D on 64-bit words where the machine has 128-bit
// intermediates, on digits otherwise): writes the quotient into q (qLength digits) and the
// remainder into the first vLength digits of rem. Requires uLength >= vLength >= 1,
// v[vLength-1] != 0, uLength - vLength + 1 <= qLength <= uLength + 1 and remLength >= vLength.
// Its cost is the quotient length times the divisor length: divide::divideDigits picks it or
// the faster methods for long operands.
void divModDigits(Digit* q, std::size_t qLength, Digit* rem, std::size_t remLength, const Digit* u,
                  std::size_t uLength, const Digit* v, std::size_t vLength);

}  // namespace tarn::lowlevel
