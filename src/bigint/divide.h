#pragma once

// Division of digit arrays: divideDigits picks the method by size (divide.cpp), from long
// division (lowlevel::divModDigits, the digit layer's loop) up to recursive division and the
// reciprocal method, which are built on products. The methods take the same arguments and give
// the same quotient and remainder, which are unique. This module sits above the digit layer and
// the products: it calls down into lowlevel and multiply, never the other way.

#include <cstddef>

#include "bigint/digit.h"
#include "bigint/lowlevel.h"
#include "bigint/scratch.h"

namespace tarn::divide {

// Division of u by v by the method that suits the lengths: writes the quotient into q (qLength
// digits) and the remainder into the first vLength digits of rem. The requirements are
// lowlevel::divModDigits': uLength >= vLength >= 1, v[vLength-1] != 0,
// uLength - vLength + 1 <= qLength <= uLength + 1 and remLength >= vLength.
void divideDigits(Digit* q, std::size_t qLength, Digit* rem, std::size_t remLength, const Digit* u,
                  std::size_t uLength, const Digit* v, std::size_t vLength);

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

// Long division (lowlevel::divModDigits) with a remainder area of exactly vLength digits, as the
// methods here use it for their base cases.
inline void schoolbookDivide(Digit* q, std::size_t qLength, Digit* rem, const Digit* u,
                             std::size_t uLength, const Digit* v, std::size_t vLength) {
  lowlevel::divModDigits(q, qLength, rem, vLength, u, uLength, v, vLength);
}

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
