#pragma once

// The operand sizes, in 32-bit digits, at which the digit routines switch method. Each
// dispatcher (multiplyDispatch, squareDigits, divModDigits, the decimal conversion, gcd) reads them
// from here and nowhere else. They were measured on x86-64 in the release build, by timing the
// methods on either side of each switch against each other; the block between the markers is
// rewritten by bench/tune_thresholds.py, which times the operation with each candidate value of
// a threshold in turn and keeps the one that is fastest over sizes around the candidates.

#include <cstddef>

namespace tarn::thresholds {

// BEGIN TUNED
// Products whose significant lengths sum to less than this are schoolbook.
inline constexpr std::size_t karatsuba = 192;
// Squares of fewer digits than this are schoolbook.
inline constexpr std::size_t karatsubaSquare = 192;
// Products whose lengths sum to at least this are split three ways (Toom-Cook), when the
// shorter operand has more than two thirds of the longer one's length.
inline constexpr std::size_t toom3 = 800;
// Squares of at least this many digits are split three ways.
inline constexpr std::size_t toom3Square = 500;
// Products whose lengths sum to at least this are split four ways, when the shorter operand
// has more than three quarters of the longer one's length.
inline constexpr std::size_t toom4 = 4000;
// Squares of at least this many digits are split four ways.
inline constexpr std::size_t toom4Square = 3000;
// Products whose lengths sum to at least this go through the number-theoretic transform, when
// the shorter operand has more than two thirds of the longer one's length (the shapes Toom-Cook
// takes below it).
inline constexpr std::size_t transform = 13750;
// Products of other shapes go through the transform when their lengths sum to at least this
// and the shorter one has at least transformShorter digits.
inline constexpr std::size_t transformUnbalanced = 5000;
inline constexpr std::size_t transformShorter = 1500;
// Squares of at least this many digits go through the transform.
inline constexpr std::size_t transformSquare = 6250;
// The same four for the transform on vector units (multiply_vector.cpp), where the processor has
// them: it overtakes Toom-Cook at a tenth of the integer transform's sizes. Measured by timing
// the transform against Toom-Cook called directly at 600 to 7000 digits an operand: products
// 0.82 times Toom-Cook's time at 800 + 800 digits and 0.62 at 2000 + 2000, squares 0.97 at 1000
// digits; 3000 x 800 and 4000 x 1000 took 0.55 and 0.44 times the dispatcher's other choice.
inline constexpr std::size_t vectorTransform = 1400;
inline constexpr std::size_t vectorTransformUnbalanced = 2500;
inline constexpr std::size_t vectorTransformShorter = 600;
inline constexpr std::size_t vectorTransformSquare = 1000;
// The integer transform's product switches in the portable build (the WebAssembly module), where
// each 64 x 64-bit product is a call: measured under Node on products of n-digit decimal numbers,
// the transform took 0.85 times Toom-Cook's time from 130000 decimal digits an operand (13500
// digits), 1.3 times at 100000. Its squares win from the native size on (0.74 at 70000 decimal
// digits, 7300 digits).
inline constexpr std::size_t portableTransform = 27000;
inline constexpr std::size_t portableTransformUnbalanced = 10000;
inline constexpr std::size_t portableTransformShorter = 3000;
// Divisions by the reciprocal take the products whose lengths sum to at least this modulo
// B^k - 1, through a transform of half the length; below it they form the whole product.
inline constexpr std::size_t transformWrapped = 5000;
// Divisions go through the reciprocal once both the divisor and the quotient have at least
// these many digits. Measured with the vector transform (2n by n decimal digits, against
// 16000 and 5000, the integer transform's values): at n = 10^5 the division took 0.74 times
// as long, at 5 10^4 0.9 times, the same from 2 10^5 on.
inline constexpr std::size_t newtonDivisor = 4000;
inline constexpr std::size_t newtonQuotient = 2000;
// The same for a divisor that is used again and again, whose reciprocal is found once.
inline constexpr std::size_t newtonRepeated = 1500;
// Below the reciprocal method, divisions go through recursive division once both the divisor and
// the quotient have at least these many digits; its halves of fewer than recursiveBase quotient
// digits are long divisions.
inline constexpr std::size_t recursiveDivisor = 120;
inline constexpr std::size_t recursiveQuotient = 120;
inline constexpr std::size_t recursiveBase = 60;
// Reciprocals of at most this many digits are found by long division.
inline constexpr std::size_t reciprocalBase = 64;
// Gcds of operands longer than this reduce by the half-gcd; its recursion reduces pairs of at
// most halfGcdBase digits by Lehmer's method. Measured by timing gcd of a c and b c at 250 to
// 1000 digits for each pair of candidates (150..400 and 60..100): at 350 and 600 digits these
// were some 15% faster than Lehmer alone and no slower than the other pairs.
inline constexpr std::size_t halfGcd = 200;
inline constexpr std::size_t halfGcdBase = 60;
// END TUNED

}  // namespace tarn::thresholds
