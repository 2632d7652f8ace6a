// Lehmer's gcd reduction (Knuth, TAOCP vol. 2, 4.5.2, Algorithm L): the quotients of many
// Euclidean steps are worked out from the leading bits in machine words, and applied to the long
// values in one combination.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>
#include <utility>

#include "bigint/check.h"
#include "bigint/gcd_reduce.h"

namespace tarn::gcdreduce {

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

namespace {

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

// p x + q y for words p, q: the two products carry separately and their sum carries.
Magnitude sumOfMultiples(const Magnitude& x, std::uint32_t p, const Magnitude& y, std::uint32_t q) {
  const std::size_t n = std::max(x.size(), y.size());
  Magnitude r(n + 1, 0);
  std::uint64_t carryP = 0, carryQ = 0, carry = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t px = std::uint64_t{p} * (i < x.size() ? x[i] : 0) + carryP;
    const std::uint64_t qy = std::uint64_t{q} * (i < y.size() ? y[i] : 0) + carryQ;
    carryP = px >> 32;
    carryQ = qy >> 32;
    const std::uint64_t sum = (px & 0xFFFFFFFFu) + (qy & 0xFFFFFFFFu) + carry;
    r[i] = static_cast<Digit>(sum);
    carry = sum >> 32;
  }
  r[n] = static_cast<Digit>(carryP + carryQ + carry);  // the sum fits: p x + q y < 2^32 B^n
  while (!r.empty() && r.back() == 0) r.pop_back();
  return r;
}

// (a, b) = (A a + B b, C a + D b), in place. In Lehmer's cosequence A and B have opposite
// signs (or one is 0), as do C and D, and both results are non-negative, so each is a
// difference of two products by magnitudes below 2^32, the positive one first. The steps
// combined are the inverse of [[A, B], [C, D]], which is [[|D|, |B|], [|C|, |A|]].
void combine(Magnitude& a, Magnitude& b, std::int64_t A, std::int64_t B, std::int64_t C,
             std::int64_t D, Cofactors* cofactors) {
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
  TARN_CHECK("bigint_gcd", nextA.settled() && nextB.settled());
  while (!a.empty() && a.back() == 0) a.pop_back();
  while (!b.empty() && b.back() == 0) b.pop_back();
  if (cofactors == nullptr) return;
  Cofactors& m = *cofactors;
  Magnitude m00 = sumOfMultiples(m.m00, magnitude(D), m.m01, magnitude(C));
  m.m01 = sumOfMultiples(m.m00, magnitude(B), m.m01, magnitude(A));
  m.m00 = std::move(m00);
  Magnitude m10 = sumOfMultiples(m.m10, magnitude(D), m.m11, magnitude(C));
  m.m11 = sumOfMultiples(m.m10, magnitude(B), m.m11, magnitude(A));
  m.m10 = std::move(m10);
}

// (a, b) = (b, a mod b): one Euclidean step by the library's division. With cofactors, the
// step [[q, 1], [1, 0]] goes into them: the first column becomes q times itself plus the second,
// the second the old first.
void euclideanStep(Magnitude& a, Magnitude& b, Cofactors* cofactors) {
  Int remainder;
  const Int quotient = Int::divMod(valueOf(a), valueOf(b), remainder, Rounding::truncate);
  a = std::move(b);
  b = magnitudeOf(remainder);
  if (cofactors == nullptr) return;
  Cofactors& m = *cofactors;
  Magnitude m00 = magnitudeOf(quotient.multiply(valueOf(m.m00)).add(valueOf(m.m01)));
  m.m01 = std::exchange(m.m00, std::move(m00));
  Magnitude m10 = magnitudeOf(quotient.multiply(valueOf(m.m10)).add(valueOf(m.m11)));
  m.m11 = std::exchange(m.m10, std::move(m10));
  ++m.steps;
}

}  // namespace

void lehmerReduce(Magnitude& a, Magnitude& b, std::uint64_t stopBits, Cofactors* cofactors) {
  TARN_CHECK("bigint_gcd", stopBits >= 64);
  // 62-bit leading parts and the cosequence A, B, C, D kept below 2^32 in magnitude: the
  // leading parts and their sums with the cosequence fit in 64-bit signed arithmetic, and the
  // combination is one pass of 32 by 32-bit products over both values.
  constexpr unsigned leadingBits = 62;
  constexpr std::int64_t cosequenceLimit = 0xFFFFFFFF;
  while (bitLength(b) > stopBits) {
    const std::uint64_t n = bitLength(a);
    // Far apart in size, the first quotient is itself long: one division settles it.
    if (n - bitLength(b) >= 31) {
      euclideanStep(a, b, cofactors);
      continue;
    }
    const std::uint64_t shift = n - leadingBits;
    auto ah = static_cast<std::int64_t>(bitsFrom(a, shift));
    auto bh = static_cast<std::int64_t>(bitsFrom(b, shift));
    std::int64_t A = 1, B = 0, C = 0, D = 1;
    std::uint64_t steps = 0;
    // Step while the quotient of the leading parts is the quotient of the whole values for
    // every value the discarded low bits allow (both bounds agree). A reduction whose steps are
    // recorded stops where the remainder would fall to stopBits (about: the leading part stands
    // for all but the low bits), since steps past that point are not those of the longer pair
    // the caller is reducing; without cofactors, overshooting only saves work.
    while (bh + C != 0 && bh + D != 0) {
      const std::int64_t q = (ah + A) / (bh + C);
      if (q != (ah + B) / (bh + D)) break;
      const std::int64_t nextC = A - q * C;
      const std::int64_t nextD = B - q * D;
      if (nextC > cosequenceLimit || nextC < -cosequenceLimit || nextD > cosequenceLimit ||
          nextD < -cosequenceLimit)
        break;
      const std::int64_t t = ah - q * bh;
      if (cofactors != nullptr &&
          shift + std::bit_width(static_cast<std::uint64_t>(t < 0 ? 0 : t)) <= stopBits)
        break;
      A = C;
      C = nextC;
      B = D;
      D = nextD;
      ah = bh;
      bh = t;
      ++steps;
    }
    if (B == 0) {
      // Not even one step was certain: an ordinary Euclidean step.
      euclideanStep(a, b, cofactors);
    } else {
      combine(a, b, A, B, C, D, cofactors);
      if (cofactors != nullptr) cofactors->steps += steps;
    }
  }
}

}  // namespace tarn::gcdreduce
