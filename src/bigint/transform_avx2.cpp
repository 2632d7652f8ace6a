// The transform's kernels on 256-bit vectors (AVX2 with fused multiply-add: four doubles).

#include "bigint/transform_kernels.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && \
    !defined(TARN_BIGINT_PORTABLE)
#include <immintrin.h>

#include "bigint/transform_target.h"

TARN_TRANSFORM_TARGET_BEGIN("avx2,fma")

namespace tarn::multiply {
namespace {

struct Avx2 {
  using T = __m256d;
  static constexpr std::size_t width = 4;
  static T load(const double* p) { return _mm256_loadu_pd(p); }
  static void store(double* p, T x) { _mm256_storeu_pd(p, x); }
  static T set1(double x) { return _mm256_set1_pd(x); }
  static T add(T a, T b) { return _mm256_add_pd(a, b); }
  static T sub(T a, T b) { return _mm256_sub_pd(a, b); }
  static T mul(T a, T b) { return _mm256_mul_pd(a, b); }
  static T fmadd(T a, T b, T c) { return _mm256_fmadd_pd(a, b, c); }
  static T fmsub(T a, T b, T c) { return _mm256_fmsub_pd(a, b, c); }
  static T fnmadd(T a, T b, T c) { return _mm256_fnmadd_pd(a, b, c); }
  static T addIfNegative(T x, T p) {
    const T negative = _mm256_cmp_pd(x, _mm256_setzero_pd(), _CMP_LT_OQ);
    return _mm256_add_pd(x, _mm256_and_pd(negative, p));
  }
  // Neighbouring rows exchange single values, then the rows two apart exchange 128-bit halves.
  static void transpose(T* r) {
    const T t0 = _mm256_unpacklo_pd(r[0], r[1]);
    const T t1 = _mm256_unpackhi_pd(r[0], r[1]);
    const T t2 = _mm256_unpacklo_pd(r[2], r[3]);
    const T t3 = _mm256_unpackhi_pd(r[2], r[3]);
    r[0] = _mm256_permute2f128_pd(t0, t2, 0x20);
    r[1] = _mm256_permute2f128_pd(t1, t3, 0x20);
    r[2] = _mm256_permute2f128_pd(t0, t2, 0x31);
    r[3] = _mm256_permute2f128_pd(t1, t3, 0x31);
  }
};

}  // namespace
}  // namespace tarn::multiply

#include "bigint/transform_vector.h"

TARN_TRANSFORM_TARGET_END

// Defined outside the wide target: it runs before anyone knows the processor can take it.
namespace tarn::multiply {
const TransformKernels* avx2Kernels() noexcept {
  return &VectorKernels<Avx2>::table;
}
}  // namespace tarn::multiply

#else
namespace tarn::multiply {
const TransformKernels* avx2Kernels() noexcept {
  return nullptr;
}
}  // namespace tarn::multiply
#endif
