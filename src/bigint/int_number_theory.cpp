// Number theory on Int over the library's own multiplication and division: whatever algorithm
// those pick for a size, these get.

#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "bigint/check.h"
#include "bigint/int.h"

namespace tarn {

namespace {

// The longest result pow builds, in bits: the limit of a left shift too.
constexpr std::uint64_t maxResultBits = 0x7FFFFFFFu;

// Binary gcd of two machine words (Stein): shifts and subtractions only.
std::uint64_t gcdWords(std::uint64_t a, std::uint64_t b) noexcept {
  if (a == 0) return b;
  if (b == 0) return a;
  const int shift = std::countr_zero(a | b);
  a >>= std::countr_zero(a);
  do {
    b >>= std::countr_zero(b);
    if (a > b) std::swap(a, b);
    b -= a;
  } while (b != 0);
  return a << shift;
}

}  // namespace

std::uint64_t bitLength(const Int& x) noexcept {
  const Digit* d = x.digits();
  const std::uint32_t n = x.size();
  const Digit sign = x.signDigit();
  // The digit below the sign digit holds the top bit (normal form), except in two-digit values,
  // where that digit may equal the fill.
  const Digit top = d[n - 2] ^ sign;
  const std::uint64_t complementBits = std::uint64_t{n - 2} * 32 + std::bit_width(top);
  if (sign == 0) return complementBits;
  // For x < 0 that is the bit length of ~x = |x| - 1. |x| has one bit more exactly when it is a
  // power of two, that is when ~x is all ones up to its top bit: when the low complementBits
  // bits of x are all zero.
  for (std::uint32_t i = 0; i < n - 2; ++i) {
    if (d[i] != 0) return complementBits;
  }
  const Digit low = d[n - 2];
  const unsigned lowBits = static_cast<unsigned>(complementBits - std::uint64_t{n - 2} * 32);
  const Digit mask = lowBits >= 32 ? digitMax : (Digit{1} << lowBits) - 1;
  return (low & mask) == 0 ? complementBits + 1 : complementBits;
}

Int pow(const Int& base, std::int64_t exponent) {
  if (exponent < 0) throw IntException("Negative exponent");
  if (exponent == 0) return Int::one;
  // 0, 1 and -1 stay small for any exponent.
  if (base.isZero() || base.equalsInt(1)) return base;
  if (base.equalsInt(-1)) return (exponent & 1) != 0 ? base : Int::one;
  const std::uint64_t bits = bitLength(base);
  const auto e = static_cast<std::uint64_t>(exponent);
  // |base|^e has more than (bits - 1) * e bits.
  if (e > maxResultBits / (bits - 1 == 0 ? 1 : bits - 1)) {
    throw IntException("pow overflow: exponent too big");
  }
  // A power of two is a shift.
  const Int magnitude = abs(base);
  if (bits > 1 && bitLength(magnitude.subtractInt(1)) < bits) {
    Int result = Int::one << Int((bits - 1) * e);
    return base.isNegative() && (e & 1) != 0 ? result.negate() : result;
  }
  // Left to right: square for every bit of e, and multiply by the (short) base for each one.
  Int result = base;
  for (int bit = std::bit_width(e) - 2; bit >= 0; --bit) {
    result = result.multiply(result);
    if (((e >> bit) & 1) != 0) result = result.multiply(base);
  }
  return result;
}

Int powMod(const Int& base, const Int& exponent, const Int& modulus) {
  if (modulus.isZero()) throw IntException("Divide by zero");
  if (exponent.isNegative()) throw IntException("Negative exponent");
  const Int m = abs(modulus);
  const auto reduce = [&m](const Int& v) {
    Int remainder;
    Int::divMod(v, m, remainder, Rounding::floor);
    return remainder;
  };
  if (m.equalsInt(1)) return Int::zero;
  const Int b = reduce(base);
  Int result = Int::one;
  for (std::uint64_t bit = bitLength(exponent); bit-- > 0;) {
    result = reduce(result.multiply(result));
    const Digit digit = exponent.digitAt(static_cast<std::uint32_t>(bit / 32));
    if (((digit >> (bit % 32)) & 1) != 0) result = reduce(result.multiply(b));
  }
  return result;
}

namespace {

// gcd works on magnitudes in plain digit vectors (least significant first, no sign digit, no
// high zero digits), so that Lehmer's combinations are written in place.
using Magnitude = std::vector<Digit>;

Magnitude magnitudeOf(const Int& nonNegative) {
  Magnitude m(nonNegative.digits(), nonNegative.digits() + nonNegative.size() - 1);
  while (!m.empty() && m.back() == 0) m.pop_back();
  return m;
}

Int valueOf(const Magnitude& m) {
  return Int(std::span<const Digit>(m), false);
}

std::uint64_t bitLength(const Magnitude& m) noexcept {
  return m.empty() ? 0 : std::uint64_t{m.size() - 1} * 32 + std::bit_width(m.back());
}

// Bits shift to shift + 63 of m (m >> shift must be below 2^64).
std::uint64_t bitsFrom(const Magnitude& m, std::uint64_t shift) noexcept {
  std::uint64_t bits = 0;
  const std::size_t first = shift / 32;
  const unsigned offset = shift % 32;
  for (std::size_t i = first; i < m.size() && i < first + 3; ++i) {
    const std::uint64_t digit = m[i];
    const int at = static_cast<int>((i - first) * 32) - static_cast<int>(offset);
    bits |= at >= 0 ? digit << at : digit >> -at;
  }
  return bits;
}

// One chain of r = p u - q v over the digits, for a result known to be non-negative and as long
// as the operands: the two products carry separately and their difference borrows.
class DifferenceChain {
 public:
  DifferenceChain(std::uint32_t p, std::uint32_t q) noexcept : p_(p), q_(q) {}
  Digit next(Digit u, Digit v) noexcept {
    const std::uint64_t pu = std::uint64_t{p_} * u + carryP_;  // below 2^64: p, u, carry < 2^32
    const std::uint64_t qv = std::uint64_t{q_} * v + carryQ_;
    carryP_ = pu >> 32;
    carryQ_ = qv >> 32;
    const std::uint64_t difference = (pu & 0xFFFFFFFFu) - (qv & 0xFFFFFFFFu) - borrow_;
    borrow_ = static_cast<std::uint32_t>(difference >> 63);
    return static_cast<Digit>(difference);
  }
  bool settled() const noexcept { return carryP_ == carryQ_ + borrow_; }

 private:
  std::uint64_t p_, q_;
  std::uint64_t carryP_ = 0, carryQ_ = 0;
  std::uint32_t borrow_ = 0;
};

// (a, b) = (A a + B b, C a + D b), in place. In Lehmer's cosequence A and B have opposite
// signs (or one is 0), as do C and D, and both results are non-negative, so each is a
// difference of two products by magnitudes below 2^32, the positive one first.
void combine(Magnitude& a, Magnitude& b, std::int64_t A, std::int64_t B, std::int64_t C,
             std::int64_t D) {
  const auto magnitude = [](std::int64_t c) { return static_cast<std::uint32_t>(c < 0 ? -c : c); };
  const bool aPositive = B <= 0;  // a' = |A| a - |B| b, else |B| b - |A| a
  const bool bPositive = D <= 0;  // b' = |C| a - |D| b, else |D| b - |C| a
  DifferenceChain nextA(magnitude(aPositive ? A : B), magnitude(aPositive ? B : A));
  DifferenceChain nextB(magnitude(bPositive ? C : D), magnitude(bPositive ? D : C));
  b.resize(a.size(), 0);
  for (std::size_t i = 0; i < a.size(); ++i) {
    const Digit u = a[i];
    const Digit v = b[i];
    a[i] = aPositive ? nextA.next(u, v) : nextA.next(v, u);
    b[i] = bPositive ? nextB.next(u, v) : nextB.next(v, u);
  }
  TARN_CHECK("bigint_int", nextA.settled() && nextB.settled());
  while (!a.empty() && a.back() == 0) a.pop_back();
  while (!b.empty() && b.back() == 0) b.pop_back();
}

// (a, b) = (b, a mod b): one Euclidean step by the library's division.
void euclideanStep(Magnitude& a, Magnitude& b) {
  Int remainder;
  Int::divMod(valueOf(a), valueOf(b), remainder, Rounding::truncate);
  a = std::move(b);
  b = magnitudeOf(remainder);
}

}  // namespace

Int gcd(const Int& x, const Int& y) {
  const Int ax = abs(x);
  const Int ay = abs(y);
  Magnitude a = magnitudeOf(ax);
  Magnitude b = magnitudeOf(ay);
  if (ax < ay) a.swap(b);
  // Lehmer (Knuth, TAOCP vol. 2, 4.5.2, Algorithm L) with 62-bit leading parts and the
  // cosequence A, B, C, D kept below 2^32 in magnitude: the leading parts and their sums with
  // the cosequence fit in 64-bit signed arithmetic, and the combination is one pass of 32 by
  // 32-bit products over both values.
  constexpr unsigned leadingBits = 62;
  constexpr std::int64_t cosequenceLimit = 0xFFFFFFFF;
  while (bitLength(b) > 64) {
    const std::uint64_t n = bitLength(a);
    // Far apart in size, the first quotient is itself long: one division settles it.
    if (n - bitLength(b) >= 31) {
      euclideanStep(a, b);
      continue;
    }
    const std::uint64_t shift = n - leadingBits;
    auto ah = static_cast<std::int64_t>(bitsFrom(a, shift));
    auto bh = static_cast<std::int64_t>(bitsFrom(b, shift));
    std::int64_t A = 1, B = 0, C = 0, D = 1;
    // Step while the quotient of the leading parts is the quotient of the whole values for
    // every value the discarded low bits allow (both bounds agree).
    while (bh + C != 0 && bh + D != 0) {
      const std::int64_t q = (ah + A) / (bh + C);
      if (q != (ah + B) / (bh + D)) break;
      const std::int64_t nextC = A - q * C;
      const std::int64_t nextD = B - q * D;
      if (nextC > cosequenceLimit || nextC < -cosequenceLimit || nextD > cosequenceLimit ||
          nextD < -cosequenceLimit)
        break;
      A = C;
      C = nextC;
      B = D;
      D = nextD;
      const std::int64_t t = ah - q * bh;
      ah = bh;
      bh = t;
    }
    if (B == 0) {
      // Not even one step was certain: an ordinary Euclidean step.
      euclideanStep(a, b);
    } else {
      combine(a, b, A, B, C, D);
    }
  }
  Int big = valueOf(a);
  const Int small = valueOf(b);
  if (small.isZero()) return big;
  if (!big.fitsUlong()) {
    Int remainder;
    Int::divMod(big, small, remainder, Rounding::truncate);
    big = std::move(remainder);
  }
  return Int(gcdWords(big.toUlong(), small.toUlong()));
}

Int lcm(const Int& x, const Int& y) {
  if (x.isZero() || y.isZero()) return Int::zero;
  const Int a = abs(x);
  return a.divide(gcd(a, y)).multiply(abs(y));
}

namespace {

// isqrt of a value below 2^64, in machine arithmetic: the double estimate corrected both ways.
std::uint64_t isqrtWord(std::uint64_t n) noexcept {
  auto r = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
  while (r > 0 && (r > 0xFFFFFFFFu || r * r > n)) --r;
  while (r < 0xFFFFFFFFu && (r + 1) * (r + 1) <= n) ++r;
  return r;
}

}  // namespace

namespace {

struct RootAndRemainder {
  Int root;       // floor(sqrt(a))
  Int remainder;  // a - root^2, from 0 to 2 root
};

// Zimmermann's Karatsuba square root ("Karatsuba Square Root", INRIA RR-3805, 1999): with
// a = ah 4^k + a1 2^k + a0 (a1, a0 below 2^k) and the root s' and remainder r' of ah, the root is
// s' 2^k + q for the quotient q of (r' 2^k + a1) by 2 s', less one when the remainder comes out
// negative. That holds when s' >= 2^(k-1), that is when ah has at least 2k - 1 bits, which
// k = (bits + 1) / 4 gives. A level costs a division of half the length by a quarter and the
// square of a quarter, where Newton's iteration would divide the whole value by half of it.
RootAndRemainder rootAndRemainder(const Int& a) {
  if (a.fitsUlong()) {
    const std::uint64_t n = a.toUlong();
    const std::uint64_t root = isqrtWord(n);
    return {Int(root), Int(n - root * root)};
  }
  const std::uint64_t k = (bitLength(a) + 1) / 4;
  const Int low = (Int(1) << Int(k)).subtractInt(1);
  const RootAndRemainder high = rootAndRemainder(a >> Int(2 * k));
  const Int a1 = (a >> Int(k)).and_(low);
  const Int a0 = a.and_(low);
  Int u;
  const Int q = Int::divMod((high.remainder << Int(k)).add(a1), high.root.shiftLeftInt(1), u,
                            Rounding::truncate);
  RootAndRemainder result{(high.root << Int(k)).add(q),
                          (u << Int(k)).add(a0).subtract(q.multiply(q))};
  while (result.remainder.isNegative()) {
    // (s - 1)^2 = s^2 - 2s + 1: the remainder grows by 2s - 1.
    result.remainder = result.remainder.add(result.root.shiftLeftInt(1)).subtractInt(1);
    result.root = result.root.subtractInt(1);
  }
  TARN_CHECK("bigint_int", result.remainder <= result.root.shiftLeftInt(1));
  return result;
}

}  // namespace

Int isqrt(const Int& x) {
  if (x.isNegative()) throw IntException("Square root of a negative number");
  Int root = rootAndRemainder(x).root;
  TARN_CHECK("bigint_int", root.multiply(root) <= x && root.addInt(1).multiply(root.addInt(1)) > x);
  return root;
}

}  // namespace tarn
