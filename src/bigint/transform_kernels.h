#pragma once

// The vector kernels of the small-prime transform (multiply_vector.cpp), one set per instruction
// set, each built in its own file for its own target (transform_avx2.cpp, transform_avx512.cpp)
// and picked at run time. This header is all they share with the rest of the library: plain
// types and function pointers, so that no inline function compiled for a wide target can be
// linked in where the processor lacks it.
//
// Residues are doubles holding integers in the balanced range [-p/2, p/2] (a little more after a
// product: every kernel accepts |x| < p on input). A product x y mod p is formed exactly with
// one fused multiply-add: h = x y rounded, l = x y - h, q = round(x y / p), and x y - q p =
// (h - q p) + l, each step exact because p < 2^50.

#include <cstddef>

namespace tarn::multiply {

// One prime with its twiddle factors: w[h + j] = root_{2h}^j (balanced) for every half-length h
// of the transforms up to the table's length, j < h, and iw the same for the inverse roots. The
// kernels form each factor's quotient w / p as w times pinv when they use it: the tables are the
// largest memory the transform keeps.
struct KernelPrime {
  double p;
  double pinv;
  const double* w;
  const double* iw;
};

// The factors of the radix-3 level: with r the root of order 3m (its inverse for the inverse
// level), the twists r^j and r^2j of the first `width` values j with their quotients by p, in
// that order, `width` values each; the steps r^width and r^(2 width) that take a block of twists
// to the next, with their quotients; and the cube root omega = r^m.
struct ThirdsTwists {
  static constexpr std::size_t maxWidth = 8;
  double start[4 * maxWidth];
  double step, stepq, step2, step2q;
  double omega, omegaq;
};

struct TransformKernels {
  // Vector width in doubles; a transform is at least width^2 long.
  std::size_t width;
  // The top level of the forward transform of 2h values (decimation in frequency), h >= width,
  // for the first `count` pairs (a[j], a[h + j]), a multiple of width: a later part of the level
  // is a call with a and w moved on by the same number of pairs, so that parts may run at once,
  // as may the calls for the two halves that follow.
  void (*forwardLevel)(double* a, std::size_t h, std::size_t count, const KernelPrime& q);
  // The whole forward transform of n values, level by level; the output is in an order of the
  // kernel's own, which inverseBlock takes back.
  void (*forwardBlock)(double* a, std::size_t n, const KernelPrime& q);
  // The inverse transform (decimation in time) times n: inverseBlock over the halves, then
  // inverseLevel over the whole.
  void (*inverseBlock)(double* a, std::size_t n, const KernelPrime& q);
  void (*inverseLevel)(double* a, std::size_t h, std::size_t count, const KernelPrime& q);
  // The radix-3 level over the thirds of a transform of length 3m, before (forward) or after
  // (inverse) the power-of-two transforms of the thirds (see ThirdsTwists), for the first `count`
  // triples (a[j], a[m + j], a[2m + j]); a later part starts from a moved on and twists that
  // start where it does.
  void (*forwardThirds)(double* a, std::size_t m, std::size_t count, const ThirdsTwists& t,
                        const KernelPrime& q);
  void (*inverseThirds)(double* a, std::size_t m, std::size_t count, const ThirdsTwists& t,
                        const KernelPrime& q);
  // a[i] = a[i] b[i] s mod p (b may be a), with sq = s / p.
  void (*pointwise)(double* a, const double* b, std::size_t n, double s, double sq,
                    const KernelPrime& q);
  // Integers below 2^53 to the balanced range, in place.
  void (*reduce)(double* a, std::size_t n, const KernelPrime& q);
  // Values with |x| < p to [0, p), in place.
  void (*normalize)(double* a, std::size_t n, const KernelPrime& q);
};

// Null where the build has no such kernels (not x86-64, or the portable build).
const TransformKernels* avx2Kernels() noexcept;
const TransformKernels* avx512Kernels() noexcept;

}  // namespace tarn::multiply
