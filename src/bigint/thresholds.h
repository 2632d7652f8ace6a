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
// Divisions by the reciprocal take the products whose lengths sum to at least this modulo
// B^k - 1, through a transform of half the length; below it they form the whole product.
inline constexpr std::size_t transformWrapped = 5000;
// Divisions go through the reciprocal once both the divisor and the quotient have at least
// these many digits.
inline constexpr std::size_t newtonDivisor = 16000;
inline constexpr std::size_t newtonQuotient = 5000;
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
