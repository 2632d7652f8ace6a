#pragma once

// Products of unsigned digit arrays: schoolbook below karatsubaThreshold digits of combined
// significant length (karatsubaSquareThreshold digits for squares), Karatsuba's split above it, and
// dedicated squaring when both operands are the same number. Every result area is zero on entry to
// the routines below multiplyDigits.

#include <cstddef>

#include "bigint/digit.h"

namespace tarn::multiply {

// Products whose significant lengths sum to less than karatsubaThreshold are schoolbook; squares
// of fewer than karatsubaSquareThreshold digits too. Measured (release, int_bench, x86-64) with
// the 64-bit schoolbook rows: threshold 10 / 48 / 64 / 96 / 128 gave 1000 x 1000 digits in
// 342 / 89 / 82 / 73 / 77 us and 10000 x 10000 in 18.8 / 3.28 / 3.26 / 2.92 / 2.93 ms; squares
// with 64 / 96 / 128 digits gave 1000 digits in 50 / 50 / 54 us and 10000 in 2.11 / 1.98 /
// 1.99 ms. The schoolbook square does half the digit products, hence its higher threshold.
inline constexpr std::size_t karatsubaThreshold = 96;
inline constexpr std::size_t karatsubaSquareThreshold = 96;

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
