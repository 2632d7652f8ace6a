// Toom-Cook's three-way product: each operand is cut into three parts of k digits,
// a = a0 + a1 X + a2 X^2 with X = B^k, and the product polynomial (degree four) is recovered
// from its values at 0, 1, -1, -2 and infinity: five products of about k digits where the
// schoolbook form needs nine and two Karatsuba levels would need nine of k digits too.
//
// The evaluations at -1 and -2 and the interpolation go through negative values, so the
// intermediates are kept in two's complement over a fixed width that holds every one of them
// (2k + 6 digits). The interpolation is Bodrato's sequence (two exact halvings and one exact
// division by three); the five coefficients it leaves are the true ones, not negative, and are
// added into the result at their offsets.

#include <algorithm>
#include <cstddef>

#include "bigint/check.h"
#include "bigint/lowlevel.h"
#include "bigint/multiply.h"
#include "bigint/multiply_signed.h"
#include "bigint/residue.h"

namespace tarn::multiply {

namespace {

// The values at 1, -1 and -2 of x0 + x1 X + x2 X^2 (x cut at k and 2k), in two's complement.
void evaluate(const Digit* x, std::size_t lx, std::size_t k, SignedDigits& at1,
              SignedDigits& atMinus1, SignedDigits& atMinus2) {
  const Digit* const x0 = x;
  const Digit* const x1 = x + k;
  const Digit* const x2 = x + 2 * k;
  const std::size_t l2 = lx - 2 * k;
  // x0 + x2, then +- x1.
  at1.add(x0, k);
  at1.add(x2, l2);
  atMinus1.assign(at1);
  at1.add(x1, k);
  atMinus1.subtract(x1, k);
  // x0 - 2 x1 + 4 x2 = 2 (x0 - x1 + x2 + x2) - x0.
  atMinus2.assign(atMinus1);
  atMinus2.add(x2, l2);
  atMinus2.shiftLeft(1);
  atMinus2.subtract(x0, k);
}

}  // namespace

void toom3Multiply(Digit* r, const Digit* a, std::size_t la, const Digit* b, std::size_t lb) {
  TARN_CHECK("multiply", la >= lb);
  const std::size_t k = (la + 2) / 3;
  TARN_CHECK("multiply", lb > 2 * k);
  const bool same = a == b && la == lb;
  const std::size_t e = k + 3;      // width of the evaluations
  const std::size_t w = 2 * e + 2;  // width of the products and the interpolation
  const std::size_t total = la + lb;

  // One zeroed array for the six evaluations and the three products at 1, -1 and -2.
  SignedScratch scratch(6 * e + 3 * w);
  SignedDigits a1 = scratch.take(e), aMinus1 = scratch.take(e), aMinus2 = scratch.take(e);
  SignedDigits b1 = scratch.take(e), bMinus1 = scratch.take(e), bMinus2 = scratch.take(e);
  SignedDigits r1 = scratch.take(w), rMinus1 = scratch.take(w), rMinus2 = scratch.take(w);
  evaluate(a, la, k, a1, aMinus1, aMinus2);
  if (!same) evaluate(b, lb, k, b1, bMinus1, bMinus2);

  // The five values of the product polynomial; the ones at 0 and infinity go straight to their
  // places in r (which is zero), r0 in digits [0, 2k) and rInf in [4k, la + lb).
  signedProduct(r1, a1, same ? a1 : b1, same);
  signedProduct(rMinus1, aMinus1, same ? aMinus1 : bMinus1, same);
  signedProduct(rMinus2, aMinus2, same ? aMinus2 : bMinus2, same);
  const Digit* const r0 = r;
  const Digit* const rInf = r + 4 * k;
  const std::size_t r0Length = 2 * k;
  const std::size_t rInfLength = total - 4 * k;
  multiplyDispatch(r, a, k, b, k);
  multiplyDispatch(r + 4 * k, a + 2 * k, la - 2 * k, b + 2 * k, lb - 2 * k);

  // Bodrato's interpolation: c3, c1 and c2 from the five values.
  SignedDigits& r3 = rMinus2;  // (r(-2) - r(1)) / 3
  r3.subtract(r1);
  r3.divideExact(3);
  r1.subtract(rMinus1);  // (r(1) - r(-1)) / 2
  r1.shiftRight(1);
  SignedDigits& r2 = rMinus1;  // r(-1) - r(0)
  r2.subtract(r0, r0Length);
  // c3 = (r2 - r3) / 2 + 2 rInf, computed in r3's place as -(r3 - r2) / 2.
  r3.subtract(r2);
  r3.negate();
  r3.shiftRight(1);
  r3.add(rInf, rInfLength);
  r3.add(rInf, rInfLength);
  r2.add(r1);  // c2 = r2 + r1 - rInf
  r2.subtract(rInf, rInfLength);
  r1.subtract(r3);  // c1 = r1 - c3

  const SignedDigits* coefficients[3] = {&r1, &r2, &r3};
  for (std::size_t i = 1; i <= 3; ++i) addCoefficient(r, total, i * k, *coefficients[i - 1]);
  TARN_CHECK("multiply", residue::productAgrees(r, total, a, la, b, lb));
}

}  // namespace tarn::multiply
