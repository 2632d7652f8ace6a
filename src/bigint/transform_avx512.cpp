// The transform's kernels on 512-bit vectors (AVX-512 F: eight doubles, fused multiply-add,
// rounding and two-source permutes).

#include "bigint/transform_kernels.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && \
    !defined(TARN_BIGINT_PORTABLE)
#include <immintrin.h>

#include "bigint/transform_target.h"

TARN_TRANSFORM_TARGET_BEGIN("avx512f,fma")

namespace tarn::multiply {
namespace {

struct Avx512 {
  using T = __m512d;
  static constexpr std::size_t width = 8;
  static T load(const double* p) { return _mm512_loadu_pd(p); }
  static void store(double* p, T x) { _mm512_storeu_pd(p, x); }
  static T set1(double x) { return _mm512_set1_pd(x); }
  static T add(T a, T b) { return _mm512_add_pd(a, b); }
  static T sub(T a, T b) { return _mm512_sub_pd(a, b); }
  static T mul(T a, T b) { return _mm512_mul_pd(a, b); }
  static T fmadd(T a, T b, T c) { return _mm512_fmadd_pd(a, b, c); }
  static T fmsub(T a, T b, T c) { return _mm512_fmsub_pd(a, b, c); }
  static T fnmadd(T a, T b, T c) { return _mm512_fnmadd_pd(a, b, c); }
  static T addIfNegative(T x, T p) {
    const __mmask8 negative = _mm512_cmp_pd_mask(x, _mm512_setzero_pd(), _CMP_LT_OQ);
    return _mm512_mask_add_pd(x, negative, x, p);
  }
  // Three rounds of exchanges: single values between neighbouring rows, pairs, then halves.
  static void transpose(T* r) {
    const __m512i pairsLow = _mm512_setr_epi64(0, 1, 8, 9, 4, 5, 12, 13);
    const __m512i pairsHigh = _mm512_setr_epi64(2, 3, 10, 11, 6, 7, 14, 15);
    const __m512i halvesLow = _mm512_setr_epi64(0, 1, 2, 3, 8, 9, 10, 11);
    const __m512i halvesHigh = _mm512_setr_epi64(4, 5, 6, 7, 12, 13, 14, 15);
    T a[8], b[8];
    for (int i = 0; i < 8; i += 2) {
      a[i] = _mm512_unpacklo_pd(r[i], r[i + 1]);
      a[i + 1] = _mm512_unpackhi_pd(r[i], r[i + 1]);
    }
    for (int i = 0; i < 8; i += 4) {
      for (int k = 0; k < 2; ++k) {
        b[i + k] = _mm512_permutex2var_pd(a[i + k], pairsLow, a[i + k + 2]);
        b[i + k + 2] = _mm512_permutex2var_pd(a[i + k], pairsHigh, a[i + k + 2]);
      }
    }
    for (int k = 0; k < 4; ++k) {
      r[k] = _mm512_permutex2var_pd(b[k], halvesLow, b[k + 4]);
      r[k + 4] = _mm512_permutex2var_pd(b[k], halvesHigh, b[k + 4]);
    }
  }
};

}  // namespace
}  // namespace tarn::multiply

#include "bigint/transform_vector.h"

TARN_TRANSFORM_TARGET_END

// Defined outside the wide target: it runs before anyone knows the processor can take it.
namespace tarn::multiply {
const TransformKernels* avx512Kernels() noexcept {
  return &VectorKernels<Avx512>::table;
}
}  // namespace tarn::multiply

#else
namespace tarn::multiply {
const TransformKernels* avx512Kernels() noexcept {
  return nullptr;
}
}  // namespace tarn::multiply
#endif
