#pragma once

// The vector kernels of the small-prime transform, written once over a vector type V and built
// for each instruction set by transform_avx2.cpp and transform_avx512.cpp, which include this
// file after switching their target on. Everything here has internal linkage and uses nothing
// but V and plain arithmetic, so that no code built for the wide target leaks out of its file.
//
// V provides: T (the vector), width, load, store, set1, add, sub, mul, fmadd (a b + c), fmsub
// (a b - c), fnmadd (c - a b), addIfNegative (x + p where x < 0) and transpose (width vectors of
// width values, in place).
//
// The levels with a half-length of at least `width` pair whole vectors. The last log2(width)
// levels pair values inside one vector: those blocks of width^2 values are transposed, so that
// the pairs lie in the same lane of two vectors, and left transposed; the inverse transposes them
// back. The pointwise product does not mind the order, as long as both operands share it.

#include <cstddef>

#include "bigint/transform_kernels.h"

namespace tarn::multiply {
namespace {

template <class V>
struct VectorKernels {
  using T = typename V::T;
  static constexpr std::size_t W = V::width;

  // The integer nearest to a b, for |a b| < 2^51: adding 1.5 2^52 leaves no bits below the
  // units, and the fused form rounds the exact product once.
  static T roundedProduct(T a, T b) {
    const T magic = V::set1(6755399441055744.0);
    return V::sub(V::fmadd(a, b, magic), magic);
  }

  // x mod p in the balanced range, for integers |x| < 2^52.
  static T reduce(T x, T p, T pinv) { return V::fnmadd(roundedProduct(x, pinv), p, x); }

  // x w mod p, balanced (|result| <= p/2 + 1), for |x| < 2^51 and |w| <= p/2 with wq = w / p
  // (to within a few units in the last place: only the rounded quotient x w / p depends on it).
  static T mulFixed(T x, T w, T wq, T p) {
    const T h = V::mul(x, w);
    const T l = V::fmsub(x, w, h);
    const T q = roundedProduct(x, wq);
    return V::add(V::fnmadd(q, p, h), l);
  }

  // x y mod p, balanced, for |x|, |y| < p.
  static T mul(T x, T y, T p, T pinv) {
    const T h = V::mul(x, y);
    const T l = V::fmsub(x, y, h);
    const T q = roundedProduct(h, pinv);
    return V::add(V::fnmadd(q, p, h), l);
  }

  static void forwardLevel(double* a, std::size_t h, std::size_t count, const KernelPrime& q) {
    const T p = V::set1(q.p), pinv = V::set1(q.pinv);
    const double* w = q.w + h;
    for (std::size_t j = 0; j < count; j += W) {
      const T x = V::load(a + j), y = V::load(a + h + j);
      const T wj = V::load(w + j);
      V::store(a + j, reduce(V::add(x, y), p, pinv));
      V::store(a + h + j, mulFixed(V::sub(x, y), wj, V::mul(wj, pinv), p));
    }
  }

  static void inverseLevel(double* a, std::size_t h, std::size_t count, const KernelPrime& q) {
    const T p = V::set1(q.p), pinv = V::set1(q.pinv);
    const double* w = q.iw + h;
    for (std::size_t j = 0; j < count; j += W) {
      const T x = reduce(V::load(a + j), p, pinv);
      const T wj = V::load(w + j);
      const T t = mulFixed(V::load(a + h + j), wj, V::mul(wj, pinv), p);
      V::store(a + j, V::add(x, t));
      V::store(a + h + j, V::sub(x, t));
    }
  }

  // The levels of half-length below W over width^2 values, transposed in and left so.
  static void forwardBottom(double* a, const KernelPrime& q) {
    const T p = V::set1(q.p), pinv = V::set1(q.pinv);
    T c[W];
    for (std::size_t r = 0; r < W; ++r) c[r] = V::load(a + r * W);
    V::transpose(c);
    for (std::size_t h = W / 2; h >= 1; h /= 2) {
      for (std::size_t s = 0; s < W; s += 2 * h) {
        for (std::size_t j = 0; j < h; ++j) {
          const T x = c[s + j], y = c[s + j + h];
          c[s + j] = reduce(V::add(x, y), p, pinv);
          const T w = V::set1(q.w[h + j]);
          c[s + j + h] = mulFixed(V::sub(x, y), w, V::mul(w, pinv), p);
        }
      }
    }
    for (std::size_t r = 0; r < W; ++r) V::store(a + r * W, c[r]);
  }

  static void inverseBottom(double* a, const KernelPrime& q) {
    const T p = V::set1(q.p), pinv = V::set1(q.pinv);
    T c[W];
    for (std::size_t r = 0; r < W; ++r) c[r] = V::load(a + r * W);
    for (std::size_t h = 1; h < W; h *= 2) {
      for (std::size_t s = 0; s < W; s += 2 * h) {
        for (std::size_t j = 0; j < h; ++j) {
          const T x = reduce(c[s + j], p, pinv);
          const T w = V::set1(q.iw[h + j]);
          const T t = mulFixed(c[s + j + h], w, V::mul(w, pinv), p);
          c[s + j] = V::add(x, t);
          c[s + j + h] = V::sub(x, t);
        }
      }
    }
    V::transpose(c);
    for (std::size_t r = 0; r < W; ++r) V::store(a + r * W, c[r]);
  }

  static void forwardBlock(double* a, std::size_t n, const KernelPrime& q) {
    for (std::size_t h = n / 2; h >= W; h /= 2) {
      for (std::size_t s = 0; s < n; s += 2 * h) forwardLevel(a + s, h, h, q);
    }
    for (std::size_t s = 0; s < n; s += W * W) forwardBottom(a + s, q);
  }

  static void inverseBlock(double* a, std::size_t n, const KernelPrime& q) {
    for (std::size_t s = 0; s < n; s += W * W) inverseBottom(a + s, q);
    for (std::size_t h = W; h < n; h *= 2) {
      for (std::size_t s = 0; s < n; s += 2 * h) inverseLevel(a + s, h, h, q);
    }
  }

  // The twists of one block of the radix-3 level, stepped on to the next block as it goes: exact
  // residues, so nothing drifts however many steps are taken.
  struct Twists {
    T r1, r1q, r2, r2q;
    T s1, s1q, s2, s2q;
    explicit Twists(const ThirdsTwists& t)
        : r1(V::load(t.start)),
          r1q(V::load(t.start + W)),
          r2(V::load(t.start + 2 * W)),
          r2q(V::load(t.start + 3 * W)),
          s1(V::set1(t.step)),
          s1q(V::set1(t.stepq)),
          s2(V::set1(t.step2)),
          s2q(V::set1(t.step2q)) {}
    void next(T p, T pinv) {
      r1 = mulFixed(r1, s1, s1q, p);
      r2 = mulFixed(r2, s2, s2q, p);
      r1q = V::mul(r1, pinv);
      r2q = V::mul(r2, pinv);
    }
  };

  // With the cube root w: y0 = x0 + x1 + x2, y1 = x0 - x2 + w (x1 - x2), y2 = x0 - x1 - w (x1 -
  // x2) (from w^2 = -1 - w), y1 and y2 then twisted by r^j and r^2j.
  static void forwardThirds(double* a, std::size_t m, std::size_t count, const ThirdsTwists& t,
                            const KernelPrime& q) {
    const T p = V::set1(q.p), pinv = V::set1(q.pinv);
    const T w = V::set1(t.omega), wq = V::set1(t.omegaq);
    Twists twist(t);
    double* a1 = a + m;
    double* a2 = a + 2 * m;
    for (std::size_t j = 0; j < count; j += W) {
      const T x0 = V::load(a + j), x1 = V::load(a1 + j), x2 = V::load(a2 + j);
      const T c = mulFixed(V::sub(x1, x2), w, wq, p);
      V::store(a + j, reduce(V::add(x0, V::add(x1, x2)), p, pinv));
      const T u = V::add(V::sub(x0, x2), c);
      const T v = V::sub(V::sub(x0, x1), c);
      V::store(a1 + j, mulFixed(u, twist.r1, twist.r1q, p));
      V::store(a2 + j, mulFixed(v, twist.r2, twist.r2q, p));
      twist.next(p, pinv);
    }
  }

  static void inverseThirds(double* a, std::size_t m, std::size_t count, const ThirdsTwists& t,
                            const KernelPrime& q) {
    const T p = V::set1(q.p), pinv = V::set1(q.pinv);
    const T w = V::set1(t.omega), wq = V::set1(t.omegaq);
    Twists twist(t);
    double* a1 = a + m;
    double* a2 = a + 2 * m;
    for (std::size_t j = 0; j < count; j += W) {
      const T z0 = V::load(a + j);
      const T z1 = mulFixed(V::load(a1 + j), twist.r1, twist.r1q, p);
      const T z2 = mulFixed(V::load(a2 + j), twist.r2, twist.r2q, p);
      const T c = mulFixed(V::sub(z1, z2), w, wq, p);
      V::store(a + j, reduce(V::add(z0, V::add(z1, z2)), p, pinv));
      V::store(a1 + j, reduce(V::add(V::sub(z0, z2), c), p, pinv));
      V::store(a2 + j, reduce(V::sub(V::sub(z0, z1), c), p, pinv));
      twist.next(p, pinv);
    }
  }

  static void pointwise(double* a, const double* b, std::size_t n, double s, double sq,
                        const KernelPrime& q) {
    const T p = V::set1(q.p), pinv = V::set1(q.pinv);
    const T sv = V::set1(s), sqv = V::set1(sq);
    for (std::size_t i = 0; i < n; i += W) {
      const T x = mul(V::load(a + i), V::load(b + i), p, pinv);
      V::store(a + i, mulFixed(x, sv, sqv, p));
    }
  }

  static void reduceAll(double* a, std::size_t n, const KernelPrime& q) {
    const T p = V::set1(q.p), pinv = V::set1(q.pinv);
    for (std::size_t i = 0; i < n; i += W) V::store(a + i, reduce(V::load(a + i), p, pinv));
  }

  static void normalize(double* a, std::size_t n, const KernelPrime& q) {
    const T p = V::set1(q.p), pinv = V::set1(q.pinv);
    for (std::size_t i = 0; i < n; i += W)
      V::store(a + i, V::addIfNegative(reduce(V::load(a + i), p, pinv), p));
  }

  static constexpr TransformKernels table{W,
                                          forwardLevel,
                                          forwardBlock,
                                          inverseBlock,
                                          inverseLevel,
                                          forwardThirds,
                                          inverseThirds,
                                          pointwise,
                                          reduceAll,
                                          normalize};
};

}  // namespace
}  // namespace tarn::multiply
