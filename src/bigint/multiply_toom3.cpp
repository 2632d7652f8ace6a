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
#include "bigint/scratch.h"

namespace tarn::multiply {

namespace {

using lowlevel::significantLength;

// Two's complement numbers of one fixed width.
class Signed {
 public:
  explicit Signed(std::size_t width) : width_(width), digits_(width, true) {}
  Digit* data() noexcept { return digits_.data(); }
  const Digit* data() const noexcept { return digits_.data(); }
  std::size_t width() const noexcept { return width_; }
  bool negative() const noexcept { return (digits_[width_ - 1] >> (digitBits - 1)) != 0; }

  void add(const Digit* x, std::size_t n) noexcept {
    n = std::min(significantLength(x, n), width_);
    lowlevel::addDigitsUnequal(data(), data(), width_, x, n);
  }
  void subtract(const Digit* x, std::size_t n) noexcept {
    n = std::min(significantLength(x, n), width_);
    lowlevel::subDigitsUnequal(data(), data(), width_, x, n);
  }
  void add(const Signed& x) noexcept { lowlevel::addDigits(data(), data(), x.data(), width_); }
  void subtract(const Signed& x) noexcept { lowlevel::subDigits(data(), data(), x.data(), width_); }
  void negate() noexcept { lowlevel::negateDigits(data(), data(), width_); }
  // Exact halving, rounding nothing away: an arithmetic shift right by one bit.
  void halve() noexcept {
    const Digit top = digits_[width_ - 1] & (Digit{1} << (digitBits - 1));
    lowlevel::shiftRightBits(data(), data(), 1, width_);
    digits_[width_ - 1] |= top;
  }
  void doubleIt() noexcept { lowlevel::shiftLeftBits(data(), data(), 1, width_); }
  // Exact division by three.
  void divideByThree() noexcept {
    const bool wasNegative = negative();
    if (wasNegative) negate();
    [[maybe_unused]] const Digit rest = lowlevel::divWord(data(), data(), 3, width_);
    TARN_CHECK("multiply", rest == 0);
    if (wasNegative) negate();
  }
  // The magnitude into m (width digits); returns whether the value was negative.
  bool magnitude(Digit* m) const noexcept {
    if (negative()) {
      lowlevel::negateDigits(m, data(), width_);
      return true;
    }
    lowlevel::copyDigits(m, data(), width_);
    return false;
  }

 private:
  std::size_t width_;
  Scratch<Digit> digits_;
};

// The values at 1, -1 and -2 of x0 + x1 X + x2 X^2 (x cut at k and 2k), in two's complement.
void evaluate(const Digit* x, std::size_t lx, std::size_t k, Signed& at1, Signed& atMinus1,
              Signed& atMinus2) {
  const Digit* const x0 = x;
  const Digit* const x1 = x + k;
  const Digit* const x2 = x + 2 * k;
  const std::size_t l2 = lx - 2 * k;
  // x0 + x2, then +- x1.
  at1.add(x0, k);
  at1.add(x2, l2);
  lowlevel::copyDigits(atMinus1.data(), at1.data(), at1.width());
  at1.add(x1, k);
  atMinus1.subtract(x1, k);
  // x0 - 2 x1 + 4 x2 = 2 (x0 - x1 + x2 + x2) - x0.
  lowlevel::copyDigits(atMinus2.data(), atMinus1.data(), atMinus1.width());
  atMinus2.add(x2, l2);
  atMinus2.doubleIt();
  atMinus2.subtract(x0, k);
}

// The product of two signed values of width `e` into `out` (its width at least 2e), with the
// sign of the product.
void signedProduct(Signed& out, const Signed& x, const Signed& y, bool same) {
  const std::size_t e = x.width();
  Scratch<Digit> mx(e);
  Scratch<Digit> my(e);
  const bool nx = x.magnitude(mx.data());
  bool ny = nx;
  const Digit* yDigits = mx.data();
  if (!same) {
    ny = y.magnitude(my.data());
    yDigits = my.data();
  }
  TARN_CHECK("multiply", out.width() >= 2 * e);
  lowlevel::zeroDigits(out.data(), out.width());
  multiplyDispatch(out.data(), mx.data(), e, yDigits, e);
  if (nx != ny) out.negate();
}

}  // namespace

void toom3Multiply(Digit* r, const Digit* a, std::size_t la, const Digit* b, std::size_t lb) {
  TARN_CHECK("multiply", la >= lb);
  const std::size_t k = (la + 2) / 3;
  TARN_CHECK("multiply", lb > 2 * k);
  const bool same = a == b && la == lb;
  const std::size_t e = k + 3;      // width of the evaluations
  const std::size_t w = 2 * e + 2;  // width of the products and the interpolation

  Signed a1(e), aMinus1(e), aMinus2(e);
  evaluate(a, la, k, a1, aMinus1, aMinus2);
  Signed b1(e), bMinus1(e), bMinus2(e);
  if (!same) evaluate(b, lb, k, b1, bMinus1, bMinus2);

  // The five values of the product polynomial; the ones at 0 and infinity go straight to their
  // places in r (which is zero), r0 in digits [0, 2k) and rInf in [4k, la + lb).
  Signed r1(w), rMinus1(w), rMinus2(w), r0(w), rInf(w);
  signedProduct(r1, a1, same ? a1 : b1, same);
  signedProduct(rMinus1, aMinus1, same ? aMinus1 : bMinus1, same);
  signedProduct(rMinus2, aMinus2, same ? aMinus2 : bMinus2, same);
  multiplyDispatch(r0.data(), a, k, b, k);
  multiplyDispatch(rInf.data(), a + 2 * k, la - 2 * k, b + 2 * k, lb - 2 * k);

  // Bodrato's interpolation: c3, c1 and c2 from the five values.
  Signed& r3 = rMinus2;  // (r(-2) - r(1)) / 3
  r3.subtract(r1);
  r3.divideByThree();
  r1.subtract(rMinus1);  // (r(1) - r(-1)) / 2
  r1.halve();
  Signed& r2 = rMinus1;  // r(-1) - r(0)
  r2.subtract(r0);
  // c3 = (r2 - r3) / 2 + 2 rInf, computed in r3's place as -(r3 - r2) / 2.
  r3.subtract(r2);
  r3.negate();
  r3.halve();
  r3.add(rInf);
  r3.add(rInf);
  r2.add(r1);  // c2 = r2 + r1 - rInf
  r2.subtract(rInf);
  r1.subtract(r3);  // c1 = r1 - c3

  const std::size_t total = la + lb;
  lowlevel::copyDigits(r, r0.data(), 2 * k);
  lowlevel::copyDigits(r + 4 * k, rInf.data(), total - 4 * k);
  const Signed* coefficients[3] = {&r1, &r2, &r3};
  for (std::size_t i = 1; i <= 3; ++i) {
    const Signed& c = *coefficients[i - 1];
    TARN_CHECK("multiply", !c.negative());
    const std::size_t offset = i * k;
    const std::size_t length = std::min(significantLength(c.data(), w), total - offset);
    [[maybe_unused]] const Digit carry =
        lowlevel::addDigitsUnequal(r + offset, r + offset, total - offset, c.data(), length);
    TARN_CHECK("multiply", carry == 0);
  }
}

}  // namespace tarn::multiply
