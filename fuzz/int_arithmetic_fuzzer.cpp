// Two operands built from the fuzz bytes, every arithmetic, bitwise and shift operation, each
// result compared exactly with GMP's.
//
// Input layout: a byte that picks the shift amount,
// then each operand as a digit count, that many digit codes and a sign byte. A digit code below
// 0xC0 stands for a digit where carries and sign extension go wrong (0, 1, all ones, the top
// bit, ...); any other code is followed by the digit's four bytes. A count with its top bit set
// is multiplied by 4, the codes repeating, so that long operands reach the fast products.
// The count 0xFF reaches the methods for long operands, whose switch sizes no fuzz input could
// spell out digit by digit: it is followed by a byte that picks one of those sizes, a byte
// that moves the length a few digits either way, a byte for the digits' shape and a four-byte
// seed from which the digits are drawn. The top two bits of the first byte pick the processor
// path of the transform products: every feature, 256-bit vectors only, or none (the integer
// transform).
//
// Inputs with a long operand (above longDigits) check the products, one division each way and
// nothing else: the whole set on such operands took most of the fuzzer's time and let it try a
// few hundred inputs in a smoke run.

#include <gmp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "bigint/cpu_features.h"
#include "bigint/exception.h"
#include "bigint/int.h"
#include "bigint/thresholds.h"

namespace tarn {
namespace {

// Decodes fuzz bytes into two Int operands, computes each result a second time in GMP and aborts
// at the first difference. The entry point reads the control byte, x and y in that order from one
// Bytes cursor, and a Checker then holds both operands together with their GMP images made by
// toMpz. The check functions compute the expected value first and pass it to expect, which tests
// the digit layout as well as the value. Mpz ties each mpz_t to a scope, so it is also cleared
// when an exception unwinds.
class Mpz {
 public:
  Mpz() { mpz_init(value_); }
  Mpz(const Mpz&) = delete;
  Mpz& operator=(const Mpz&) = delete;
  ~Mpz() { mpz_clear(value_); }
  mpz_ptr get() noexcept { return value_; }
  mpz_srcptr get() const noexcept { return value_; }

 private:
  mpz_t value_;
};

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  // Past the end this yields 0 instead of failing, so any input decodes: an empty one gives
  // control 0 and two operands with no digits.
  std::uint8_t next() noexcept { return position_ < size_ ? data_[position_++] : 0; }
  std::uint32_t nextWord() noexcept {
    std::uint32_t word = 0;
    for (int i = 0; i < 4; ++i) word = word << 8 | next();
    return word;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

// An operand of a length near one of the switch sizes of the digit routines.
Int readLongOperand(Bytes& bytes) {
  namespace t = thresholds;
  static constexpr std::size_t sizes[] = {t::karatsuba,
                                          t::karatsubaSquare,
                                          t::transform / 8,
                                          t::transform / 2,
                                          t::transform,
                                          t::transformSquare,
                                          t::vectorTransform / 2,
                                          t::vectorTransformShorter,
                                          t::vectorTransformSquare,
                                          t::recursiveDivisor,
                                          t::recursiveDivisor + t::recursiveQuotient,
                                          2 * t::recursiveBase,
                                          t::newtonRepeated,
                                          t::reciprocalBase,
                                          2 * t::transform};
  const std::size_t base = sizes[bytes.next() % std::size(sizes)];
  const std::size_t length = std::max<std::size_t>(1, base + bytes.next() % 9 - 4);
  const std::uint8_t shape = bytes.next();
  std::mt19937 generator(bytes.nextWord());
  std::vector<Digit> digits(length);
  for (std::size_t i = 0; i < length; ++i) {
    switch (shape % 4) {
      case 0:
        digits[i] = generator();
        break;
      case 1:
        digits[i] = 0xFFFFFFFF;
        break;
      case 2:
        digits[i] = (i / 64) % 2 == 0 ? 0 : generator();
        break;  // runs of zero digits
      default:
        digits[i] = i == 0 ? generator() : 0;
        break;  // just above a power of two
    }
  }
  digits.back() |= 1;
  return Int(std::span<const Digit>(digits), (shape & 0x80) != 0);
}

Int readOperand(Bytes& bytes) {
  static constexpr Digit special[] = {0,          1,          2,          0xFFFFFFFF,
                                      0x80000000, 0x7FFFFFFF, 0xFFFFFFFE, 0x00010000};
  std::uint8_t countCode = bytes.next();
  if (countCode == 0xFF) return readLongOperand(bytes);
  std::size_t given = countCode & 0x7F;
  std::vector<Digit> digits;
  for (std::size_t i = 0; i < given; ++i) {
    std::uint8_t code = bytes.next();
    digits.push_back(code < 0xC0 ? special[code % 8] : bytes.nextWord());
  }
  if ((countCode & 0x80) != 0 && !digits.empty()) {
    std::size_t length = digits.size() * 4;
    for (std::size_t i = given; i < length; ++i) digits.push_back(digits[i % given] ^ Digit(i));
  }
  return Int(std::span<const Digit>(digits), (bytes.next() & 1) != 0);
}

// Int digits are two's complement, lowest first, but mpz_import reads them as unsigned, so a
// negative value needs 2^(32 * size) taken off. The digits {0xFFFFFFFE, 0xFFFFFFFF} import as 2^64
// - 2 and end as -2.
void toMpz(const Int& x, Mpz& v) {
  mpz_import(v.get(), x.size(), -1, sizeof(Digit), 0, 0, x.digits());
  if (x.isNegative()) {
    Mpz power;
    mpz_setbit(power.get(), std::uint64_t{32} * x.size());
    mpz_sub(v.get(), v.get(), power.get());
  }
}

// Aborting makes the fuzzer report the current input as a crash.
[[noreturn]] void fail(const char* operation, const Int& x, const Int& y, const char* detail) {
  std::fprintf(stderr, "%s wrong for x = %s, y = %s: %s\n", operation, x.toHexString().c_str(),
               y.toHexString().c_str(), detail);
  std::abort();
}

class Checker {
 public:
  Checker(const Int& x, const Int& y) : x_(x), y_(y) {
    toMpz(x, mx_);
    toMpz(y, my_);
  }

  void expect(const char* operation, const Int& result, mpz_srcptr expected) {
    const Digit* d = result.digits();
    std::uint32_t n = result.size();
    // Normal form has at least two digits, a top digit that is pure sign, and no second sign digit
    // beyond that minimum. So 5 is {5, 0} and {5, 0, 0} is rejected, while zero stays {0, 0}.
    // Testing n first keeps both index expressions in range.
    if (n < 2 || (d[n - 1] != 0 && d[n - 1] != 0xFFFFFFFF) || (n > 2 && d[n - 2] == d[n - 1]))
      fail(operation, x_, y_, "result not in normal form");
    Mpz actual;
    toMpz(result, actual);
    if (mpz_cmp(actual.get(), expected) != 0) fail(operation, x_, y_, "value differs from GMP");
  }
  template <class F>
  void expectThrow(const char* operation, F&& f) {
    // Only IntException counts as the expected outcome; any other exception passes through and
    // ends the run.
    try {
      f();
    } catch (const IntException&) {
      return;
    }
    fail(operation, x_, y_, "no exception");
  }

  const Int& x() const noexcept { return x_; }
  const Int& y() const noexcept { return y_; }
  mpz_srcptr mx() const noexcept { return mx_.get(); }
  mpz_srcptr my() const noexcept { return my_.get(); }

 private:
  // Both operands are held by reference, so they must outlive the Checker.
  const Int& x_;
  const Int& y_;
  Mpz mx_;
  Mpz my_;
};

void checkBinary(Checker& c) {
  const Int& x = c.x();
  const Int& y = c.y();
  Mpz e;
  mpz_add(e.get(), c.mx(), c.my());
  c.expect("add", x.add(y), e.get());
  mpz_sub(e.get(), c.mx(), c.my());
  c.expect("subtract", x.subtract(y), e.get());
  mpz_mul(e.get(), c.mx(), c.my());
  c.expect("multiply", x.multiply(y), e.get());
  mpz_and(e.get(), c.mx(), c.my());
  c.expect("and", x.and_(y), e.get());
  mpz_ior(e.get(), c.mx(), c.my());
  c.expect("or", x.or_(y), e.get());
  mpz_xor(e.get(), c.mx(), c.my());
  c.expect("xor", x.xor_(y), e.get());
  mpz_neg(e.get(), c.mx());
  c.expect("negate", x.negate(), e.get());
  mpz_com(e.get(), c.mx());
  c.expect("complement", x.complement(), e.get());

  int expectedOrder = mpz_cmp(c.mx(), c.my());
  // mpz_cmp promises only the sign of its result, whereas compare must return exactly -1, 0 or 1.
  expectedOrder = (expectedOrder > 0) - (expectedOrder < 0);
  if (x.compare(y) != expectedOrder) fail("compare", x, y, "differs from GMP");
  if (x.equals(y) != (expectedOrder == 0)) fail("equals", x, y, "differs from GMP");

  // GMP cannot divide by zero, so this case checks just the exception, once per rounding mode, and
  // returns before the GMP divisions below.
  if (y.isZero()) {
    for (Rounding rounding : {Rounding::truncate, Rounding::ceiling, Rounding::floor}) {
      c.expectThrow("divMod by zero", [&] {
        Int remainder;
        Int::divMod(x, y, remainder, rounding);
      });
    }
    return;
  }
  Mpz q, r;
  using Divide = void (*)(mpz_ptr, mpz_ptr, mpz_srcptr, mpz_srcptr);
  struct Case {
    Rounding rounding;
    Divide divide;
  };
  // The modes differ in quotient and remainder: 7 by 2 gives 3 and 1 truncated or floored, but 4
  // and -1 with ceiling; -7 by 2 floors to -4 and 1.
  for (Case k : {Case{Rounding::truncate, mpz_tdiv_qr}, Case{Rounding::ceiling, mpz_cdiv_qr},
                 Case{Rounding::floor, mpz_fdiv_qr}}) {
    k.divide(q.get(), r.get(), c.mx(), c.my());
    Int remainder;
    Int quotient = Int::divMod(x, y, remainder, k.rounding);
    c.expect("divMod quotient", quotient, q.get());
    c.expect("divMod remainder", remainder, r.get());
  }
  // The loop left floor results in q and r, but divide and remainder truncate, so both are
  // computed again.
  mpz_tdiv_qr(q.get(), r.get(), c.mx(), c.my());
  c.expect("divide", x.divide(y), q.get());
  c.expect("remainder", x.remainder(y), r.get());
}

// The machine-integer forms, with n taken from y's lowest digit.
void checkMachine(Checker& c, std::uint8_t control) {
  const Int& x = c.x();
  const Digit low = c.y().digits()[0];
  // One bit pattern serves as both operands: 0xFFFFFFFF is -1 as n and 4294967295 as u.
  const auto n = static_cast<std::int32_t>(low);
  const std::uint32_t u = low;
  Mpz mn, mu, e, r;
  mpz_set_si(mn.get(), n);
  mpz_set_ui(mu.get(), u);
  mpz_add(e.get(), c.mx(), mn.get());
  c.expect("addInt", x.addInt(n), e.get());
  mpz_add(e.get(), c.mx(), mu.get());
  c.expect("addUint", x.addUint(u), e.get());
  mpz_sub(e.get(), c.mx(), mn.get());
  c.expect("subtractInt", x.subtractInt(n), e.get());
  mpz_sub(e.get(), c.mx(), mu.get());
  c.expect("subtractUint", x.subtractUint(u), e.get());
  mpz_sub(e.get(), mn.get(), c.mx());
  c.expect("subtractReversedInt", x.subtractReversedInt(n), e.get());
  mpz_sub(e.get(), mu.get(), c.mx());
  c.expect("subtractReversedUint", x.subtractReversedUint(u), e.get());
  mpz_mul(e.get(), c.mx(), mn.get());
  c.expect("multiplyInt", x.multiplyInt(n), e.get());
  mpz_mul(e.get(), c.mx(), mu.get());
  c.expect("multiplyUint", x.multiplyUint(u), e.get());
  mpz_and(e.get(), c.mx(), mn.get());
  c.expect("andInt", x.andInt(n), e.get());
  mpz_ior(e.get(), c.mx(), mn.get());
  c.expect("orInt", x.orInt(n), e.get());
  mpz_ior(e.get(), c.mx(), mu.get());
  c.expect("orUint", x.orUint(u), e.get());
  mpz_xor(e.get(), c.mx(), mn.get());
  c.expect("xorInt", x.xorInt(n), e.get());
  mpz_xor(e.get(), c.mx(), mu.get());
  c.expect("xorUint", x.xorUint(u), e.get());
  mpz_and(e.get(), c.mx(), mu.get());
  // ANDing with a non-negative u gives a value from 0 to u even for negative x, so the result is
  // compared as a machine integer, not through expect.
  if (mpz_cmp_ui(e.get(), x.andUint(u)) != 0) fail("andUint", x, c.y(), "differs from GMP");
  int order = mpz_cmp_si(c.mx(), n);
  if (x.compareInt(n) != (order > 0) - (order < 0)) fail("compareInt", x, c.y(), "differs");
  order = mpz_cmp_ui(c.mx(), u);
  if (x.compareUint(u) != (order > 0) - (order < 0)) fail("compareUint", x, c.y(), "differs");
  if (x.equalsInt(n) != (mpz_cmp_si(c.mx(), n) == 0)) fail("equalsInt", x, c.y(), "differs");

  // n and u share their bits, so this one test guards both the signed and the unsigned divisions.
  if (n != 0) {
    mpz_tdiv_qr(e.get(), r.get(), c.mx(), mn.get());
    c.expect("divideInt", x.divideInt(n), e.get());
    c.expect("remainderInt", x.remainderInt(n), r.get());
    mpz_tdiv_qr(e.get(), r.get(), c.mx(), mu.get());
    c.expect("divideUint", x.divideUint(u), e.get());
    c.expect("remainderUint", x.remainderUint(u), r.get());
  } else {
    c.expectThrow("divideInt by zero", [&] { static_cast<void>(x.divideInt(n)); });
    c.expectThrow("remainderUint by zero", [&] { static_cast<void>(x.remainderUint(u)); });
  }
  // In the reversed forms x is the divisor, so here x must not be zero, while n may be.
  if (!x.isZero()) {
    mpz_tdiv_qr(e.get(), r.get(), mn.get(), c.mx());
    c.expect("divideReversedInt", x.divideReversedInt(n), e.get());
    c.expect("remainderReversedInt", x.remainderReversedInt(n), r.get());
    mpz_tdiv_qr(e.get(), r.get(), mu.get(), c.mx());
    c.expect("divideReversedUint", x.divideReversedUint(u), e.get());
    c.expect("remainderReversedUint", x.remainderReversedUint(u), r.get());
  }

  // Shifts by small amounts, each way round; right shifts round toward minus infinity.
  const auto amount = static_cast<std::int32_t>(control % 81);
  // The amount runs from 0 to 80, enough to cross the digit boundaries at 32 and 64 bits.
  const auto bits = static_cast<mp_bitcnt_t>(amount);
  mpz_mul_2exp(e.get(), c.mx(), bits);
  c.expect("shiftLeftInt", x.shiftLeftInt(amount), e.get());
  c.expect("shiftLeftUint", x.shiftLeftUint(static_cast<std::uint32_t>(amount)), e.get());
  c.expect("shiftLeft", x.shiftLeft(Int(amount)), e.get());
  // A negative amount reverses the direction, so the left-shift result is expected here.
  c.expect("shiftRightInt by a negative amount", x.shiftRightInt(-amount), e.get());
  // Flooring matters for negative x: -5 shifted right by 1 is -3, not -2.
  mpz_fdiv_q_2exp(e.get(), c.mx(), bits);
  c.expect("shiftRightInt", x.shiftRightInt(amount), e.get());
  c.expect("shiftRightUint", x.shiftRightUint(static_cast<std::uint32_t>(amount)), e.get());
  c.expect("shiftRight", x.shiftRight(Int(amount)), e.get());
  c.expect("shiftLeftInt by a negative amount", x.shiftLeftInt(-amount), e.get());
  // For x >= 0 this equals the ordinary right shift; a negative x must throw, except that a shift
  // by 0 returns it unchanged.
  if (!x.isNegative() || amount == 0) {
    c.expect("shiftRightUnsignedInt", x.shiftRightUnsignedInt(amount), e.get());
  } else {
    c.expectThrow("shiftRightUnsignedInt of a negative value",
                  [&] { static_cast<void>(x.shiftRightUnsignedInt(amount)); });
  }
}

// The checks for inputs with a long operand: the product both ways round, the squares, and the
// floor division each way.
void checkLong(Checker& c) {
  const Int& x = c.x();
  const Int& y = c.y();
  Mpz e, q, r;
  mpz_mul(e.get(), c.mx(), c.my());
  c.expect("multiply", x.multiply(y), e.get());
  c.expect("multiply swapped", y.multiply(x), e.get());
  mpz_mul(e.get(), c.mx(), c.mx());
  c.expect("square", x.multiply(x), e.get());
  mpz_mul(e.get(), c.my(), c.my());
  c.expect("square", y.multiply(y), e.get());
  for (bool swap : {false, true}) {
    const Int& u = swap ? y : x;
    const Int& v = swap ? x : y;
    if (v.isZero()) continue;
    mpz_fdiv_qr(q.get(), r.get(), swap ? c.my() : c.mx(), swap ? c.mx() : c.my());
    Int remainder;
    c.expect("divMod quotient", Int::divMod(u, v, remainder, Rounding::floor), q.get());
    c.expect("divMod remainder", remainder, r.get());
  }
}

void checkText(Checker& c) {
  const Int& x = c.x();
  // mpz_sizeinbase counts digits only; the 2 extra leave room for a minus sign and the terminating
  // null.
  std::vector<char> expected(mpz_sizeinbase(c.mx(), 10) + 2);
  mpz_get_str(expected.data(), 10, c.mx());
  if (x.toString() != expected.data()) fail("toString", x, c.y(), expected.data());
}

}  // namespace
}  // namespace tarn

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarn::Bytes bytes(data, size);
  const std::uint8_t control = bytes.next();
  constexpr tarn::CpuFeatureSet paths[] = {
      ~tarn::CpuFeatureSet{0},
      tarn::cpuFeatureBit(tarn::CpuFeature::avx2) | tarn::cpuFeatureBit(tarn::CpuFeature::fma), 0,
      ~tarn::CpuFeatureSet{0}};
  tarn::CpuFeatureMask path(paths[control >> 6]);
  tarn::Int x = tarn::readOperand(bytes);
  tarn::Int y = tarn::readOperand(bytes);
  tarn::Checker checker(x, y);
  constexpr std::uint32_t longDigits = 300;
  if (x.size() > longDigits || y.size() > longDigits) {
    tarn::checkLong(checker);
    return 0;
  }
  tarn::checkBinary(checker);
  tarn::checkMachine(checker, control);
  tarn::checkText(checker);
  tarn::Checker swapped(y, x);
  tarn::checkBinary(swapped);
  return 0;
}
