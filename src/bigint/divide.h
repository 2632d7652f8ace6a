#pragma once

// The methods behind lowlevel::divModDigits, which picks one by size (divide.cpp). Both take the
// arguments of divModDigits and give the same quotient and remainder, which are unique.

#include <cstddef>

#include "bigint/digit.h"

namespace tarn::divide {

// Long division, one quotient word per pass over the divisor (lowlevel_divide.cpp).
void schoolbookDivide(Digit* q, std::size_t qLength, Digit* rem, const Digit* u,
                      std::size_t uLength, const Digit* v, std::size_t vLength);

// Division through an approximate reciprocal of the divisor found by Newton's iteration, so that
// every step is a product (divide_newton.cpp).
void newtonDivide(Digit* q, std::size_t qLength, Digit* rem, const Digit* u, std::size_t uLength,
                  const Digit* v, std::size_t vLength);

// The reciprocal floor(B^(2n) / v) of a normalised v of n digits (top bit set, B = 2^32), to
// within a few units, in x[0 .. n + 1] (n + 2 digits; the top one is zero).
void approximateReciprocal(Digit* x, const Digit* v, std::size_t n);

}  // namespace tarn::divide
