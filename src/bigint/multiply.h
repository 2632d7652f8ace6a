#pragma once

// Products of unsigned digit arrays: schoolbook below karatsubaThreshold digits of combined
// significant length, Karatsuba's split above it, and dedicated squaring when both operands are
// the same number. Every result area is zero on entry to the routines below multiplyDigits.

#include <cstddef>

#include "bigint/digit.h"

namespace tarn::multiply {

inline constexpr std::size_t karatsubaThreshold = 10;

// r (rLength digits, rLength >= aLength + bLength) = a * b; digits above the product are zero.
void multiplyDigits(Digit* r, std::size_t rLength, const Digit* a, std::size_t aLength,
                    const Digit* b, std::size_t bLength);
void multiplyDispatch(Digit* r, const Digit* a, std::size_t aLength, const Digit* b,
                      std::size_t bLength);
void schoolbookMultiply(Digit* r, const Digit* a, std::size_t la, const Digit* b, std::size_t lb);
void karatsubaMultiply(Digit* r, const Digit* a, std::size_t la, const Digit* b, std::size_t lb);
void squareDigits(Digit* r, const Digit* a, std::size_t n);
void schoolbookSquare(Digit* r, const Digit* a, std::size_t n);
void karatsubaSquare(Digit* r, const Digit* a, std::size_t n);

}  // namespace tarn::multiply
