// Products of very long operands by small-prime transforms on vector units.
//
// The operands are cut into 53-bit coefficients (exact in a double) and their cyclic convolution
// of length n = 2^k or 3 2^k is computed modulo three primes p = c 2^40 + 1 between 2^49 and
// 2^50, then put together by Chinese remaindering. A coefficient of the exact convolution is
// below n 2^106, far below the product of the primes (above 2^147). The residues are doubles and
// every product modulo p is one multiplication and three fused multiply-adds on whole vectors
// (transform_kernels.h), which beats the 62-bit integer transform of multiply_ntt.cpp, whose
// 64 x 64-bit products the vector units do not have, by several times per bit.
//
// The three primes are independent, and so are the two halves of each transform below its top
// level: above a measured size those run on the thread pool. The order in which the work is
// shared out changes nothing in the arithmetic, so the product is the same for any number of
// threads.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "bigint/check.h"
#include "bigint/cpu_features.h"
#include "bigint/lowlevel_internal.h"
#include "bigint/multiply.h"
#include "bigint/multiply_vector.h"
#include "bigint/scratch.h"
#include "bigint/scratch_pool.h"
#include "bigint/thread_pool.h"
#include "bigint/thresholds.h"
#include "bigint/transform_kernels.h"
#include "bigint/transform_modular.h"

namespace tarn::multiply {

#if TARN_LOWLEVEL_U128
namespace {

using lowlevel::U128;

constexpr int coefficientBits = 53;
constexpr std::uint64_t coefficientMask = (std::uint64_t{1} << coefficientBits) - 1;

struct PrimeSpec {
  std::uint64_t p;
  std::uint64_t generator;
};
// Ordered smallest first, as the Chinese remaindering below needs. 3 divides every p - 1, so that
// transforms of length 3 2^k exist besides 2^k.
constexpr PrimeSpec primes[3] = {
    {600333348765697u, 17}, {616826023182337u, 5}, {659706976665601u, 11}};
static_assert(primes[0].p < primes[1].p && primes[1].p < primes[2].p);
static_assert(primes[2].p < (std::uint64_t{1} << 50) && primes[0].p > (std::uint64_t{1} << 49));
constexpr unsigned twoAdicity = 40;

using modular::inverseMod;
using modular::mulMod;
using modular::powMod;

// x c mod p in [0, p) for any x < 2^64, with cq = floor(c 2^64 / p) for the fixed factor c < p
// (Shoup's multiplication).
struct FixedFactor {
  std::uint64_t c;
  std::uint64_t cq;
  std::uint64_t p;
  FixedFactor(std::uint64_t factor, std::uint64_t prime) noexcept
      : c(factor),
        cq(static_cast<std::uint64_t>((static_cast<U128>(factor) << 64) / prime)),
        p(prime) {}
  std::uint64_t operator()(std::uint64_t x) const noexcept {
    const auto q = static_cast<std::uint64_t>((static_cast<U128>(x) * cq) >> 64);
    const std::uint64_t r = x * c - q * p;
    return r >= p ? r - p : r;
  }
};

double balanced(std::uint64_t x, std::uint64_t p) noexcept {
  return x > p / 2 ? -static_cast<double>(p - x) : static_cast<double>(x);
}

// The twiddle factors of one prime up to a power-of-two length (see KernelPrime): the entries do
// not depend on the length, so one table serves every shorter transform.
struct Twiddles {
  std::vector<double> w, iw;
  std::size_t length;

  Twiddles(int prime, std::size_t n) : w(n), iw(n), length(n) {
    const std::uint64_t p = primes[prime].p;
    const std::uint64_t root = powMod(primes[prime].generator, (p - 1) / n, p);
    fill(w, root, p);
    fill(iw, inverseMod(root, p), p);
  }

  static void fill(std::vector<double>& w, std::uint64_t root, std::uint64_t p) {
    const std::size_t half = w.size() / 2;
    const FixedFactor step(root, p);
    std::uint64_t x = 1;
    for (std::size_t j = 0; j < half; ++j, x = step(x)) w[half + j] = balanced(x, p);
    for (std::size_t h = half / 2; h >= 1; h /= 2) {
      for (std::size_t j = 0; j < h; ++j) w[h + j] = w[2 * h + 2 * j];
    }
  }
};

// Tables up to this length are kept for later products (16 bytes an entry and prime: 48 MiB for
// the three at the longest); longer ones are built for the one product.
constexpr std::size_t keptTwiddles = std::size_t{1} << 20;

std::shared_ptr<const Twiddles> twiddlesFor(int prime, std::size_t n) {
  static std::mutex lock;
  static std::shared_ptr<const Twiddles> kept[3];
  {
    std::lock_guard<std::mutex> guard(lock);
    if (kept[prime] && kept[prime]->length >= n) return kept[prime];
  }
  auto table = std::make_shared<const Twiddles>(prime, std::max<std::size_t>(n, 2));
  if (n <= keptTwiddles) {
    std::lock_guard<std::mutex> guard(lock);
    if (!kept[prime] || kept[prime]->length < n) kept[prime] = table;
  }
  return table;
}

// The radix-3 level's factors for thirds of m values (see ThirdsTwists), for the root of order
// 3m or its inverse, with the twists starting at j = first.
ThirdsTwists thirdsTwists(int prime, std::size_t m, std::size_t width, bool inverse,
                          std::size_t first = 0) {
  const std::uint64_t p = primes[prime].p;
  std::uint64_t root = powMod(primes[prime].generator, (p - 1) / (3 * m), p);
  if (inverse) root = inverseMod(root, p);
  const double pd = static_cast<double>(p);
  ThirdsTwists t{};
  const FixedFactor step(root, p);
  std::uint64_t x = powMod(root, first, p);
  for (std::size_t j = 0; j < width; ++j, x = step(x)) {
    t.start[j] = balanced(x, p);
    t.start[width + j] = t.start[j] / pd;
    t.start[2 * width + j] = balanced(mulMod(x, x, p), p);
    t.start[3 * width + j] = t.start[2 * width + j] / pd;
  }
  const std::uint64_t r = powMod(root, width, p);
  t.step = balanced(r, p);  // r^width
  t.stepq = t.step / pd;
  t.step2 = balanced(mulMod(r, r, p), p);
  t.step2q = t.step2 / pd;
  t.omega = balanced(powMod(root, m, p), p);
  t.omegaq = t.omega / pd;
  return t;
}

// The shape of a transform: n = 2^k values, or 3 2^k, whichever is the shortest that holds the
// product's coefficients, and never shorter than the kernels' blocks.
struct Length {
  std::size_t n;
  bool thirds;
  std::size_t power() const noexcept { return thirds ? n / 3 : n; }
};

// The least length is a block of the widest kernels, so that every kernel set takes the same
// lengths (the wrapped products' modulus depends on it).
Length lengthFor(std::size_t coefficients) {
  constexpr std::size_t least = 64;
  const std::size_t power = std::max(std::bit_ceil(coefficients), least);
  if (power / 4 >= least && power / 4 * 3 >= coefficients) return {power / 4 * 3, true};
  return {power, false};
}

// The digits of the modulus B^k - 1 = 2^(53 n) - 1 of a wrapped product of length n.
constexpr std::size_t wrapLength(std::size_t n) noexcept {
  return n * coefficientBits / digitBits;
}

// Products whose transforms are at least this long share out their work to the threads, and so
// do the halves of a transform down to this length. On this machine shared with other work,
// threads slowed products of a million decimal digits (transforms of 2^17) down and halved the
// time at ten million (3 2^19): a task a descheduled thread holds stalls the whole product, which
// only a long product absorbs.
constexpr std::size_t parallelLength = std::size_t{1} << 18;
// Transforms of at most this many values (32 KiB) run level by level inside the first-level
// cache; longer ones recurse on halves.
constexpr std::size_t blockLength = 4096;

// The constants of one transform length and prime: the scale 1 / n and the radix-3 level's
// factors. Each costs a few hundred divisions of 128-bit numbers, as much as a whole product at
// the transform's shortest lengths, so they are found once per length and kept (a few hundred
// bytes each, for the 2 x 64 lengths there can be).
struct LengthConstants {
  double scale;
  ThirdsTwists forward, inverse;
};

LengthConstants constantsFor(int prime, Length length, std::size_t width) {
  static std::mutex lock;
  struct Entry {
    bool ready = false;
    LengthConstants constants;
  };
  // By prime, thirds or not, log2 of the power-of-two part and kernel width (4 or 8).
  static Entry kept[3][2][64][2];
  Entry& entry = kept[prime][length.thirds ? 1 : 0][std::countr_zero(length.power())]
                     [width == ThirdsTwists::maxWidth ? 1 : 0];
  std::lock_guard<std::mutex> guard(lock);
  if (!entry.ready) {
    const std::uint64_t p = primes[prime].p;
    entry.constants.scale = balanced(inverseMod(length.n, p), p);
    if (length.thirds) {
      entry.constants.forward = thirdsTwists(prime, length.power(), width, false);
      entry.constants.inverse = thirdsTwists(prime, length.power(), width, true);
    }
    entry.ready = true;
  }
  return entry.constants;
}

class Transform {
 public:
  Transform(const TransformKernels& k, int prime, Length length)
      : k_(k),
        prime_(prime),
        length_(length),
        twiddles_(twiddlesFor(prime, length.power())),
        parallel_(length.n >= parallelLength && threadCount() > 1) {
    const std::uint64_t p = primes[prime].p;
    q_ = KernelPrime{static_cast<double>(p), 1.0 / static_cast<double>(p), twiddles_->w.data(),
                     twiddles_->iw.data()};
    const LengthConstants constants = constantsFor(prime, length, k.width);
    forwardTwists_ = constants.forward;
    inverseTwists_ = constants.inverse;
    scale_ = constants.scale;  // 1 / n, which undoes the factor n of the inverse transform
  }

  const KernelPrime& prime() const noexcept { return q_; }

  void forward(double* a) const {
    if (length_.thirds) {
      const std::size_t m = length_.power();
      inParts(m, [&](std::size_t first, std::size_t count) {
        const ThirdsTwists t = first == 0 ? forwardTwists_ : twistsFrom(first, false);
        k_.forwardThirds(a + first, m, count, t, q_);
      });
      forEach(3, [&](std::size_t i) { forwardPower(a + i * m, m); });
    } else {
      forwardPower(a, length_.n);
    }
  }

  void inverse(double* a) const {
    if (length_.thirds) {
      const std::size_t m = length_.power();
      forEach(3, [&](std::size_t i) { inversePower(a + i * m, m); });
      inParts(m, [&](std::size_t first, std::size_t count) {
        const ThirdsTwists t = first == 0 ? inverseTwists_ : twistsFrom(first, true);
        k_.inverseThirds(a + first, m, count, t, q_);
      });
    } else {
      inversePower(a, length_.n);
    }
  }

  // a = a b / n, pointwise (b may be a).
  void pointwise(double* a, const double* b) const {
    k_.pointwise(a, b, length_.n, scale_, scale_ / q_.p, q_);
  }

  void forEach(std::size_t count, const std::function<void(std::size_t)>& task) const {
    if (parallel_) {
      parallel::forEach(count, task);
    } else {
      for (std::size_t i = 0; i < count; ++i) task(i);
    }
  }

 private:
  // f(first, count) over [0, total) in parts, at once for a long enough transform: the top
  // levels would otherwise run one thread per prime while the rest wait.
  void inParts(std::size_t total, const std::function<void(std::size_t, std::size_t)>& f) const {
    const std::size_t parts =
        parallel_ && total >= parallelLength / 4 ? std::min<std::size_t>(threadCount(), 8) : 1;
    if (parts == 1) {
      f(0, total);
      return;
    }
    const std::size_t step = (total / parts + k_.width - 1) / k_.width * k_.width;
    parallel::forEach(parts, [&](std::size_t i) {
      const std::size_t first = std::min(total, i * step);
      const std::size_t last = std::min(total, first + step);
      if (last > first) f(first, last - first);
    });
  }

  // One radix-2 level over 2h values, in parts.
  void level(double* a, std::size_t h,
             void (*kernel)(double*, std::size_t, std::size_t, const KernelPrime&)) const {
    inParts(h, [&](std::size_t first, std::size_t count) {
      KernelPrime moved = q_;
      moved.w += first;
      moved.iw += first;
      kernel(a + first, h, count, moved);
    });
  }

  ThirdsTwists twistsFrom(std::size_t first, bool inverse) const {
    return thirdsTwists(prime_, length_.power(), k_.width, inverse, first);
  }

  // The two halves of a transform of n values, at once if it is long enough.
  void halves(std::size_t n, const std::function<void(std::size_t)>& task) const {
    if (parallel_ && n >= parallelLength / 4) {
      parallel::forEach(2, task);
    } else {
      task(0);
      task(1);
    }
  }

  void forwardPower(double* a, std::size_t n) const {
    if (n <= blockLength) {
      k_.forwardBlock(a, n, q_);
      return;
    }
    level(a, n / 2, k_.forwardLevel);
    halves(n, [&](std::size_t i) { forwardPower(a + i * (n / 2), n / 2); });
  }

  void inversePower(double* a, std::size_t n) const {
    if (n <= blockLength) {
      k_.inverseBlock(a, n, q_);
      return;
    }
    halves(n, [&](std::size_t i) { inversePower(a + i * (n / 2), n / 2); });
    level(a, n / 2, k_.inverseLevel);
  }

  const TransformKernels& k_;
  int prime_;
  Length length_;
  std::shared_ptr<const Twiddles> twiddles_;
  bool parallel_;
  KernelPrime q_;
  ThirdsTwists forwardTwists_, inverseTwists_;
  double scale_;
};

// The 53-bit coefficients of a (la digits) as doubles into t[0 .. n), zero above.
void unpack(double* t, std::size_t n, const Digit* a, std::size_t la) noexcept {
  const std::size_t count = (la * digitBits + coefficientBits - 1) / coefficientBits;
  std::size_t i = 0;
  // While three digits from the coefficient's first one exist, read them at once.
  for (; i < count; ++i) {
    const std::size_t bit = i * coefficientBits;
    const std::size_t d = bit / digitBits;
    if (d + 2 >= la) break;
    const U128 window = static_cast<U128>(a[d]) | static_cast<U128>(a[d + 1]) << 32 |
                        static_cast<U128>(a[d + 2]) << 64;
    t[i] = static_cast<double>(static_cast<std::uint64_t>(window >> (bit % digitBits)) &
                               coefficientMask);
  }
  for (; i < count; ++i) {
    const std::size_t bit = i * coefficientBits;
    U128 window = 0;
    for (std::size_t k = 0; k < 3 && bit / digitBits + k < la; ++k)
      window |= static_cast<U128>(a[bit / digitBits + k]) << (32 * k);
    t[i] = static_cast<double>(static_cast<std::uint64_t>(window >> (bit % digitBits)) &
                               coefficientMask);
  }
  std::fill(t + count, t + n, 0.0);
}

// Garner's form of the value with residues r0, r1, r2: x = v0 + p0 (v1 + p1 v2), v1 < p1,
// v2 < p2, as three 64-bit words.
struct Garner {
  FixedFactor inv01{inverseMod(primes[0].p, primes[1].p), primes[1].p};
  FixedFactor p0mod2{primes[0].p, primes[2].p};
  FixedFactor inv012{inverseMod(mulMod(primes[0].p, primes[1].p, primes[2].p), primes[2].p),
                     primes[2].p};
  U128 p01 = static_cast<U128>(primes[0].p) * primes[1].p;

  static std::uint64_t subMod(std::uint64_t x, std::uint64_t y, std::uint64_t p) noexcept {
    return x >= y ? x - y : x + p - y;
  }

  void operator()(std::uint64_t r0, std::uint64_t r1, std::uint64_t r2,
                  std::uint64_t* x) const noexcept {
    const std::uint64_t p1 = primes[1].p, p2 = primes[2].p;
    const std::uint64_t v1 = inv01(subMod(r1, r0, p1));
    const std::uint64_t v2 = inv012(subMod(subMod(r2, r0, p2), p0mod2(v1), p2));
    const U128 t = static_cast<U128>(primes[0].p) * v1 + r0;
    const U128 u = static_cast<U128>(static_cast<std::uint64_t>(p01)) * v2;
    const U128 w = static_cast<U128>(static_cast<std::uint64_t>(p01 >> 64)) * v2;
    const U128 s0 =
        static_cast<U128>(static_cast<std::uint64_t>(t)) + static_cast<std::uint64_t>(u);
    const U128 s1 = (t >> 64) + (u >> 64) + static_cast<std::uint64_t>(w) + (s0 >> 64);
    x[0] = static_cast<std::uint64_t>(s0);
    x[1] = static_cast<std::uint64_t>(s1);
    x[2] = static_cast<std::uint64_t>(w >> 64) + static_cast<std::uint64_t>(s1 >> 64);
  }
};

// The three words of each coefficient, written over the three residues they come from (word k
// of coefficient i where residue k was, at k n + i) by memcpy, so that the doubles' storage holds
// them as plain bytes and no floating-point load or store ever sees the patterns.
struct CoefficientWords {
  double* area;
  std::size_t n;
  std::uint64_t get(std::size_t i, std::size_t k) const noexcept {
    std::uint64_t x;
    std::memcpy(&x, area + k * n + i, sizeof x);
    return x;
  }
  void set(std::size_t i, const std::uint64_t* x) const noexcept {
    for (std::size_t k = 0; k < 3; ++k) std::memcpy(area + k * n + i, x + k, sizeof x[k]);
  }
};

// r (digits digits) = the sum of x_i 2^(53 i) for the coefficients x_i below count.
void recombine(Digit* r, std::size_t digits, const CoefficientWords& x, std::size_t count) {
  // The running sum above the bits already written: below 2^151, three words.
  std::uint64_t c0 = 0, c1 = 0, c2 = 0;
  U128 pending = 0;  // bits of r not yet stored (below 2^(31 + 53))
  int pendingBits = 0;
  std::size_t written = 0;  // digits stored
  const auto emit = [&](std::uint64_t bits) {
    pending |= static_cast<U128>(bits) << pendingBits;
    pendingBits += coefficientBits;
    while (pendingBits >= digitBits) {
      if (written < digits) r[written++] = static_cast<Digit>(pending);
      pending >>= digitBits;
      pendingBits -= digitBits;
    }
  };
  for (std::size_t i = 0; i < count || (c0 | c1 | c2) != 0; ++i) {
    if (i < count) {
      const U128 s0 = static_cast<U128>(c0) + x.get(i, 0);
      const U128 s1 = static_cast<U128>(c1) + x.get(i, 1) + static_cast<std::uint64_t>(s0 >> 64);
      c0 = static_cast<std::uint64_t>(s0);
      c1 = static_cast<std::uint64_t>(s1);
      c2 += x.get(i, 2) + static_cast<std::uint64_t>(s1 >> 64);
    }
    emit(c0 & coefficientMask);
    c0 = (c0 >> coefficientBits) | (c1 << (64 - coefficientBits));
    c1 = (c1 >> coefficientBits) | (c2 << (64 - coefficientBits));
    c2 >>= coefficientBits;
  }
  if (pendingBits > 0 && written < digits) r[written++] = static_cast<Digit>(pending);
  TARN_CHECK("multiply", pending >> pendingBits == 0 || written == digits);
  std::fill(r + written, r + digits, Digit{0});
}

std::size_t coefficientCount(std::size_t digits) noexcept {
  return (digits * digitBits + coefficientBits - 1) / coefficientBits;
}

// The product of a and b into r: all la + lb digits of it, or with a wrapped length its residue
// modulo 2^(53 n) - 1 = B^k - 1 (k = 53 n / 32 digits), which the cyclic convolution of length n
// gives directly when the operands have no more than k digits each.
void vectorProduct(const TransformKernels& k, Digit* r, const Digit* a, std::size_t la,
                   const Digit* b, std::size_t lb, bool square, const Length* wrapped) {
  const std::size_t na = coefficientCount(la), nb = coefficientCount(lb);
  const Length length = wrapped ? *wrapped : lengthFor(na + nb - 1);
  const std::size_t n = length.n;
  const std::size_t coefficients = wrapped ? n : na + nb - 1;
  TARN_CHECK("multiply", length.power() <= (std::size_t{1} << twoAdicity));
  // Per prime one residue array and, for two operands, one for the second transform.
  const std::size_t arrays = square ? 3 : 6;
  PooledBlock area(arrays * n * sizeof(double));
  double* const res = area.as<double>();
  double* const work = res + 3 * n;
  const CoefficientWords words{res, n};

  unpack(res, n, a, la);
  std::copy(res, res + n, res + n);
  std::copy(res, res + n, res + 2 * n);
  if (!square) {
    unpack(work, n, b, lb);
    std::copy(work, work + n, work + n);
    std::copy(work, work + n, work + 2 * n);
  }
  const bool parallel = n >= parallelLength && threadCount() > 1;
  const auto forEach = [parallel](std::size_t count, const std::function<void(std::size_t)>& task) {
    if (parallel) {
      parallel::forEach(count, task);
    } else {
      for (std::size_t i = 0; i < count; ++i) task(i);
    }
  };
  forEach(3, [&](std::size_t prime) {
    double* const x = res + prime * n;
    double* const y = work + prime * n;
    const Transform transform(k, static_cast<int>(prime), length);
    transform.forEach(square ? 1 : 2, [&](std::size_t operand) {
      double* const t = operand == 0 ? x : y;
      k.reduce(t, n, transform.prime());
      transform.forward(t);
    });
    transform.pointwise(x, square ? x : y);
    transform.inverse(x);
    k.normalize(x, n, transform.prime());
  });

  const Garner garner;
  constexpr std::size_t chunk = 1 << 14;
  forEach((coefficients + chunk - 1) / chunk, [&](std::size_t c) {
    const std::size_t end = std::min(coefficients, (c + 1) * chunk);
    for (std::size_t i = c * chunk; i < end; ++i) {
      std::uint64_t x[3];
      garner(static_cast<std::uint64_t>(res[i]), static_cast<std::uint64_t>(res[n + i]),
             static_cast<std::uint64_t>(res[2 * n + i]), x);
      words.set(i, x);
    }
  });
  if (!wrapped) {
    recombine(r, la + lb, words, coefficients);
    return;
  }
  // The sum of the coefficients runs past 2^(53 n) by some 100 bits; those come back in at the
  // bottom, as 2^(53 n) = 1 (twice at most).
  const std::size_t digits = wrapLength(n);
  constexpr std::size_t above = 6;
  Scratch<Digit> sum(digits + above);
  recombine(sum.data(), digits + above, words, coefficients);
  lowlevel::copyDigits(r, sum.data(), digits);
  Digit carry = lowlevel::addDigitsUnequal(r, r, digits, sum.data() + digits, above);
  while (carry != 0) carry = lowlevel::addWord(r, r, carry, digits);
}

const TransformKernels* chosenKernels() noexcept {
  if (cpuHas(CpuFeature::avx512f)) return avx512Kernels();
  if (cpuHas(CpuFeature::avx2) && cpuHas(CpuFeature::fma)) return avx2Kernels();
  return nullptr;
}

}  // namespace

bool vectorTransformAvailable() noexcept {
  return chosenKernels() != nullptr;
}

bool vectorTransformMultiply(Digit* r, const Digit* a, std::size_t la, const Digit* b,
                             std::size_t lb) {
  const TransformKernels* k = chosenKernels();
  if (k == nullptr) return false;
  vectorProduct(*k, r, a, la, b, lb, false, nullptr);
  return true;
}

bool vectorTransformSquare(Digit* r, const Digit* a, std::size_t n) {
  const TransformKernels* k = chosenKernels();
  if (k == nullptr) return false;
  vectorProduct(*k, r, a, n, a, n, true, nullptr);
  return true;
}

std::size_t vectorTransformModulusDigits(std::size_t digits) noexcept {
  if (chosenKernels() == nullptr) return 0;
  return wrapLength(lengthFor((digits * digitBits + coefficientBits - 1) / coefficientBits).n);
}

bool vectorTransformMultiplyModulo(Digit* r, std::size_t k, const Digit* a, std::size_t la,
                                   const Digit* b, std::size_t lb) {
  const TransformKernels* kernels = chosenKernels();
  if (kernels == nullptr || k % coefficientBits != 0) return false;
  const Length length = lengthFor(k * digitBits / coefficientBits);
  TARN_CHECK("multiply", wrapLength(length.n) == k && la <= k && lb <= k);
  vectorProduct(*kernels, r, a, la, b, lb, a == b && la == lb, &length);
  return true;
}

#else
bool vectorTransformAvailable() noexcept {
  return false;
}
bool vectorTransformMultiply(Digit*, const Digit*, std::size_t, const Digit*, std::size_t) {
  return false;
}
bool vectorTransformSquare(Digit*, const Digit*, std::size_t) {
  return false;
}
std::size_t vectorTransformModulusDigits(std::size_t) noexcept {
  return 0;
}
bool vectorTransformMultiplyModulo(Digit*, std::size_t, const Digit*, std::size_t, const Digit*,
                                   std::size_t) {
  return false;
}
#endif

}  // namespace tarn::multiply
