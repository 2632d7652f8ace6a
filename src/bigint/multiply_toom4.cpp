// Toom-Cook's four-way product: each operand is cut into four parts of k digits,
// a = a0 + a1 X + a2 X^2 + a3 X^3 with X = B^k, and the product polynomial c0 + ... + c6 X^6 is
// recovered from its values at the seven points 0, 1, -1, 2, -2, 1/2 and infinity (the point
// set of Bodrato and Zanoni's Toom-4, "Integer and polynomial multiplication: towards optimal
// Toom-Cook matrices", ISSAC 2007): seven products of about k digits where Toom-3 on the same
// operands makes five of 4k/3. The value at 1/2 is taken homogeneously, as 2^6 c(1/2) =
// (8 a0 + 4 a1 + 2 a2 + a3)(8 b0 + 4 b1 + 2 b2 + b3), so every evaluation is an integer.
//
// The interpolation is not the sequence of that paper but a plain elimination of this file's
// own, which splits the values at +-1 and +-2 into their even and odd parts:
//   E1 = (c(1) + c(-1)) / 2 = c0 + c2 + c4 + c6      O1 = (c(1) - c(-1)) / 2 = c1 + c3 + c5
//   E2 = (c(2) + c(-2)) / 2 = c0 + 4c2 + 16c4 + 64c6  O2 = (c(2) - c(-2)) / 4 = c1 + 4c3 + 16c5
// The even coefficients follow from E1 and E2 once c0 and c6 are taken off (one exact division
// by 3); 2^6 c(1/2) less its even part, halved, is H = 16c1 + 4c3 + c5, and the odd ones come
// from O1, O2 and H with exact divisions by 9 and twice by 15:
//   P = O2 - O1 = 3c3 + 15c5,  Q = H - O1 = 15c1 + 3c3,  c3 = (15 O1 - P - Q) / 9,
//   c5 = (P - 3c3) / 15,  c1 = (Q - 3c3) / 15.
// Every division and every right shift is exact (each quantity divided is a multiple of a
// coefficient, so not negative); the values at -1 and -2 can be negative, so the intermediates
// are two's complement values of one width (multiply_signed.h). The values at 0 and infinity
// are formed in their final places in r and read from there. A square (a == b) evaluates its
// operand once and makes seven squares.

#include <algorithm>
#include <cstddef>

#include "bigint/check.h"
#include "bigint/lowlevel.h"
#include "bigint/multiply.h"
#include "bigint/multiply_signed.h"
#include "bigint/residue.h"

namespace tarn::multiply {

namespace {

// The values at 1, -1, 2, -2 and (times 8) at 1/2 of x0 + x1 X + x2 X^2 + x3 X^3 (x cut at k, 2k
// and 3k), into at[0..4]; even and odd are work values of the same width.
void evaluate(const Digit* x, std::size_t lx, std::size_t k, SignedDigits* at, SignedDigits& even,
              SignedDigits& odd) {
  const Digit* const x0 = x;
  const Digit* const x1 = x + k;
  const Digit* const x2 = x + 2 * k;
  const Digit* const x3 = x + 3 * k;
  const std::size_t l3 = lx - 3 * k;
  // At +-1: (x0 + x2) +- (x1 + x3).
  even.add(x0, k);
  even.add(x2, k);
  odd.add(x1, k);
  odd.add(x3, l3);
  at[0].assignSum(even, odd);
  at[1].assignDifference(even, odd);
  // At +-2: (x0 + 4 x2) +- 2 (x1 + 4 x3).
  even.assignShifted(x2, k, 2);
  even.add(x0, k);
  odd.assignShifted(x3, l3, 2);
  odd.add(x1, k);
  odd.shiftLeft(1);
  at[2].assignSum(even, odd);
  at[3].assignDifference(even, odd);
  // 8 x(1/2) = ((2 x0 + x1) 2 + x2) 2 + x3.
  at[4].add(x0, k);
  at[4].shiftLeft(1);
  at[4].add(x1, k);
  at[4].shiftLeft(1);
  at[4].add(x2, k);
  at[4].shiftLeft(1);
  at[4].add(x3, l3);
}

}  // namespace

void toom4Multiply(Digit* r, const Digit* a, std::size_t la, const Digit* b, std::size_t lb) {
  TARN_CHECK("multiply", la >= lb);
  const std::size_t k = (la + 3) / 4;
  TARN_CHECK("multiply", lb > 3 * k);
  const bool same = a == b && la == lb;
  // The evaluations are below 15 X and the products below 225 X^2 in magnitude, and no value
  // of the interpolation is larger; two digits above k, and six above 2k, leave room for them
  // and the sign.
  const std::size_t e = k + 2;      // width of the evaluations
  const std::size_t w = 2 * e + 2;  // width of the products and the interpolation
  const std::size_t total = la + lb;

  // One zeroed array: five evaluations of each operand, two work values, the five products at
  // 1, -1, 2, -2 and 1/2 and one work value of the interpolation.
  SignedScratch scratch(12 * e + 6 * w);
  const auto take = [&scratch](std::size_t width) { return scratch.take(width); };
  SignedDigits atA[5] = {take(e), take(e), take(e), take(e), take(e)};
  SignedDigits atB[5] = {take(e), take(e), take(e), take(e), take(e)};
  SignedDigits even = take(e), odd = take(e);
  SignedDigits v1 = take(w), vMinus1 = take(w), v2 = take(w), vMinus2 = take(w), vHalf = take(w);
  SignedDigits work = take(w);
  evaluate(a, la, k, atA, even, odd);
  if (!same) {
    even.clear();
    odd.clear();
    evaluate(b, lb, k, atB, even, odd);
  }
  // The products go to zero areas: the scratch array was handed out zero.
  SignedDigits* const values[5] = {&v1, &vMinus1, &v2, &vMinus2, &vHalf};
  for (std::size_t i = 0; i < 5; ++i)
    signedProduct(*values[i], atA[i], same ? atA[i] : atB[i], same);

  // c0 and c6 in their places in r (which is zero): digits [0, 2k) and [6k, la + lb).
  const Digit* const c0 = r;
  const Digit* const c6 = r + 6 * k;
  const std::size_t c0Length = 2 * k;
  const std::size_t c6Length = total - 6 * k;
  multiplyDispatch(r, a, k, b, k);
  multiplyDispatch(r + 6 * k, a + 3 * k, la - 3 * k, b + 3 * k, lb - 3 * k);

  // Even and odd parts: v1 = E1 and vMinus1 = O1, v2 = E2 and vMinus2 = O2.
  vMinus1.assignDifference(v1, vMinus1);  // c(1) - c(-1) = 2 O1
  vMinus1.shiftRight(1);
  v1.subtract(vMinus1);
  vMinus2.assignDifference(v2, vMinus2);  // c(2) - c(-2) = 4 O2
  vMinus2.shiftRight(1);
  v2.subtract(vMinus2);
  vMinus2.shiftRight(1);

  // The even coefficients: v1 = c2 + c4 and v2 = c2 + 4 c4, then c4 and c2.
  v1.subtract(c0, c0Length);
  v1.subtract(c6, c6Length);
  v2.subtract(c0, c0Length);
  work.assignShifted(c6, c6Length, 6);
  v2.subtract(work);
  v2.shiftRight(2);
  v2.subtract(v1);  // 3 c4
  v2.divideExact(3);
  v1.subtract(v2);
  SignedDigits& c2 = v1;
  SignedDigits& c4 = v2;

  // H = (2^6 c(1/2) - 64 c0 - 16 c2 - 4 c4 - c6) / 2 in vHalf, the even part by Horner's rule.
  work.assignShifted(c0, c0Length, 2);
  work.add(c2);
  work.shiftLeft(2);
  work.add(c4);
  work.shiftLeft(2);
  vHalf.subtract(work);
  vHalf.subtract(c6, c6Length);
  vHalf.shiftRight(1);

  // The odd coefficients from O1, O2 and H: vMinus2 = P, vHalf = Q, then c3, c5 and c1.
  vMinus2.subtract(vMinus1);
  vHalf.subtract(vMinus1);
  vMinus1.multiplyWord(15);
  vMinus1.subtract(vMinus2);
  vMinus1.subtract(vHalf);
  vMinus1.divideExact(3);  // by 9 as twice by 3, which divide 2^64 - 1 (multiply_signed.h)
  vMinus1.divideExact(3);
  SignedDigits& c3 = vMinus1;
  work.assign(c3);
  work.multiplyWord(3);
  vMinus2.subtract(work);
  vMinus2.divideExact(15);
  vHalf.subtract(work);
  vHalf.divideExact(15);
  SignedDigits& c5 = vMinus2;
  SignedDigits& c1 = vHalf;

  const SignedDigits* const coefficients[5] = {&c1, &c2, &c3, &c4, &c5};
  for (std::size_t i = 1; i <= 5; ++i) addCoefficient(r, total, i * k, *coefficients[i - 1]);
  TARN_CHECK("multiply", residue::productAgrees(r, total, a, la, b, lb));
}

}  // namespace tarn::multiply
