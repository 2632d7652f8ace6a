#pragma once

// The methods behind lowlevel::divModDigits, which picks one by size (divide.cpp). Both take the
// arguments of divModDigits and give the same quotient and remainder, which are unique.

#include <cstddef>

#include "bigint/digit.h"
#include "bigint/scratch.h"

namespace tarn::divide {

// A divisor made ready for the reciprocal method: shifted until its top bit is set, with the
// reciprocal of its top `precision` digits. Preparing it is most of the cost of one division of
// 2n by n digits, so a divisor used many times (the powers of ten of the decimal conversion) is
// prepared once.
struct Divisor {
  std::size_t length = 0;
  unsigned shift = 0;
  Scratch<Digit> normalised;
  std::size_t precision = 0;
  Scratch<Digit> reciprocal;  // precision + 2 digits
};

// Prepares v (n digits, top digit not zero) with the reciprocal of its top `precision` digits
// (1 <= precision <= n).
void prepareDivisor(Divisor& d, const Digit* v, std::size_t n, std::size_t precision);

// The dividend u shifted left by the divisor's normalising shift, with a digit more for the bits
// shifted out: the chunked methods reduce it in place to the (shifted) remainder.
Scratch<Digit> shiftedDividend(const Digit* u, std::size_t uLength, unsigned shift);

// Long division, one quotient word per pass over the divisor (lowlevel_divide.cpp).
void schoolbookDivide(Digit* q, std::size_t qLength, Digit* rem, const Digit* u,
                      std::size_t uLength, const Digit* v, std::size_t vLength);

// Recursive division: the quotient in halves, each from a division of half the size and a
// product (divide_recursive.cpp).
void recursiveDivide(Digit* q, std::size_t qLength, Digit* rem, const Digit* u, std::size_t uLength,
                     const Digit* v, std::size_t vLength);

// Division through an approximate reciprocal of the divisor found by Newton's iteration, so that
// every step is a product (divide_newton.cpp).
void newtonDivide(Digit* q, std::size_t qLength, Digit* rem, const Digit* u, std::size_t uLength,
                  const Digit* v, std::size_t vLength);
// The same with a prepared divisor, whose precision must be at least min(n, quotient + 2) for
// quotients of up to n digits... any precision works; less than that costs correction passes.
void newtonDivide(Digit* q, std::size_t qLength, Digit* rem, const Digit* u, std::size_t uLength,
                  const Divisor& d);

// divModDigits for a divisor that is used again and again: the reciprocal method with the
// divisor prepared on its first use (with full precision), long division where that is faster.
void divModRepeated(Digit* q, std::size_t qLength, Digit* rem, const Digit* u, std::size_t uLength,
                    const Digit* v, std::size_t vLength, Divisor& d);

// The reciprocal floor(B^(2n) / v) of a normalised v of n digits (top bit set, B = 2^32), to
// within a few units, in x[0 .. n + 1] (n + 2 digits; the top one is zero).
void approximateReciprocal(Digit* x, const Digit* v, std::size_t n);

}  // namespace tarn::divide
