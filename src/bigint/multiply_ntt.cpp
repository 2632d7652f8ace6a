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
#include <cstring>
#include <memory>
#include <vector>

#include "bigint/check.h"
#include "bigint/lowlevel.h"
#include "bigint/lowlevel_internal.h"
#include "bigint/multiply.h"
#include "bigint/multiply_vector.h"
#include "bigint/scratch.h"
#include "bigint/transform_modular.h"

// Only 128-bit intermediates are needed, not the digit loops' machine fast paths: the
// WebAssembly build (portable digit loops) has the transform too.
#if defined(__SIZEOF_INT128__)
namespace tarn::multiply {

namespace {

using modular::U128;

std::uint64_t load64(const Digit* p) noexcept {
  std::uint64_t x;
  std::memcpy(&x, p, sizeof x);
  return x;
}

void store64(Digit* p, std::uint64_t x) noexcept {
  std::memcpy(p, &x, sizeof x);
}

// One prime of the transform with its constants.
struct Prime {
  std::uint64_t p;
  std::uint64_t inverse;   // p^-1 mod 2^64, for Montgomery's reduction
  std::uint64_t r2;        // R^2 mod p, R = 2^64
  std::uint64_t shoupOne;  // floor(2^64 / p): Shoup's multiplier for the factor 1
  U128 mu;                 // floor((2^128 - 1) / p), for Shoup multipliers of other factors
  std::uint64_t root;      // a generator of the multiplicative group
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

constexpr Prime makePrime(std::uint64_t p, std::uint64_t root) {
  return Prime{p,
               inverseMod64(p),
               r2Mod(p),
               static_cast<std::uint64_t>((static_cast<U128>(1) << 64) / p),
               ~static_cast<U128>(0) / p,
               root};
}

// 27 2^56 + 1, 69 2^55 + 1 and 177 2^54 + 1, smallest first (the Chinese remaindering relies on
// that order). All are below 2^62, so 4p < 2^64 leaves room for the lazy reduction, and 3 divides
// every p - 1, so that transforms of length 3 2^k exist besides 2^k.
constexpr Prime primes[3] = {makePrime(1945555039024054273u, 5), makePrime(2485986994308513793u, 5),
                             makePrime(3188548536178311169u, 7)};
static_assert(primes[0].p < primes[1].p && primes[1].p < primes[2].p);
static_assert(primes[2].p < (std::uint64_t{1} << 62));
static_assert(primes[0].p * primes[0].inverse == 1);
constexpr unsigned twoAdicity = 54;  // 2^54 divides every p - 1

inline std::uint64_t mulHigh(std::uint64_t x, std::uint64_t y) noexcept {
  return static_cast<std::uint64_t>((static_cast<U128>(x) * y) >> 64);
}

// x y / 2^64 mod p in [0, p), for x < 2^64 and y < p (so that x y < p 2^64); Montgomery's
// multiplication, for products of two variable values.
inline std::uint64_t montMul(std::uint64_t x, std::uint64_t y, const Prime& q) noexcept {
  const U128 t = static_cast<U128>(x) * y;
  const auto m = static_cast<std::uint64_t>(t) * q.inverse;
  const auto high = static_cast<std::uint64_t>(t >> 64);
  const std::uint64_t mp = mulHigh(m, q.p);
  // t - m p is divisible by 2^64 and lies in (-p 2^64, p 2^64).
  const std::uint64_t d = high - mp;
  return high < mp ? d + q.p : d;
}

// x w mod p in [0, 2p) for any x < 2^64, with wq = floor(w 2^64 / p) precomputed for the fixed
// factor w < p (Shoup's multiplication: one high and two low products).
inline std::uint64_t shoupMul(std::uint64_t x, std::uint64_t w, std::uint64_t wq,
                              std::uint64_t p) noexcept {
  return x * w - mulHigh(x, wq) * p;
}

// floor(w 2^64 / p) for w < p, from mu = floor((2^128 - 1) / p) without a division: the product
// is low by at most one.
inline std::uint64_t shoupQuotient(std::uint64_t w, const Prime& q) noexcept {
  const auto muLow = static_cast<std::uint64_t>(q.mu);
  const auto muHigh = static_cast<std::uint64_t>(q.mu >> 64);
  std::uint64_t quotient = mulHigh(w, muLow) + w * muHigh;
  const U128 rest = (static_cast<U128>(w) << 64) - static_cast<U128>(quotient) * q.p;
  if (rest >= q.p) ++quotient;
  return quotient;
}

// x - m when x >= m, else x, for x < 2m. Written as a minimum (x - m wraps above x when x < m)
// so that it compiles to a conditional move: as a branch on the data it mispredicts half the
// time.
inline std::uint64_t reduceTwice(std::uint64_t x, std::uint64_t twoP) noexcept {
  return std::min(x, x - twoP);
}

inline std::uint64_t reduceOnce(std::uint64_t x, std::uint64_t p) noexcept {
  return std::min(x, x - p);
}

using modular::mulMod;
using modular::powMod;

// The twiddle factors of the power-of-two transforms up to a length, by level: for every
// half-length h below the length, w[h + j] = w_{2h}^j for j < h, with w_{2h} = g^((p - 1) / 2h)
// (its inverse for the inverse transform), and wq[h + j] its Shoup multiplier. The entries do
// not depend on the length, so a table serves every shorter transform too.
struct Twiddles {
  std::vector<std::uint64_t> w;
  std::vector<std::uint64_t> wq;
  std::size_t length = 0;

  void build(std::size_t n, const Prime& q, bool inverse) {
    w.assign(n, 0);
    wq.assign(n, 0);
    length = n;
    if (n < 2) return;
    std::uint64_t root = powMod(q.root, (q.p - 1) / n, q.p);
    if (inverse) root = powMod(root, n - 1, q.p);
    const std::size_t half = n / 2;
    const std::uint64_t rootQ = shoupQuotient(root, q);
    std::uint64_t x = 1;
    for (std::size_t j = 0; j < half; ++j) {
      w[half + j] = x;
      wq[half + j] = shoupQuotient(x, q);
      x = reduceOnce(shoupMul(x, root, rootQ, q.p), q.p);
    }
    for (std::size_t h = half / 2; h >= 1; h /= 2) {
      for (std::size_t j = 0; j < h; ++j) {
        w[h + j] = w[2 * h + 2 * j];
        wq[h + j] = wq[2 * h + 2 * j];
      }
    }
  }
};

// Tables up to this length are kept for the thread's later products (two of 16 bytes an entry
// for each prime); longer ones are built for the one product.
constexpr std::size_t cachedTwiddles = std::size_t{1} << 19;

const Twiddles& twiddlesFor(int prime, bool inverse, std::size_t n, Twiddles& local) {
  thread_local Twiddles cache[3][2];
  Twiddles& kept = cache[prime][inverse ? 1 : 0];
  if (kept.length >= n) return kept;
  Twiddles& target = n <= cachedTwiddles ? kept : local;
  target.build(n, primes[prime], inverse);
  return target;
}

// Blocks of at most this many words are transformed level by level, larger ones by recursion.
constexpr std::size_t iterativeBlock = 2048;

#if defined(__GNUC__) || defined(__clang__)
#define TARN_NTT_INLINE [[gnu::always_inline]] inline
#else
#define TARN_NTT_INLINE inline
#endif

// One level of the forward transform over a block of 2h words: values in [0, 2p) stay there.
TARN_NTT_INLINE void forwardLevel(std::uint64_t* a, std::size_t h, const std::uint64_t* w,
                                  const std::uint64_t* wq, std::uint64_t p) noexcept {
  const std::uint64_t twoP = 2 * p;
  if (h == 1) {  // the factor is 1
    const std::uint64_t x = a[0];
    const std::uint64_t y = a[1];
    a[0] = reduceTwice(x + y, twoP);
    a[1] = reduceTwice(x - y + twoP, twoP);
    return;
  }
  for (std::size_t j = 0; j < h; ++j) {
    const std::uint64_t x = a[j];
    const std::uint64_t y = a[j + h];
    a[j] = reduceTwice(x + y, twoP);
    a[j + h] = shoupMul(x - y + twoP, w[j], wq[j], p);
  }
}

// The power-of-two transform of n words in [0, 2p), decimation in frequency.
void forward(std::uint64_t* a, std::size_t n, const Twiddles& t, std::uint64_t p) {
  if (n > iterativeBlock) {
    forwardLevel(a, n / 2, t.w.data() + n / 2, t.wq.data() + n / 2, p);
    forward(a, n / 2, t, p);
    forward(a + n / 2, n / 2, t, p);
    return;
  }
  for (std::size_t h = n / 2; h >= 1; h /= 2) {
    for (std::size_t start = 0; start < n; start += 2 * h) {
      forwardLevel(a + start, h, t.w.data() + h, t.wq.data() + h, p);
    }
  }
}

// One level of the inverse transform: values in [0, 4p) stay there. Only the first input of
// each butterfly needs reducing below 2p; Shoup's product takes the second as it is.
TARN_NTT_INLINE void inverseLevel(std::uint64_t* a, std::size_t h, const std::uint64_t* w,
                                  const std::uint64_t* wq, std::uint64_t p) noexcept {
  const std::uint64_t twoP = 2 * p;
  if (h == 1) {  // the factor is 1
    const std::uint64_t x = reduceTwice(a[0], twoP);
    const std::uint64_t t = reduceTwice(a[1], twoP);
    a[0] = x + t;
    a[1] = x - t + twoP;
    return;
  }
  for (std::size_t j = 0; j < h; ++j) {
    const std::uint64_t x = reduceTwice(a[j], twoP);
    const std::uint64_t t = shoupMul(a[j + h], w[j], wq[j], p);
    a[j] = x + t;
    a[j + h] = x - t + twoP;
  }
}

// The inverse of forward times n, decimation in time; values in [0, 4p) in and out.
void inverse(std::uint64_t* a, std::size_t n, const Twiddles& t, std::uint64_t p) {
  if (n > iterativeBlock) {
    inverse(a, n / 2, t, p);
    inverse(a + n / 2, n / 2, t, p);
    inverseLevel(a, n / 2, t.w.data() + n / 2, t.wq.data() + n / 2, p);
    return;
  }
  for (std::size_t h = 1; h < n; h *= 2) {
    for (std::size_t start = 0; start < n; start += 2 * h) {
      inverseLevel(a + start, h, t.w.data() + h, t.wq.data() + h, p);
    }
  }
}

// A transform of length 3m: one radix-3 level over the thirds (the three sums with the cube
// roots of unity, twisted by powers of the root of order 3m), then the power-of-two transform of
// each third. The level's own factors are kept in Montgomery form (times R mod p) and formed
// as it goes; x^2 + x + 1 = 0 for a cube root x saves two of its four multiplications.
void forwardThirds(std::uint64_t* a, std::size_t m, const Twiddles& t, const Prime& q) {
  const std::uint64_t p = q.p;
  const std::uint64_t twoP = 2 * p;
  const std::uint64_t root = powMod(q.root, (p - 1) / (3 * m), p);
  const std::uint64_t rootMont = montMul(root, q.r2, q);
  const std::uint64_t omegaMont = montMul(powMod(root, m, p), q.r2, q);
  std::uint64_t twist = montMul(1, q.r2, q);  // root^j, Montgomery form
  std::uint64_t* const a1 = a + m;
  std::uint64_t* const a2 = a + 2 * m;
  for (std::size_t j = 0; j < m; ++j) {
    const std::uint64_t x0 = a[j], x1 = a1[j], x2 = a2[j];
    const std::uint64_t twist2 = montMul(twist, twist, q);
    const std::uint64_t s = reduceTwice(x1 + x2, twoP);
    const std::uint64_t c = montMul(x1 - x2 + twoP, omegaMont, q);
    const std::uint64_t u = reduceTwice(x0 - x2 + twoP, twoP);
    const std::uint64_t v = reduceTwice(x0 - x1 + twoP, twoP);
    a[j] = reduceTwice(x0 + s, twoP);
    a1[j] = montMul(u + c, twist, q);
    a2[j] = montMul(v - c + p, twist2, q);
    twist = montMul(twist, rootMont, q);
  }
  for (int k = 0; k < 3; ++k) forward(a + k * m, m, t, p);
}

void inverseThirds(std::uint64_t* a, std::size_t m, const Twiddles& t, const Prime& q) {
  const std::uint64_t p = q.p;
  const std::uint64_t twoP = 2 * p;
  for (int k = 0; k < 3; ++k) inverse(a + k * m, m, t, p);
  const std::uint64_t root = powMod(powMod(q.root, (p - 1) / (3 * m), p), 3 * m - 1, p);
  const std::uint64_t rootMont = montMul(root, q.r2, q);
  const std::uint64_t omegaMont = montMul(powMod(root, m, p), q.r2, q);
  std::uint64_t twist = montMul(1, q.r2, q);
  std::uint64_t* const a1 = a + m;
  std::uint64_t* const a2 = a + 2 * m;
  for (std::size_t j = 0; j < m; ++j) {
    const std::uint64_t twist2 = montMul(twist, twist, q);
    const std::uint64_t z0 = reduceTwice(a[j], twoP);
    const std::uint64_t y1 = montMul(a1[j], twist, q);
    const std::uint64_t y2 = montMul(a2[j], twist2, q);
    const std::uint64_t c = montMul(y1 - y2 + p, omegaMont, q);
    a[j] = reduceTwice(z0 + y1 + y2, twoP);
    a1[j] = reduceTwice(z0 - y2 + p + c, twoP);
    a2[j] = reduceTwice(z0 - y1 + twoP - c, twoP);
    twist = montMul(twist, rootMont, q);
  }
}

// The shape of a transform: n = 2^k words, or 3 2^k, whichever is the shortest that holds the
// product's coefficients.
struct Length {
  std::size_t n;
  bool thirds;
  std::size_t power() const noexcept { return thirds ? n / 3 : n; }
};

Length lengthFor(std::size_t coefficients) {
  const std::size_t power = std::bit_ceil(coefficients);
  if (power >= 256 && power / 4 * 3 >= coefficients) return {power / 4 * 3, true};
  return {power, false};
}

// The words of a (la digits) reduced into [0, 2p) into t[0 .. n), zero above.
void load(std::uint64_t* t, std::size_t n, const Digit* a, std::size_t la,
          const Prime& q) noexcept {
  const std::size_t full = la / 2;
  for (std::size_t k = 0; k < full; ++k) t[k] = shoupMul(load64(a + 2 * k), 1, q.shoupOne, q.p);
  std::size_t k = full;
  if (la % 2 != 0) {
    t[k] = a[la - 1];
    ++k;
  }
  std::fill(t + k, t + n, std::uint64_t{0});
}

void transformForward(std::uint64_t* a, Length length, const Twiddles& t, const Prime& q) {
  if (length.thirds) {
    forwardThirds(a, length.power(), t, q);
  } else {
    forward(a, length.n, t, q.p);
  }
}

// The residues of the product modulo one prime, in natural order, times n / R, into `out`.
// `work` holds n words of scratch when the operands differ.
void residues(std::uint64_t* out, std::uint64_t* work, Length length, const Digit* a,
              std::size_t la, const Digit* b, std::size_t lb, bool square, int prime) {
  const Prime& q = primes[prime];
  const std::size_t n = length.n;
  Twiddles local;
  const Twiddles& forwardTable = twiddlesFor(prime, false, length.power(), local);
  load(out, n, a, la, q);
  transformForward(out, length, forwardTable, q);
  // The pointwise products by Montgomery's multiplication, which leaves them divided by R.
  if (square) {
    for (std::size_t i = 0; i < n; ++i) out[i] = montMul(out[i], reduceOnce(out[i], q.p), q);
  } else {
    load(work, n, b, lb, q);
    transformForward(work, length, forwardTable, q);
    for (std::size_t i = 0; i < n; ++i) out[i] = montMul(out[i], reduceOnce(work[i], q.p), q);
  }
  const Twiddles& inverseTable = twiddlesFor(prime, true, length.power(), local);
  if (length.thirds) {
    inverseThirds(out, length.power(), inverseTable, q);
  } else {
    inverse(out, n, inverseTable, q.p);
  }
  // The residues are left times n / R (in [0, 4p)); the Chinese remaindering scales them.
}

// R / n mod p, the factor that undoes the division by R of the pointwise products and the
// factor n of the inverse transform.
std::uint64_t scaleFor(const Prime& q, std::size_t n) noexcept {
  return mulMod(static_cast<std::uint64_t>((static_cast<U128>(1) << 64) % q.p),
                powMod(n % q.p, q.p - 2, q.p), q.p);
}

// x - y mod p for x, y < p.
inline std::uint64_t subMod(std::uint64_t x, std::uint64_t y, std::uint64_t p) noexcept {
  return x >= y ? x - y : x + p - y;
}

// The product of a and b into r: all la + lb digits of it, or with `wrapped` its residue modulo
// 2^(64n) - 1 in 2n digits, which the cyclic convolution of length n gives directly when the
// operands have no more than n words each.
void transformProduct(Digit* r, const Digit* a, std::size_t la, const Digit* b, std::size_t lb,
                      bool square, Length length, bool wrapped) {
  const std::size_t n = length.n;
  const std::size_t words = wrapped ? n : (la + 1) / 2 + (lb + 1) / 2;
  const std::size_t coefficients = wrapped ? n : words - 1;
  TARN_CHECK("multiply", length.power() <= (std::size_t{1} << twoAdicity));
  // Three residue arrays and, for two operands, one transform scratch of n words each.
  Scratch<std::uint64_t> area((square ? 3 : 4) * n);
  std::uint64_t* const res[3] = {area.data(), area.data() + n, area.data() + 2 * n};
  std::uint64_t* const work = area.data() + 3 * n;
  for (int i = 0; i < 3; ++i) residues(res[i], work, length, a, la, b, lb, square, i);

  // Garner's form: x = v0 + p0 (v1 + p1 v2) with v1 < p1 and v2 < p2, the constant factors
  // in Montgomery form, so that montMul(x, c) = x c mod p.
  const Prime& q0 = primes[0];
  const Prime& q1 = primes[1];
  const Prime& q2 = primes[2];
  const auto mont = [](std::uint64_t x, const Prime& q) { return montMul(x % q.p, q.r2, q); };
  const std::uint64_t inv01 = mont(powMod(q0.p % q1.p, q1.p - 2, q1.p), q1);  // 1 / p0 mod p1
  const std::uint64_t p0mod2 = mont(q0.p, q2);                                // p0 mod p2
  const std::uint64_t inv012 =
      mont(powMod(mulMod(q0.p % q2.p, q1.p % q2.p, q2.p), q2.p - 2, q2.p), q2);  // 1 / (p0 p1)
  std::uint64_t scale[3], scaleQ[3];
  for (int i = 0; i < 3; ++i) {
    scale[i] = scaleFor(primes[i], n);
    scaleQ[i] = shoupQuotient(scale[i], primes[i]);
  }
  const auto scaled = [&scale, &scaleQ](std::uint64_t x, int i) {
    return reduceOnce(shoupMul(x, scale[i], scaleQ[i], primes[i].p), primes[i].p);
  };
  const U128 p01 = static_cast<U128>(q0.p) * q1.p;
  const auto p01Low = static_cast<std::uint64_t>(p01);
  const auto p01High = static_cast<std::uint64_t>(p01 >> 64);

  // The running sum of x_i 2^(64 i) above the words already written: below 2^121, two words.
  U128 carry = 0;
  const std::size_t digits = wrapped ? 2 * n : la + lb;
  for (std::size_t i = 0; i < words; ++i) {
    // Above the coefficients only the carry is left.
    const bool coefficient = i < coefficients;
    const std::uint64_t r0 = coefficient ? scaled(res[0][i], 0) : 0;
    const std::uint64_t r1 = coefficient ? scaled(res[1][i], 1) : 0;
    const std::uint64_t r2 = coefficient ? scaled(res[2][i], 2) : 0;
    const std::uint64_t v0 = r0;
    const std::uint64_t v1 = montMul(subMod(r1, v0, q1.p), inv01, q1);
    // (r2 - v0 - p0 v1) / (p0 p1) mod p2; v0 < p0 < p2 needs no reduction.
    const std::uint64_t low = subMod(r2, v0, q2.p);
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
    res[0][i] = static_cast<std::uint64_t>(s0);  // read above, no longer needed
  }
  std::uint64_t* const out = res[0];
  if (wrapped) {
    // 2^(64n) = 1: what is carried out of the top comes back in at the bottom (twice at most).
    while (carry != 0) {
      const U128 low = static_cast<U128>(out[0]) + static_cast<std::uint64_t>(carry);
      out[0] = static_cast<std::uint64_t>(low);
      U128 next = (carry >> 64) + (low >> 64);
      for (std::size_t i = 1; i < n && next != 0; ++i) {
        const U128 t = static_cast<U128>(out[i]) + static_cast<std::uint64_t>(next);
        out[i] = static_cast<std::uint64_t>(t);
        next = (next >> 64) + (t >> 64);
      }
      carry = next;
    }
  }
  TARN_CHECK("multiply", carry == 0);
  for (std::size_t i = 0; 2 * i < digits; ++i) {
    if (2 * i + 1 < digits) {
      store64(r + 2 * i, out[i]);
    } else {
      r[2 * i] = static_cast<Digit>(out[i]);
      TARN_CHECK("multiply", (out[i] >> 32) == 0);
    }
  }
}

}  // namespace

void transformMultiply(Digit* r, const Digit* a, std::size_t la, const Digit* b, std::size_t lb) {
  if (vectorTransformMultiply(r, a, la, b, lb)) return;
  const std::size_t words = (la + 1) / 2 + (lb + 1) / 2;
  transformProduct(r, a, la, b, lb, false, lengthFor(words - 1), false);
}

std::size_t transformModulusDigits(std::size_t digits) {
  if (const std::size_t k = vectorTransformModulusDigits(digits)) return k;
  return 2 * lengthFor((digits + 1) / 2).n;
}

void transformMultiplyModulo(Digit* r, std::size_t k, const Digit* a, std::size_t la,
                             const Digit* b, std::size_t lb) {
  if (vectorTransformMultiplyModulo(r, k, a, la, b, lb)) return;
  const Length length = lengthFor(k / 2);
  TARN_CHECK("multiply", 2 * length.n == k && la <= k && lb <= k);
  transformProduct(r, a, la, b, lb, a == b && la == lb, length, true);
}

void transformSquare(Digit* r, const Digit* a, std::size_t n) {
  if (vectorTransformSquare(r, a, n)) return;
  const std::size_t words = 2 * ((n + 1) / 2);
  transformProduct(r, a, n, a, n, true, lengthFor(words - 1), false);
}

}  // namespace tarn::multiply
#endif
