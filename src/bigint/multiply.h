#pragma once

// Products of unsigned digit arrays. multiplyDispatch is the one place that picks the method by
// the operands' significant lengths, from the switch sizes in thresholds.h: schoolbook rows,
// Karatsuba's split, Toom-Cook's three- and four-way splits (multiply_toom3.cpp,
// multiply_toom4.cpp), the number-theoretic transform (multiply_ntt.cpp), and blocks of the shorter
// operand for very unbalanced shapes; each method has its own squaring, used when both operands are
// the same number. Every result area is zero on entry to the routines below multiplyDigits.

#include <bit>
#include <cstddef>

#include "bigint/digit.h"
#include "bigint/thresholds.h"

namespace tarn::multiply {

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
// Toom-Cook's three-way split (multiply_toom3.cpp) into a zero area r of la + lb digits, for
// la >= lb > 2 ceil(la / 3); a == b (same array, same length) is a square.
void toom3Multiply(Digit* r, const Digit* a, std::size_t la, const Digit* b, std::size_t lb);
// Toom-Cook's four-way split (multiply_toom4.cpp), likewise, for la >= lb > 3 ceil(la / 4).
void toom4Multiply(Digit* r, const Digit* a, std::size_t la, const Digit* b, std::size_t lb);
// The number-theoretic transform product (multiply_ntt.cpp); only where the compiler has 128-bit
// intermediates (transformAvailable), in the portable build too. r needs la + lb digits, all of
// which are written.
void transformMultiply(Digit* r, const Digit* a, std::size_t la, const Digit* b, std::size_t lb);
void transformSquare(Digit* r, const Digit* a, std::size_t n);
// The product modulo B^k - 1 (B = 2^32) for k a length the transform takes directly (from
// transformModulusDigits), la, lb <= k: all k digits of r are written. It costs a transform of
// half the length of the full product, for callers that know the product's value from its
// residue (the remainder of a division is small).
std::size_t transformModulusDigits(std::size_t digits);
void transformMultiplyModulo(Digit* r, std::size_t k, const Digit* a, std::size_t la,
                             const Digit* b, std::size_t lb);
#if defined(__SIZEOF_INT128__)
inline constexpr bool transformAvailable = std::endian::native == std::endian::little;
#else
inline constexpr bool transformAvailable = false;
#endif

}  // namespace tarn::multiply
