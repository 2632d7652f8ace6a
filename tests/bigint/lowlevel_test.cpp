// Unit tests of the digit-array primitives: carries, borrows and word boundaries as tables,
// in-place use, and randomized comparisons against GMP.

#include "bigint/lowlevel.h"

#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace tarn::lowlevel {
namespace {

using Digits = std::vector<Digit>;

// 2^32 - 1, the digit with all bits set. As a fill it is the sign extension of a negative two's
// complement number, so an array of n such digits reads as -1 modulo 2^(32n).
constexpr Digit ones = 0xFFFFFFFFu;

// ---- GMP bridge: 32-bit little-endian digit arrays ---------------------------------------------

class Mpz {
 public:
  Mpz() { mpz_init(v_); }
  // Delegating to Mpz() runs mpz_init first, which mpz_import needs: it writes into an initialised
  // number. An empty array gives the value 0.
  explicit Mpz(const Digits& d) : Mpz() { set(d.data(), d.size()); }
  Mpz(const Digit* d, std::size_t n) : Mpz() { set(d, n); }
  ~Mpz() { mpz_clear(v_); }
  // An mpz_t holds a pointer to its limbs, so a memberwise copy would make two destructors clear
  // the same storage. Tests pass Mpz by reference or build a new one from digits.
  Mpz(const Mpz&) = delete;
  Mpz& operator=(const Mpz&) = delete;
  // Order -1 puts the least significant digit first, endian 0 takes the machine's byte order
  // inside a digit, and 0 nails uses all 32 bits. The imported value is never negative.
  void set(const Digit* d, std::size_t n) { mpz_import(v_, n, -1, sizeof(Digit), 0, 0, d); }
  mpz_ptr get() { return v_; }
  mpz_srcptr get() const { return v_; }
  // The low n digits (the value taken modulo 2^(32n)).
  Digits digits(std::size_t n) const {
    // mpz_export writes as many digits as the value has, even when that is more than n, so the
    // buffer is sized for the whole value. 2^32 has 33 bits and gives n + 33 / 32 + 2 = n + 3
    // digits, of which it fills two.
    Digits out(n + mpz_sizeinbase(v_, 2) / 32 + 2, 0);
    std::size_t count = 0;
    // Digits the export doesn't reach keep the zero from the allocation, and the value 0 writes
    // none at all. The sign is ignored and only the magnitude comes out, so a negative value has
    // to be brought into range by the caller first.
    mpz_export(out.data(), &count, -1, sizeof(Digit), 0, 0, v_);
    out.resize(n);
    return out;
  }

 private:
  mpz_t v_;
};

// Random digit arrays with a bias towards 0, 0xFFFFFFFF and runs of them, which are where carry
// and borrow bugs live.
class RandomDigits {
 public:
  // The standard fixes the sequence of mt19937 for a given seed, so a failing iteration comes back
  // on the next run. One draw more or less in a test changes all the operands after it.
  explicit RandomDigits(std::uint32_t seed) : gen_(seed) {}
  Digit digit() {
    // Half of the draws are special: 0, all ones, 0 to 3, or within 3 of all ones. The other four
    // of the eight cases are uniform.
    switch (gen_() % 8) {
      case 0:
        return 0;
      case 1:
        return ones;
      case 2:
        return gen_() % 4;
      case 3:
        return ones - gen_() % 4;
      default:
        return static_cast<Digit>(gen_());
    }
  }
  Digits digits(std::size_t n) {
    Digits d(n);
    // The style is drawn once for the whole array: a quarter of the arrays are all ones, so that a
    // carry can run their full length, a quarter are uniform, and half mix the digits of digit().
    const unsigned style = gen_() % 4;
    for (auto& x : d) {
      if (style == 0)
        x = ones;
      else if (style == 1)
        x = static_cast<Digit>(gen_());
      else
        x = digit();
    }
    return d;
  }
  // A value from 0 to n - 1. n must not be 0, as it is the divisor of the remainder.
  std::size_t below(std::size_t n) { return gen_() % n; }

 private:
  std::mt19937 gen_;
};

// ---- n = 0 --------------------------------------------------------------------------------------

TEST(LowlevelEmpty, EveryRoutineWritesNothingAndReturnsZero) {
  // Marker values, compared again at the end: with length 0 none of the calls between may touch r.
  Digit r[2] = {0x1234, 0x5678};
  const Digit a[2] = {7, 8};
  EXPECT_EQ(addDigits(r, a, a, 0), 0u);
  EXPECT_EQ(addDigitsUnequal(r, a, 0, a, 0), 0u);
  // The incoming word 5 is not handed on as a carry when there are no digits; the result is 0. The
  // same goes for the carry-in of the fill forms and the borrows below.
  EXPECT_EQ(addWord(r, a, 5, 0), 0u);
  EXPECT_EQ(addFill(r, a, ones, 1, 0), 0u);
  EXPECT_EQ(subDigits(r, a, a, 0), 0u);
  EXPECT_EQ(subDigitsUnequal(r, a, 0, a, 0), 0u);
  EXPECT_EQ(subWord(r, a, 5, 0), 0u);
  EXPECT_EQ(subFill(r, a, ones, 1, 0), 0u);
  EXPECT_EQ(negateDigits(r, a, 0), 0u);
  andDigits(r, a, a, 0);
  orDigits(r, a, a, 0);
  xorDigits(r, a, a, 0);
  notDigits(r, a, 0);
  copyDigits(r, a, 0);
  zeroDigits(r, 0);
  // The first digits of a and r differ, so a comparison that read even one digit would not report
  // equality.
  EXPECT_EQ(compareDigits(a, r, 0), 0);
  EXPECT_EQ(compareToFill(a, ones, 0), 0);
  EXPECT_EQ(compareFillTo(ones, a, 0), 0);
  EXPECT_TRUE(equalDigits(a, r, 0));
  EXPECT_TRUE(allZero(a, 0));
  EXPECT_EQ(trimmedLength(a, 7, 0), 0u);
  EXPECT_EQ(significantLength(a, 0), 0u);
  EXPECT_EQ(mulWord(r, a, 3, 0), 0u);
  EXPECT_EQ(divWord(r, a, 3, 0), 0u);
  EXPECT_EQ(shiftLeftBits(r, a, 5, 0), 0u);
  EXPECT_EQ(shiftRightBits(r, a, 5, 0), 0u);
  EXPECT_EQ(r[0], 0x1234u);
  EXPECT_EQ(r[1], 0x5678u);
}

// ---- Tables: carries and borrows across words, shifts, word products and quotients ------------

struct BinaryCase {
  // a and b have the same length n. The sum and the difference a - b are taken modulo 2^(32n), and
  // carry and borrow hold what leaves the top digit.
  Digits a, b;
  Digits sum;
  Digit carry;
  Digits difference;
  Digit borrow;
};

TEST(LowlevelAddSub, Table) {
  // In the last row b is 2^160 - 1, which is -1 modulo 2^160. Adding it therefore lowers a by one,
  // {0, 2, 3, 4, 5} with carry 1, and subtracting it raises a by one, {2, 2, 3, 4, 5} with borrow
  // 1.
  const std::vector<BinaryCase> cases = {
      {{ones}, {1}, {0}, 1, {ones - 1}, 0},
      {{0}, {1}, {1}, 0, {ones}, 1},
      {{ones, ones, ones}, {1, 0, 0}, {0, 0, 0}, 1, {ones - 1, ones, ones}, 0},
      {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, 0, {ones, ones, ones}, 1},
      {{ones, 0}, {ones, 0}, {ones - 1, 1}, 0, {0, 0}, 0},
      {{1, 2, 3, 4, 5}, {ones, ones, ones, ones, ones}, {0, 2, 3, 4, 5}, 1, {2, 2, 3, 4, 5}, 1},
  };
  for (const auto& c : cases) {
    const std::size_t n = c.a.size();
    Digits r(n);
    EXPECT_EQ(addDigits(r.data(), c.a.data(), c.b.data(), n), c.carry);
    EXPECT_EQ(r, c.sum);
    EXPECT_EQ(subDigits(r.data(), c.a.data(), c.b.data(), n), c.borrow);
    EXPECT_EQ(r, c.difference);
    // In place, result = first operand and result = second operand.
    Digits x = c.a;
    EXPECT_EQ(addDigits(x.data(), x.data(), c.b.data(), n), c.carry);
    EXPECT_EQ(x, c.sum);
    x = c.b;
    EXPECT_EQ(addDigits(x.data(), c.a.data(), x.data(), n), c.carry);
    EXPECT_EQ(x, c.sum);
    x = c.a;
    EXPECT_EQ(subDigits(x.data(), x.data(), c.b.data(), n), c.borrow);
    EXPECT_EQ(x, c.difference);
    x = c.b;
    EXPECT_EQ(subDigits(x.data(), c.a.data(), x.data(), n), c.borrow);
    EXPECT_EQ(x, c.difference);
  }
}

TEST(LowlevelAddSub, Unequal) {
  const Digits a = {ones, ones, ones, 7};
  const Digits b = {1};
  Digits r(4);
  // The 1 is added to the lowest digit only; the carry then runs through the two all-ones digits
  // above b's end and turns the 7 into 8.
  EXPECT_EQ(addDigitsUnequal(r.data(), a.data(), 4, b.data(), 1), 0u);
  EXPECT_EQ(r, (Digits{0, 0, 0, 8}));
  const Digits c = {ones, ones, ones};
  // Only three digits are processed here, so the carry comes back as the result and r[3] keeps the
  // 8 of the previous call. The check that follows relies on that leftover to show that nothing is
  // written past the longer length.
  EXPECT_EQ(addDigitsUnequal(r.data(), c.data(), 3, b.data(), 1), 1u);
  EXPECT_EQ(r, (Digits{0, 0, 0, 8}));
  EXPECT_EQ(addDigitsUnequal(r.data(), c.data(), 3, c.data(), 3), 1u);  // m == n
  EXPECT_EQ(r, (Digits{ones - 1, ones, ones, 8}));
  const Digits z = {0, 0, 0, 5};
  EXPECT_EQ(subDigitsUnequal(r.data(), z.data(), 4, b.data(), 1), 0u);
  EXPECT_EQ(r, (Digits{ones, ones, ones, 4}));
  // The borrow runs out of the third digit and is returned; the 4 in r[3] is again left from the
  // call before.
  EXPECT_EQ(subDigitsUnequal(r.data(), z.data(), 3, b.data(), 1), 1u);
  EXPECT_EQ(r, (Digits{ones, ones, ones, 4}));
  Digits x = {5, 0, 0};
  EXPECT_EQ(subDigitsUnequal(x.data(), x.data(), 3, b.data(), 1), 0u);
  EXPECT_EQ(x, (Digits{4, 0, 0}));
}

TEST(LowlevelAddSub, WordAndFill) {
  // sum is a plus an array of fill digits plus carryIn, and difference is a minus both, modulo
  // 2^(32n). This is how a short two's complement operand continues above its last digit: fill
  // repeats its sign and carryIn is what its low part left over.
  struct FillCase {
    Digits a;
    Digit fill, carryIn;
    Digits sum;
    Digit carry;
    Digits difference;
    Digit borrow;
  };
  // First row, digit by digit: 5 + (2^32 - 1) is 4 carry 1, then 0 + (2^32 - 1) + 1 is 0 carry 1.
  // Subtracting, 5 - (2^32 - 1) is 6 borrow 1, then 0 - (2^32 - 1) - 1 is 0 borrow 1, which is 5 -
  // (-1) = 6.
  const std::vector<FillCase> cases = {
      // 5 + (-1) over two digits, then 5 + (-1) + 1.
      {{5, 0}, ones, 0, {4, 0}, 1, {6, 0}, 1},
      {{5, 0}, ones, 1, {5, 0}, 1, {5, 0}, 1},
      {{0, 0}, ones, 0, {ones, ones}, 0, {1, 0}, 1},
      {{ones, ones}, ones, 0, {ones - 1, ones}, 1, {0, 0}, 0},
      {{ones, ones, 3}, 0, 1, {0, 0, 4}, 0, {ones - 1, ones, 3}, 0},
      {{ones, ones}, 0, 1, {0, 0}, 1, {ones - 1, ones}, 0},
      {{0, 0, 0}, 0, 1, {1, 0, 0}, 0, {ones, ones, ones}, 1},
      {{0, 0}, 0, ones, {ones, 0}, 0, {1, ones}, 1},  // any 32-bit value with fill 0
      {{2, 9}, 0, ones, {1, 10}, 0, {3, 8}, 0},
      {{7, 7}, 0, 0, {7, 7}, 0, {7, 7}, 0},
  };
  for (const auto& c : cases) {
    const std::size_t n = c.a.size();
    Digits r(n);
    EXPECT_EQ(addFill(r.data(), c.a.data(), c.fill, c.carryIn, n), c.carry);
    EXPECT_EQ(r, c.sum);
    EXPECT_EQ(subFill(r.data(), c.a.data(), c.fill, c.carryIn, n), c.borrow);
    EXPECT_EQ(r, c.difference);
    Digits x = c.a;
    EXPECT_EQ(addFill(x.data(), x.data(), c.fill, c.carryIn, n), c.carry);
    EXPECT_EQ(x, c.sum);
    x = c.a;
    EXPECT_EQ(subFill(x.data(), x.data(), c.fill, c.carryIn, n), c.borrow);
    EXPECT_EQ(x, c.difference);
    // With fill 0 only the incoming word is added or subtracted, which is the definition of
    // addWord and subWord, so the same expected columns serve for both.
    if (c.fill == 0) {
      EXPECT_EQ(addWord(r.data(), c.a.data(), c.carryIn, n), c.carry);
      EXPECT_EQ(r, c.sum);
      EXPECT_EQ(subWord(r.data(), c.a.data(), c.carryIn, n), c.borrow);
      EXPECT_EQ(r, c.difference);
    }
  }
}

TEST(LowlevelNegate, Table) {
  // Low zero digits stay zero, the lowest nonzero digit is negated and those above it are
  // complemented, as in {0, 1} to {0, ones}. The row with 0x80000000 on top is -2^95, which has no
  // positive counterpart in three digits and maps to itself.
  const std::vector<std::pair<Digits, Digits>> cases = {
      {{0}, {0}},
      {{0, 0, 0}, {0, 0, 0}},
      {{1}, {ones}},
      {{0, 1}, {0, ones}},
      {{5, 0}, {ones - 4, ones}},
      {{0, 0, 0x80000000u}, {0, 0, 0x80000000u}},
      {{ones, ones}, {1, 0}},
  };
  for (const auto& [a, expected] : cases) {
    Digits r(a.size());
    // The result is the borrow of 0 - a, so it is 1 for every value except zero.
    EXPECT_EQ(negateDigits(r.data(), a.data(), a.size()), allZero(a.data(), a.size()) ? 0u : 1u);
    EXPECT_EQ(r, expected);
    Digits x = a;
    negateDigits(x.data(), x.data(), x.size());
    EXPECT_EQ(x, expected);
  }
}

TEST(LowlevelBitwise, Table) {
  const Digits a = {0xF0F0F0F0u, 0, ones};
  const Digits b = {0xFF00FF00u, ones, 0x12345678u};
  Digits r(3);
  andDigits(r.data(), a.data(), b.data(), 3);
  EXPECT_EQ(r, (Digits{0xF000F000u, 0, 0x12345678u}));
  orDigits(r.data(), a.data(), b.data(), 3);
  EXPECT_EQ(r, (Digits{0xFFF0FFF0u, ones, ones}));
  xorDigits(r.data(), a.data(), b.data(), 3);
  // The expected digit is written as a complement because the digit of a is all ones there, and
  // xor with all ones flips every bit.
  EXPECT_EQ(r, (Digits{0x0FF00FF0u, ones, ~0x12345678u}));
  notDigits(r.data(), a.data(), 3);
  EXPECT_EQ(r, (Digits{0x0F0F0F0Fu, ones, 0}));
  Digits x = a;
  notDigits(x.data(), x.data(), 3);
  EXPECT_EQ(x, r);
  copyDigits(r.data(), b.data(), 3);
  EXPECT_EQ(r, b);
  // Source and destination are the same array, which has to leave the digits as they are.
  copyDigits(r.data(), r.data(), 3);
  EXPECT_EQ(r, b);
  // Two of the three digits are cleared; the third still holds b's digit and shows that the length
  // is respected.
  zeroDigits(r.data(), 2);
  EXPECT_EQ(r, (Digits{0, 0, 0x12345678u}));
}

TEST(LowlevelCompare, Table) {
  const Digits a = {1, 2, 3};
  const Digits b = {9, 2, 3};
  const Digits c = {0, 3, 3};
  EXPECT_EQ(compareDigits(a.data(), b.data(), 3), -1);
  EXPECT_EQ(compareDigits(b.data(), a.data(), 3), 1);
  // The highest differing digit decides: 2 < 3 in the middle makes b the smaller one although its
  // lowest digit, 9, is above c's 0.
  EXPECT_EQ(compareDigits(b.data(), c.data(), 3), -1);
  EXPECT_EQ(compareDigits(a.data(), a.data(), 3), 0);
  EXPECT_EQ(compareDigits(a.data(), b.data(), 0), 0);
  EXPECT_TRUE(equalDigits(a.data(), a.data(), 3));
  EXPECT_FALSE(equalDigits(a.data(), b.data(), 3));
  // Starting one digit up skips the only pair that differs, so the pointers may point into the
  // middle of an array.
  EXPECT_TRUE(equalDigits(a.data() + 1, b.data() + 1, 2));

  const Digits f = {ones, ones};
  EXPECT_EQ(compareToFill(f.data(), ones, 2), 0);
  EXPECT_EQ(compareToFill(f.data(), 0, 2), 1);
  EXPECT_EQ(compareFillTo(0, f.data(), 2), -1);
  EXPECT_EQ(compareFillTo(ones, f.data(), 2), 0);
  const Digits g = {ones, ones - 1};
  // The top digit, ones - 1, is below the fill and settles the result before the equal low digit
  // counts. compareFillTo has its operands the other way round and so gives the opposite sign.
  EXPECT_EQ(compareToFill(g.data(), ones, 2), -1);
  EXPECT_EQ(compareFillTo(ones, g.data(), 2), 1);
  const Digits z = {0, 0, 0};
  EXPECT_EQ(compareToFill(z.data(), 0, 3), 0);
  EXPECT_TRUE(allZero(z.data(), 3));
  EXPECT_FALSE(allZero(a.data(), 3));
}

TEST(LowlevelLengths, Table) {
  const Digits a = {5, ones, ones};
  // Digits equal to the fill are dropped from the top until one differs: two go here and the 5
  // stays. With fill 0 the top digit already differs and the length remains 3.
  EXPECT_EQ(trimmedLength(a.data(), ones, 3), 1u);
  EXPECT_EQ(trimmedLength(a.data(), 0, 3), 3u);
  const Digits z = {0, 0, 0};
  EXPECT_EQ(significantLength(z.data(), 3), 0u);
  const Digits b = {0, 7, 0, 0};
  // Only high zeros are dropped; the zero below the 7 counts toward the length.
  EXPECT_EQ(significantLength(b.data(), 4), 2u);
  const Digits f = {ones, ones};
  // An array made up of the fill alone trims to 0. No sign digit is kept back, so a caller that
  // needs one has to account for it.
  EXPECT_EQ(trimmedLength(f.data(), ones, 2), 0u);
}

TEST(LowlevelShift, Table) {
  // s is 0 to 31. leftOut has the bits pushed out of the top digit at its low end, while rightOut
  // has the bits pushed out of the lowest digit at its high end, where they would sit in a next
  // lower digit: {3} shifted right by 1 gives {1} and 0x80000000.
  struct ShiftCase {
    Digits a;
    unsigned s;
    Digits left;
    Digit leftOut;
    Digits right;
    Digit rightOut;
  };
  const std::vector<ShiftCase> cases = {
      {{0x80000001u}, 1, {2}, 1, {0x40000000u}, 0x80000000u},
      {{3}, 1, {6}, 0, {1}, 0x80000000u},
      {{3, 5}, 0, {3, 5}, 0, {3, 5}, 0},
      {{0x12345678u, 0x9ABCDEF0u, 0x0FEDCBA9u},
       4,
       {0x23456780u, 0xABCDEF01u, 0xFEDCBA99u},
       0,
       {0x01234567u, 0x99ABCDEFu, 0x00FEDCBAu},
       0x80000000u},
      {{ones, ones, ones},
       31,
       {0x80000000u, ones, ones},
       0x7FFFFFFFu,
       {ones, ones, 1},
       0xFFFFFFFEu},
      {{1, 0, 0, 0, 0}, 31, {0x80000000u, 0, 0, 0, 0}, 0, {0, 0, 0, 0, 0}, 2},
  };
  for (const auto& c : cases) {
    // A shift by 0 is one of the rows and has to return 0 with the digits unchanged. In the last
    // row 1 shifted right by 31 leaves all digits zero and 1 << (32 - 31) = 2 as the part shifted
    // out.
    const std::size_t n = c.a.size();
    Digits r(n);
    EXPECT_EQ(shiftLeftBits(r.data(), c.a.data(), c.s, n), c.leftOut);
    EXPECT_EQ(r, c.left);
    EXPECT_EQ(shiftRightBits(r.data(), c.a.data(), c.s, n), c.rightOut);
    EXPECT_EQ(r, c.right);
    Digits x = c.a;
    EXPECT_EQ(shiftLeftBits(x.data(), x.data(), c.s, n), c.leftOut);
    EXPECT_EQ(x, c.left);
    x = c.a;
    EXPECT_EQ(shiftRightBits(x.data(), x.data(), c.s, n), c.rightOut);
    EXPECT_EQ(x, c.right);
  }
}

TEST(LowlevelShift, RandomAgainstGmp) {
  RandomDigits rnd(11);
  for (int iter = 0; iter < 400; ++iter) {
    const std::size_t n = 1 + rnd.below(40);
    const unsigned s = static_cast<unsigned>(rnd.below(32));
    const Digits a = rnd.digits(n);
    Mpz ma(a), e;
    // The product by 2^s has at most n + 1 digits, so its digit n is exactly what the left shift
    // must return and the n below it are the shifted array.
    mpz_mul_2exp(e.get(), ma.get(), s);
    Digits r(n);
    const Digit out = shiftLeftBits(r.data(), a.data(), s, n);
    Digits expected = e.digits(n + 1);
    EXPECT_EQ(out, expected[n]);
    expected.resize(n);
    EXPECT_EQ(r, expected);
    mpz_fdiv_q_2exp(e.get(), ma.get(), s);
    const Digit outRight = shiftRightBits(r.data(), a.data(), s, n);
    EXPECT_EQ(r, e.digits(n));
    // The bits lost on the right are the low s bits of a[0], moved to the top of a digit. s == 0
    // is separate because shifting a 32-bit value by 32 is undefined in C++.
    EXPECT_EQ(outRight, s == 0 ? 0u : static_cast<Digit>(a[0] << (32 - s)));
  }
}

TEST(LowlevelMulDivWord, Table) {
  const Digits a = {ones};
  Digits r(1);
  // (2^32 - 1)^2 = 2^64 - 2^33 + 1, which is 0xFFFFFFFE * 2^32 + 1: the largest carry a single
  // digit product can give.
  EXPECT_EQ(mulWord(r.data(), a.data(), ones, 1), 0xFFFFFFFEu);
  EXPECT_EQ(r, (Digits{1}));

  const Digits b = {ones, ones, ones};
  Digits r3(3);
  EXPECT_EQ(mulWord(r3.data(), b.data(), 2, 3), 1u);
  EXPECT_EQ(r3, (Digits{ones - 1, ones, ones}));
  EXPECT_EQ(mulWord(r3.data(), b.data(), 0, 3), 0u);
  EXPECT_EQ(r3, (Digits{0, 0, 0}));

  const Digits c = {1, 1};  // 2^32 + 1
  Digits q(2);
  EXPECT_EQ(divWord(q.data(), c.data(), 2, 2), 1u);
  EXPECT_EQ(q, (Digits{0x80000000u, 0}));
  EXPECT_EQ(divWord(q.data(), c.data(), 1, 2), 0u);
  EXPECT_EQ(q, c);
  // 2^32 + 1 = 1 * (2^32 - 1) + 2. The top digit 1 is below the divisor, so it gives quotient
  // digit 0 and is carried down as a remainder.
  EXPECT_EQ(divWord(q.data(), c.data(), ones, 2), 2u);
  EXPECT_EQ(q, (Digits{1, 0}));
  EXPECT_EQ(divWord(q.data(), c.data(), 3, 2), 2u);  // 4294967297 = 3 * 1431655765 + 2
  EXPECT_EQ(q, (Digits{1431655765u, 0}));
  // 10^9, the radix conversion's divisor, in place.
  Digits x = {0, 0, 1};  // 2^64
  EXPECT_EQ(divWord(x.data(), x.data(), 1000000000u, 3), 709551616u);
  EXPECT_EQ(x, (Digits{0x4B82FA09u, 4u, 0}));  // 18446744073
}

TEST(LowlevelMulDivWord, RandomAgainstGmp) {
  RandomDigits rnd(12);
  for (int iter = 0; iter < 600; ++iter) {
    // n can be 0. Both the expected carry and the expected remainder are then 0, whatever w is.
    const std::size_t n = rnd.below(30);
    const Digits a = rnd.digits(n);
    // Every third factor a power of two, which is a shift into a separate array and the
    // multiply loop in place.
    Digit w = iter % 3 == 0 ? Digit{1} << rnd.below(32) : rnd.digit();
    Mpz ma(a), e;
    mpz_mul_ui(e.get(), ma.get(), w);
    Digits r(n);
    const Digit carry = mulWord(r.data(), a.data(), w, n);
    Digits expected = e.digits(n + 1);
    EXPECT_EQ(carry, expected[n]);
    expected.resize(n);
    EXPECT_EQ(r, expected);
    Digits x = a;
    // In place must agree with the separate-array result already checked against GMP, carry
    // included.
    EXPECT_EQ(mulWord(x.data(), x.data(), w, n), carry);
    EXPECT_EQ(x, r);

    // A factor of 0 is fine for the multiplication above but not as a divisor, so it is replaced
    // by 1 to 1000 only from here on.
    if (w == 0) w = 1 + static_cast<Digit>(rnd.below(1000));
    Mpz quotient;
    // mpz_fdiv_q_ui stores the quotient and returns the remainder. Flooring and truncating agree
    // because both operands are nonnegative.
    const unsigned long remainder = mpz_fdiv_q_ui(quotient.get(), ma.get(), w);
    EXPECT_EQ(divWord(r.data(), a.data(), w, n), remainder) << "w=" << w << " n=" << n;
    EXPECT_EQ(r, quotient.digits(n));
    x = a;
    EXPECT_EQ(divWord(x.data(), x.data(), w, n), remainder);
    EXPECT_EQ(x, r);
  }
}

TEST(LowlevelMulDivWord, LongProductsAgainstGmp) {
  // Long arrays may be multiplied as two halves whose low carry is added into the high half
  // afterwards. (2^(32n) + 2) / 3 times 3 is 2^(32n) + 2: the low half carries 1 into a high
  // half of all-ones digits, which it turns to zeros, up into the carry word. Random digits
  // besides; in place and not, even and odd lengths around the split.
  RandomDigits rnd(17);
  for (const std::size_t n : {64u, 127u, 128u, 129u, 130u, 131u, 255u, 256u, 1001u}) {
    // 0x5555...5 is (2^(32n) - 1) / 3, and one more in the lowest digit makes it (2^(32n) + 2) /
    // 3. Times 3, the lowest digit gives 2 carry 1, and each digit above gives 0xFFFFFFFF + 1,
    // that is 0 carry 1.
    Digits third(n, 0x55555555u);
    third[0] = 0x55555556u;
    for (const auto& [a, w] : {std::pair{third, Digit{3}}, std::pair{Digits(n, ones), ones},
                               std::pair{rnd.digits(n), rnd.digit() | 1u},
                               std::pair{rnd.digits(n), ones - static_cast<Digit>(rnd.below(4))}}) {
      Mpz ma(a), e;
      mpz_mul_ui(e.get(), ma.get(), w);
      const Digits expected = e.digits(n + 1);
      // The filler lets a digit that is never written show up in the comparison; a vector of zeros
      // could hide it where the product digit is zero.
      Digits r(n, 0xDEADBEEFu);
      EXPECT_EQ(mulWord(r.data(), a.data(), w, n), expected[n]) << "n=" << n << " w=" << w;
      EXPECT_EQ(r, Digits(expected.begin(), expected.end() - 1)) << "n=" << n << " w=" << w;
      Digits x = a;
      EXPECT_EQ(mulWord(x.data(), x.data(), w, n), expected[n]);
      EXPECT_EQ(x, r);
    }
  }
}

TEST(LowlevelMulDivWord, LongDividendsAgainstGmp) {
  // Long dividends take the two-digits-at-a-time path of divWord; every divisor shape, even
  // and odd lengths, in place and not.
  RandomDigits rnd(15);
  const std::vector<Digit> divisors = {3,        7,           10,          1000000000u,
                                       0x10000u, 0x7FFFFFFFu, 0x80000001u, 0xFFFFFFFEu,
                                       ones,     12345,       0x00012345u, 0x9ABCDEF1u};
  for (int iter = 0; iter < 300; ++iter) {
    // Lengths run from 7 to 126.
    const std::size_t n = 7 + rnd.below(120);
    const Digits a = rnd.digits(n);
    // The first 240 rounds go through the twelve listed divisors twenty times each, and the last
    // 60 draw one from 1 to 2^32 - 1. The 1 + keeps the divisor from being 0, and below(ones)
    // keeps the sum from wrapping to 0.
    const Digit d = iter < 240 ? divisors[static_cast<std::size_t>(iter) % divisors.size()]
                               : static_cast<Digit>(1 + rnd.below(ones));
    Mpz ma(a), quotient;
    const unsigned long remainder = mpz_fdiv_q_ui(quotient.get(), ma.get(), d);
    Digits q(n, 0xDEADBEEFu);
    EXPECT_EQ(divWord(q.data(), a.data(), d, n), remainder) << "d=" << d << " n=" << n;
    EXPECT_EQ(q, quotient.digits(n)) << "d=" << d << " n=" << n;
    Digits x = a;
    EXPECT_EQ(divWord(x.data(), x.data(), d, n), remainder);
    EXPECT_EQ(x, q);
  }
}

// ---- Fill and word forms against the digit-by-digit definition ----------------------------------

TEST(LowlevelAddSub, FillFormsAgainstDefinition) {
  RandomDigits rnd(16);
  for (int iter = 0; iter < 2000; ++iter) {
    const std::size_t n = rnd.below(12);
    const Digits a = rnd.digits(n);
    const Digit fill = iter % 2 == 0 ? 0 : ones;
    // With fill 0 any 32-bit word may come in. With fill all ones only 0 or 1 is used: the largest
    // digit sum is then 2 * (2^32 - 1) + 1 = 2^33 - 1, so the carry stays at 0 or 1.
    const Digit in = fill == 0 ? (iter % 3 == 0 ? rnd.digit() : static_cast<Digit>(rnd.below(2)))
                               : static_cast<Digit>(rnd.below(2));
    // The definition: 64-bit sums and differences of zero-extended terms.
    Digits sum(n), difference(n);
    DoubleDigit carry = in, borrow = in;
    for (std::size_t i = 0; i < n; ++i) {
      const DoubleDigit s = DoubleDigit{a[i]} + fill + carry;
      sum[i] = static_cast<Digit>(s);
      carry = s >> 32;
      // The unsigned difference wraps modulo 2^64 when it goes below zero, which makes its high
      // half nonzero. 0 - (2^32 - 1) - 1 is -2^32: the digit is 0 and the borrow 1.
      const DoubleDigit d = DoubleDigit{a[i]} - fill - borrow;
      difference[i] = static_cast<Digit>(d);
      borrow = (d >> 32) != 0 ? 1 : 0;
    }
    // The loop has not run and both variables still hold the incoming word, whereas the routines
    // return 0 for an empty array.
    if (n == 0) carry = borrow = 0;
    Digits r(n);
    EXPECT_EQ(addFill(r.data(), a.data(), fill, in, n), carry);
    EXPECT_EQ(r, sum);
    EXPECT_EQ(subFill(r.data(), a.data(), fill, in, n), borrow);
    EXPECT_EQ(r, difference);
    if (fill == 0) {
      EXPECT_EQ(addWord(r.data(), a.data(), in, n), carry);
      EXPECT_EQ(r, sum);
      EXPECT_EQ(subWord(r.data(), a.data(), in, n), borrow);
      EXPECT_EQ(r, difference);
    }
    // Negation, comparisons and lengths on the same arrays.
    Digits negated(n);
    const Digit negBorrow = negateDigits(negated.data(), a.data(), n);
    Digits zero(n, 0), expected(n);
    // Negation is checked as a subtraction from an array of zeros, for the digits as well as for
    // the borrow.
    EXPECT_EQ(subDigits(expected.data(), zero.data(), a.data(), n), negBorrow);
    EXPECT_EQ(negated, expected);
    const Digits b = rnd.digits(n);
    int cmp = 0;
    // Runs from the top digit down and stops at the first difference, so lower digits cannot
    // change the result.
    for (std::size_t i = n; i-- > 0 && cmp == 0;) cmp = a[i] < b[i] ? -1 : a[i] > b[i] ? 1 : 0;
    EXPECT_EQ(compareDigits(a.data(), b.data(), n), cmp);
    EXPECT_EQ(equalDigits(a.data(), b.data(), n), a == b);
    int cmpFill = 0;
    for (std::size_t i = n; i-- > 0 && cmpFill == 0;)
      cmpFill = a[i] < fill ? -1 : a[i] > fill ? 1 : 0;
    EXPECT_EQ(compareToFill(a.data(), fill, n), cmpFill);
    EXPECT_EQ(compareFillTo(fill, a.data(), n), -cmpFill);
    std::size_t trimmed = n;
    while (trimmed > 0 && a[trimmed - 1] == fill) --trimmed;
    EXPECT_EQ(trimmedLength(a.data(), fill, n), trimmed);
  }
}

// ---- Randomized add / sub against GMP
// ------------------------------------------------------------

TEST(LowlevelAddSub, RandomAgainstGmp) {
  RandomDigits rnd(13);
  for (int iter = 0; iter < 600; ++iter) {
    const std::size_t m = rnd.below(40);
    // b is never longer than a, since the unequal forms take the longer operand first; both n == 0
    // and n == m occur.
    const std::size_t n = m == 0 ? 0 : rnd.below(m + 1);
    const Digits a = rnd.digits(m);
    const Digits b = rnd.digits(n);
    Mpz ma(a), mb(b), e;
    mpz_add(e.get(), ma.get(), mb.get());
    // One digit more than the operands: digit m of the exact sum is the carry that the routine
    // must return.
    Digits expected = e.digits(m + 1);
    Digits r(m);
    EXPECT_EQ(addDigitsUnequal(r.data(), a.data(), m, b.data(), n), expected[m]);
    EXPECT_EQ(r, Digits(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(m)));
    Digits x = a;
    addDigitsUnequal(x.data(), x.data(), m, b.data(), n);
    EXPECT_EQ(x, r);

    // a - b modulo 2^(32m), borrow when a < b.
    mpz_sub(e.get(), ma.get(), mb.get());
    // The digit export would drop the sign, so a negative difference is moved up by 2^(32m) first.
    // For m = 1, 0 - 1 becomes 2^32 - 1, the digit the routine leaves when it reports a borrow. As
    // b < 2^(32m), one such step is always enough.
    const bool negative = mpz_sgn(e.get()) < 0;
    if (negative) {
      Mpz power;
      mpz_ui_pow_ui(power.get(), 2, 32 * m);
      mpz_add(e.get(), e.get(), power.get());
    }
    EXPECT_EQ(subDigitsUnequal(r.data(), a.data(), m, b.data(), n), negative ? 1u : 0u);
    EXPECT_EQ(r, e.digits(m));
    x = a;
    subDigitsUnequal(x.data(), x.data(), m, b.data(), n);
    EXPECT_EQ(x, r);

    // Equal lengths, every offset parity (the fast paths take two digits at a time).
    const Digits c = rnd.digits(m);
    Mpz mc(c);
    mpz_add(e.get(), ma.get(), mc.get());
    expected = e.digits(m + 1);
    EXPECT_EQ(addDigits(r.data(), a.data(), c.data(), m), expected[m]);
    expected.resize(m);
    EXPECT_EQ(r, expected);
    // mpz_cmp promises only the sign of its result, so it is reduced to -1, 0 or 1 before it is
    // compared.
    EXPECT_EQ(compareDigits(a.data(), c.data(), m), mpz_cmp(ma.get(), mc.get()) > 0   ? 1
                                                    : mpz_cmp(ma.get(), mc.get()) < 0 ? -1
                                                                                      : 0);
  }
}

// ---- Long division -----------------------------------------------------------------------------

void checkDivMod(const Digits& u, const Digits& v, std::size_t extraQ = 0) {
  // Needs u at least as long as v, or the unsigned ul - vl wraps, and a nonzero top digit in v,
  // which every call in these tests provides. A quotient then has at most ul - vl + 1 digits;
  // extraQ lengthens the area beyond that.
  const std::size_t ul = u.size();
  const std::size_t vl = v.size();
  const std::size_t ql = ul - vl + 1 + extraQ;
  Digits q(ql, 0xDEADBEEFu);
  // Two digits more than the remainder needs, and the call is told the full size, so a routine
  // that cleared or used the whole area would be caught by the checks at the end.
  Digits rem(vl + 2, 0xDEADBEEFu);
  divModDigits(q.data(), ql, rem.data(), rem.size(), u.data(), ul, v.data(), vl);
  Mpz mu(u), mv(v), mq, mr;
  mpz_tdiv_qr(mq.get(), mr.get(), mu.get(), mv.get());
  // The whole quotient area is compared, so leading digits the quotient does not reach must have
  // been set to zero and not left with the filler.
  EXPECT_EQ(q, mq.digits(ql)) << "ul=" << ul << " vl=" << vl;
  EXPECT_EQ(Digits(rem.begin(), rem.begin() + static_cast<std::ptrdiff_t>(vl)), mr.digits(vl))
      << "ul=" << ul << " vl=" << vl;
  EXPECT_EQ(rem[vl], 0xDEADBEEFu);  // nothing beyond the first vLength digits is written
  EXPECT_EQ(rem[vl + 1], 0xDEADBEEFu);
}

TEST(LowlevelDivMod, Table) {
  // 2^64 / (2^32 + 1): quotient 2^32 - 1, remainder 1.
  {
    const Digits u = {0, 0, 1};
    const Digits v = {1, 1};
    Digits q(2), rem(2);
    divModDigits(q.data(), 2, rem.data(), 2, u.data(), 3, v.data(), 2);
    EXPECT_EQ(q, (Digits{ones, 0}));
    EXPECT_EQ(rem, (Digits{1, 0}));
  }
  // uLength == vLength: one quotient digit.
  {
    const Digits u = {5, 9};
    const Digits v = {3, 4};
    Digits q(1), rem(2);
    divModDigits(q.data(), 1, rem.data(), 2, u.data(), 2, v.data(), 2);
    EXPECT_EQ(q, (Digits{2}));
    EXPECT_EQ(rem, (Digits{ones, 0}));  // (9*2^32+5) - 2*(4*2^32+3) = 2^32 - 1
    // Equal lengths with a dividend below, equal to and again below the divisor: quotient 0 with
    // the dividend as remainder, quotient 1 with remainder 0, and quotient 0 with remainder 6.
    checkDivMod({1, 2, 3}, {ones, ones, 3});
    checkDivMod({7}, {7});
    checkDivMod({6}, {7});
  }
  // Top divisor digit already 0xFFFFFFFF: no normalising shift.
  checkDivMod({0, 0, 0, ones}, {ones, ones});
  // (2^128 - 1) / (2^64 - 1) is exactly 2^64 + 1, so the quotient has a zero digit between two
  // ones and the remainder is 0.
  checkDivMod({ones, ones, ones, ones}, {ones, ones});
  checkDivMod({ones, ones, ones, ones}, {0, ones});
  checkDivMod({12345, 0, 0, 0xFFFFFFFEu, ones}, {1, 0, ones});
  checkDivMod({ones, ones, ones}, {ones});
  // Top digit with only the high bit set, and a divisor of one.
  checkDivMod({ones, ones, ones, ones}, {0, 0x80000000u});
  checkDivMod({3, 2, 1}, {1});
  // The top divisor digit 0x7FFFFFFF has a single leading zero bit, so a shift by 1 is what brings
  // its high bit up.
  checkDivMod({0, 0, 0, 0, 1}, {ones, ones, 0x7FFFFFFFu});
  // Quotient area longer than the quotient: the extra digits come out zero.
  checkDivMod({0, 0, 1}, {1, 1}, 1);
  // The quotient is 1 and the area two digits long, so the second must be written as zero.
  checkDivMod({ones, ones}, {ones, ones}, 1);
}

TEST(LowlevelDivMod, RandomAgainstGmp) {
  RandomDigits rnd(14);
  for (int iter = 0; iter < 1500; ++iter) {
    // The first 1000 rounds stay at 1 to 8 divisor digits and at most 7 more in the dividend; the
    // rest go up to 40 and 59 more.
    const std::size_t vl = 1 + rnd.below(iter < 1000 ? 8 : 40);
    const std::size_t ul = vl + rnd.below(iter < 1000 ? 8 : 60);
    Digits u = rnd.digits(ul);
    Digits v = rnd.digits(vl);
    // The biased generator often gives 0 as the top digit, which would make the divisor shorter
    // than its stated length, or zero altogether.
    if (v[vl - 1] == 0) v[vl - 1] = 1 + static_cast<Digit>(rnd.below(ones));
    if (iter % 7 == 0) v[vl - 1] = ones;
    if (iter % 11 == 0) {  // a dividend just below a multiple of the divisor
      Mpz mu(u), mv(v);
      // u becomes floor(u / v) * v - 1, whose remainder is v - 1, the largest possible: a quotient
      // digit estimated one too high is off by just 1 here. It is not above the old u, so ul
      // digits still hold it.
      mpz_fdiv_q(mu.get(), mu.get(), mv.get());
      mpz_mul(mu.get(), mu.get(), mv.get());
      mpz_sub_ui(mu.get(), mu.get(), 1);
      // If u was below v the quotient was 0 and the value is now -1, so the random dividend is
      // kept.
      if (mpz_sgn(mu.get()) > 0) u = mu.digits(ul);
    }
    checkDivMod(u, v, iter % 5 == 0 ? 1 : 0);
  }
}

TEST(LowlevelDivMod, ShortQuotientsOfLongOperands) {
  // u = q v + rem with q below 2^32 and operands of hundreds of digits. Divisor digits below the
  // top three all ones or zeros make the estimate from the top digits high, so that u - q' v is
  // negative and small (all ones above its low digits) and v is added back.
  RandomDigits rnd(18);
  for (const std::size_t n : {127u, 128u, 129u, 131u, 300u}) {
    for (int shape = 0; shape < 8; ++shape) {
      Digits v(n, shape % 2 == 0 ? ones : 0);
      // The random strides of 1 to 40 scatter arbitrary digits and leave runs of the fill between
      // them.
      for (std::size_t i = 0; i < n; i += 1 + rnd.below(40)) v[i] = rnd.digit();
      // A top digit of 1 to 3 for the first four shapes leaves few significant bits in it; for the
      // others | 1u serves to keep it nonzero.
      v[n - 1] = shape < 4 ? 1 + static_cast<Digit>(rnd.below(3)) : rnd.digit() | 1u;
      const Digit q = shape % 4 < 2 ? ones - static_cast<Digit>(rnd.below(3)) : rnd.digit();
      Mpz mv(v), mu;
      mpz_mul_ui(mu.get(), mv.get(), q);
      // The shape modulo 3 sets the remainder: 0 for an exact multiple, 1, or v - 1 from adding v
      // and taking 1 away. The quotient remains q in all three cases, as v is far above 1.
      if (shape % 3 == 1) mpz_add_ui(mu.get(), mu.get(), 1);
      if (shape % 3 == 2) {
        mpz_add(mu.get(), mu.get(), mv.get());
        mpz_sub_ui(mu.get(), mu.get(), 1);
      }
      const Digits u = mu.digits(n + 1);
      // u is passed with n digits when its top digit is zero. It is not trimmed further, even if
      // more high digits are zero.
      const std::size_t uLength = u[n] == 0 ? n : n + 1;
      // u[n] < v[n - 1] is enough for u < v * 2^32: u is below (u[n] + 1) * 2^(32n), which is at
      // most v[n - 1] * 2^(32n). With only n digits in u this holds anyway, because v[n - 1] is at
      // least 1.
      if (uLength > n && u[n] >= v[n - 1]) continue;  // the quotient might not fit a digit
      Mpz quotient, remainder;
      mpz_tdiv_qr(quotient.get(), remainder.get(), mu.get(), mv.get());
      Digits r(n + 1, 0xDEADBEEFu);
      EXPECT_EQ(divideShortQuotient(r.data(), u.data(), uLength, v.data(), n),
                quotient.digits(1)[0])
          << "n=" << n << " shape=" << shape;
      EXPECT_EQ(Digits(r.begin(), r.end() - 1), remainder.digits(n)) << "n=" << n;
      // Unlike divModDigits, which leaves digits past the divisor's length alone, this routine
      // must overwrite the filler in the extra digit with zero.
      EXPECT_EQ(r[n], 0u);
    }
  }
}

TEST(LowlevelDivMod, QuotientWordEdges) {
  // Shapes that reach the rare steps of a division by 64-bit words: a window whose top two words
  // equal the divisor's (quotient word 2^64 - 1: u = v * 2^64k - 1), and an estimate from the top
  // words that is one too high (divisor words below the top two all ones, dividend words there
  // zero), for divisors of odd and even digit counts, normalised or not.
  for (std::size_t vl : {std::size_t{2}, std::size_t{3}, std::size_t{4}, std::size_t{5},
                         std::size_t{8}, std::size_t{13}}) {
    // The first three top digits have their high bit set; 1 and 0x12345 have not and need a
    // normalising shift.
    for (Digit top : {ones, 0x80000000u, 0x80000001u, 1u, 0x12345u}) {
      Digits v(vl, ones);
      v[vl - 1] = top;
      Digits u(2 * vl + 4, 0);
      // Placing v four digits up multiplies it by 2^128. After the subtraction u = (2^128 - 1) * v
      // + (v - 1), so every nonzero quotient digit is all ones and the remainder is as large as it
      // can be.
      for (std::size_t i = 0; i < vl; ++i) u[i + 4] = v[i];
      Mpz mu(u);
      mpz_sub_ui(mu.get(), mu.get(), 1);
      checkDivMod(mu.digits(u.size()), v);  // v * 2^128 - 1
      Digits w(vl, ones);
      w[vl - 1] = top;
      // From four digits on, two zero digits follow the top one and the all-ones digits start
      // below them, outside the leading words. Shorter divisors keep all ones there.
      if (vl >= 4) w[vl - 2] = w[vl - 3] = 0;
      Digits x(vl + 6, 0);
      // The top digits of x and w agree and lie six places apart, so they alone suggest a quotient
      // of 2^192. The nonzero digits lower in w make the true quotient smaller.
      x[x.size() - 1] = top;
      checkDivMod(x, w);
      // Now x begins with top and then all ones. For vl = 2 those are the divisor's own two digits
      // and the quotient is exactly 2^192 with remainder 0; the spare quotient digit must still
      // come out zero.
      x[x.size() - 2] = ones;
      checkDivMod(x, w, 1);
    }
  }
}

}  // namespace
}  // namespace tarn::lowlevel
