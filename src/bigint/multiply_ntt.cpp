// Products of very long operands by number-theoretic transforms.
//
// The operands are read as 64-bit words (two digits each) and their cyclic convolution of length
// N, a power of two at least the sum of their word lengths, is computed modulo three primes
// p = c 2^k + 1 just below 2^62, one transform per operand and prime, then put together by
// Chinese remaindering. A coefficient of the exact convolution is below N 2^128 <= 2^158, far
// below the product of the primes (above 2^183), so the three residues determine it.
//
// Why this transform and not a split over a ring of the form 2^m + 1: the word-size primes keep
// every butterfly in machine words (one 64 x 64 -> 128-bit product and two low products for the
// Montgomery multiplication), the transform length is free of the operand size, and three
// primes of 62 bits carry 64 bits of input per coefficient. Measured with int_bench --huge it
// stays within a small factor of the reference at 10^5 to 10^7 decimal digits.
//
// Arithmetic modulo p is Montgomery's with R = 2^64: montMul(x, y) = x y / R mod p for any
// x < 2^64 and y < p, which makes the twiddle factors (kept as w R mod p) plain multipliers.
// The operands are brought into Montgomery form (times R) as they are loaded; the pointwise
// product takes one R away, and the final scaling by 1 / N the other. Values in the transforms
// stay in [0, 2p), reduced lazily.
//
// The forward transform is decimation in frequency (natural order in, bit-reversed out), the
// inverse decimation in time (bit-reversed in, natural out), so no reordering pass is needed.
// Both recurse on halves above a block that fits in the first-level cache, which keeps the
// passes over memory to about log2(N / block) for the large transforms.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "bigint/check.h"
#include "bigint/lowlevel.h"
#include "bigint/lowlevel_internal.h"
#include "bigint/multiply.h"
#include "bigint/scratch.h"

#if TARN_LOWLEVEL_U128
namespace tarn::multiply {

namespace {

using lowlevel::U128;

// One prime of the transform with its Montgomery constants.
struct Prime {
  std::uint64_t p;
  std::uint64_t inverse;  // p^-1 mod 2^64
  std::uint64_t r2;       // R^2 mod p
  std::uint64_t root;     // a generator of the multiplicative group
  unsigned twoAdicity;    // the largest k with 2^k | p - 1
};

constexpr std::uint64_t inverseMod64(std::uint64_t p) {
  std::uint64_t x = p;  // correct to 3 bits for odd p; each Newton step doubles that
  for (int i = 0; i < 5; ++i) x *= 2 - p * x;
  return x;
}

constexpr std::uint64_t r2Mod(std::uint64_t p) {
  const U128 r = (static_cast<U128>(1) << 64) % p;
  return static_cast<std::uint64_t>(r * r % p);
}

constexpr Prime makePrime(std::uint64_t p, std::uint64_t root, unsigned k) {
  return Prime{p, inverseMod64(p), r2Mod(p), root, k};
}

// 27 2^56 + 1, 69 2^55 + 1 and 29 2^57 + 1, smallest first (the Chinese remaindering relies on
// that order); all are below 2^62, so 4p < 2^64 leaves room for the lazy reduction.
constexpr Prime primes[3] = {makePrime(1945555039024054273u, 5, 56),
                             makePrime(2485986994308513793u, 5, 55),
                             makePrime(4179340454199820289u, 3, 57)};
static_assert(primes[0].p < primes[1].p && primes[1].p < primes[2].p);
static_assert(primes[2].p < (std::uint64_t{1} << 62));
static_assert(primes[0].p * primes[0].inverse == 1);

// x y / 2^64 mod p in [0, p), for x < 2^64 and y < p (so that x y < p 2^64).
inline std::uint64_t montMul(std::uint64_t x, std::uint64_t y, const Prime& q) noexcept {
  const U128 t = static_cast<U128>(x) * y;
  const auto m = static_cast<std::uint64_t>(t) * q.inverse;
  const auto high = static_cast<std::uint64_t>(t >> 64);
  const auto mp = static_cast<std::uint64_t>((static_cast<U128>(m) * q.p) >> 64);
  // t - m p is divisible by 2^64 and lies in (-p 2^64, p 2^64).
  const std::uint64_t d = high - mp;
  return high < mp ? d + q.p : d;
}

inline std::uint64_t reduceTwice(std::uint64_t x, std::uint64_t twoP) noexcept {
  return x >= twoP ? x - twoP : x;
}

inline std::uint64_t reduceOnce(std::uint64_t x, std::uint64_t p) noexcept {
  return x >= p ? x - p : x;
}

std::uint64_t montPower(std::uint64_t baseMont, std::uint64_t e, const Prime& q) noexcept {
  std::uint64_t result = montMul(1, q.r2, q);  // R mod p: 1 in Montgomery form
  while (e != 0) {
    if (e & 1) result = montMul(result, baseMont, q);
    baseMont = montMul(baseMont, baseMont, q);
    e >>= 1;
  }
  return result;
}

// Twiddle factors for a transform of length n, by level: for every half-length h (a power of
// two below n), table[h + j] = w_{2h}^j R mod p for j < h, where w_{2h} is a primitive root of
// unity of order 2h (its inverse for the inverse transform). n entries in all.
void buildTwiddles(std::uint64_t* table, std::size_t n, const Prime& q, bool inverse) {
  const std::uint64_t rootMont = montMul(q.root, q.r2, q);
  std::uint64_t w = montPower(rootMont, (q.p - 1) / n, q);  // order n
  if (inverse) w = montPower(w, n - 1, q);
  const std::size_t half = n / 2;
  std::uint64_t x = montMul(1, q.r2, q);
  for (std::size_t j = 0; j < half; ++j) {
    table[half + j] = x;
    x = montMul(x, w, q);
  }
  for (std::size_t h = half / 2; h >= 1; h /= 2) {
    for (std::size_t j = 0; j < h; ++j) table[h + j] = table[2 * h + 2 * j];
  }
}

// Blocks of at most this many words are transformed level by level, larger ones by recursion.
constexpr std::size_t iterativeBlock = 2048;

void forwardLevel(std::uint64_t* a, std::size_t h, const std::uint64_t* w,
                  const Prime& q) noexcept {
  const std::uint64_t twoP = 2 * q.p;
  for (std::size_t j = 0; j < h; ++j) {
    const std::uint64_t x = a[j];
    const std::uint64_t y = a[j + h];
    a[j] = reduceTwice(x + y, twoP);
    a[j + h] = montMul(x - y + twoP, w[j], q);
  }
}

void forward(std::uint64_t* a, std::size_t n, const std::uint64_t* table, const Prime& q) {
  if (n > iterativeBlock) {
    forwardLevel(a, n / 2, table + n / 2, q);
    forward(a, n / 2, table, q);
    forward(a + n / 2, n / 2, table, q);
    return;
  }
  for (std::size_t h = n / 2; h >= 1; h /= 2) {
    for (std::size_t start = 0; start < n; start += 2 * h) forwardLevel(a + start, h, table + h, q);
  }
}

void inverseLevel(std::uint64_t* a, std::size_t h, const std::uint64_t* w,
                  const Prime& q) noexcept {
  const std::uint64_t twoP = 2 * q.p;
  for (std::size_t j = 0; j < h; ++j) {
    const std::uint64_t x = a[j];
    const std::uint64_t t = montMul(a[j + h], w[j], q);
    a[j] = reduceTwice(x + t, twoP);
    a[j + h] = reduceTwice(x - t + q.p, twoP);
  }
}

void inverse(std::uint64_t* a, std::size_t n, const std::uint64_t* table, const Prime& q) {
  if (n > iterativeBlock) {
    inverse(a, n / 2, table, q);
    inverse(a + n / 2, n / 2, table, q);
    inverseLevel(a, n / 2, table + n / 2, q);
    return;
  }
  for (std::size_t h = 1; h < n; h *= 2) {
    for (std::size_t start = 0; start < n; start += 2 * h) inverseLevel(a + start, h, table + h, q);
  }
}

// The words of a (la digits) in Montgomery form into t[0 .. n), zero above.
void load(std::uint64_t* t, std::size_t n, const Digit* a, std::size_t la,
          const Prime& q) noexcept {
  const std::size_t full = la / 2;
  for (std::size_t k = 0; k < full; ++k) t[k] = montMul(lowlevel::load64(a + 2 * k), q.r2, q);
  std::size_t k = full;
  if (la % 2 != 0) {
    t[k] = montMul(a[la - 1], q.r2, q);
    ++k;
  }
  std::fill(t + k, t + n, std::uint64_t{0});
}

// The residues of the product modulo one prime, in natural order in [0, p), into `out`.
// `work` holds n words of scratch when the operands differ.
void residues(std::uint64_t* out, std::uint64_t* work, std::size_t n, const Digit* a,
              std::size_t la, const Digit* b, std::size_t lb, bool square, const Prime& q,
              std::uint64_t* table) {
  buildTwiddles(table, n, q, false);
  load(out, n, a, la, q);
  forward(out, n, table, q);
  if (square) {
    for (std::size_t i = 0; i < n; ++i) out[i] = montMul(out[i], reduceOnce(out[i], q.p), q);
  } else {
    load(work, n, b, lb, q);
    forward(work, n, table, q);
    for (std::size_t i = 0; i < n; ++i) out[i] = montMul(out[i], reduceOnce(work[i], q.p), q);
  }
  buildTwiddles(table, n, q, true);
  inverse(out, n, table, q);
  // The data carry one factor R (x R times y R over R); montMul by 1 / N removes it and the N.
  const std::uint64_t nInverse = q.p - (q.p - 1) / n;  // 1 / N mod p, as p = 1 (mod N)
  for (std::size_t i = 0; i < n; ++i) out[i] = montMul(out[i], nInverse, q);
}

// x - y mod p for x, y < p.
inline std::uint64_t subMod(std::uint64_t x, std::uint64_t y, std::uint64_t p) noexcept {
  return x >= y ? x - y : x + p - y;
}

void transformProduct(Digit* r, const Digit* a, std::size_t la, const Digit* b, std::size_t lb,
                      bool square) {
  const std::size_t words = (la + 1) / 2 + (lb + 1) / 2;
  const std::size_t n = std::bit_ceil(words);
  TARN_CHECK("multiply", n <= (std::size_t{1} << 40));
  // Three residue arrays, one transform scratch and one twiddle table of n words each.
  Scratch<std::uint64_t> area(5 * n);
  std::uint64_t* const res[3] = {area.data(), area.data() + n, area.data() + 2 * n};
  std::uint64_t* const work = area.data() + 3 * n;
  std::uint64_t* const table = area.data() + 4 * n;
  for (int i = 0; i < 3; ++i) residues(res[i], work, n, a, la, b, lb, square, primes[i], table);

  // Garner's form: x = v0 + p0 (v1 + p1 v2) with v1 < p1 and v2 < p2.
  const Prime& q0 = primes[0];
  const Prime& q1 = primes[1];
  const Prime& q2 = primes[2];
  // Constants in Montgomery form, so that montMul(x, c) = x c mod p.
  const auto mont = [](std::uint64_t x, const Prime& q) { return montMul(x % q.p, q.r2, q); };
  const auto plainInverse = [](std::uint64_t x, const Prime& q) {
    // x^(p - 2) mod p, by squaring in Montgomery form.
    const std::uint64_t xm = montMul(x % q.p, q.r2, q);
    return montMul(montPower(xm, q.p - 2, q), 1, q);
  };
  const std::uint64_t inv01 = mont(plainInverse(q0.p, q1), q1);  // 1 / p0 mod p1
  const std::uint64_t p0mod2 = mont(q0.p, q2);                   // p0 mod p2
  const std::uint64_t inv012 =
      mont(plainInverse(montMul(mont(q0.p, q2), q1.p % q2.p, q2), q2), q2);  // 1 / (p0 p1) mod p2
  const U128 p01 = static_cast<U128>(q0.p) * q1.p;
  const auto p01Low = static_cast<std::uint64_t>(p01);
  const auto p01High = static_cast<std::uint64_t>(p01 >> 64);

  // The running sum of x_i 2^(64 i) above the words already written: below 2^121, two words.
  U128 carry = 0;
  const std::size_t digits = la + lb;
  for (std::size_t i = 0; i < words; ++i) {
    const std::uint64_t v0 = res[0][i];
    const std::uint64_t v1 = montMul(subMod(res[1][i], v0, q1.p), inv01, q1);
    // (r2 - v0 - p0 v1) / (p0 p1) mod p2; v0 < p0 < p2 needs no reduction.
    const std::uint64_t low = subMod(res[2][i], v0, q2.p);
    const std::uint64_t v2 = montMul(subMod(low, montMul(v1, p0mod2, q2), q2.p), inv012, q2);
    // x = v0 + p0 v1 + p0 p1 v2 < 2^184 as three words (x2, x1, x0), added to the carry.
    const U128 t = static_cast<U128>(q0.p) * v1 + v0;
    const U128 u = static_cast<U128>(p01Low) * v2;
    const U128 w = static_cast<U128>(p01High) * v2;
    const U128 s0 = static_cast<U128>(static_cast<std::uint64_t>(t)) +
                    static_cast<std::uint64_t>(u) + static_cast<std::uint64_t>(carry);
    const U128 s1 = static_cast<U128>(static_cast<std::uint64_t>(t >> 64)) +
                    static_cast<std::uint64_t>(u >> 64) + static_cast<std::uint64_t>(w) +
                    static_cast<std::uint64_t>(carry >> 64) + static_cast<std::uint64_t>(s0 >> 64);
    const std::uint64_t s2 =
        static_cast<std::uint64_t>(w >> 64) + static_cast<std::uint64_t>(s1 >> 64);
    carry = (static_cast<U128>(s2) << 64) | static_cast<std::uint64_t>(s1);
    const auto out = static_cast<std::uint64_t>(s0);
    if (2 * i + 1 < digits) {
      lowlevel::store64(r + 2 * i, out);
    } else if (2 * i < digits) {
      r[2 * i] = static_cast<Digit>(out);
      TARN_CHECK("multiply", (out >> 32) == 0);
    }
  }
  TARN_CHECK("multiply", carry == 0);
}

}  // namespace

void transformMultiply(Digit* r, const Digit* a, std::size_t la, const Digit* b, std::size_t lb) {
  transformProduct(r, a, la, b, lb, false);
}

void transformSquare(Digit* r, const Digit* a, std::size_t n) {
  transformProduct(r, a, n, a, n, true);
}

}  // namespace tarn::multiply
#endif
