#pragma once

// Brackets for the code of one kernel set: between TARN_TRANSFORM_TARGET_BEGIN("avx2,fma") and
// TARN_TRANSFORM_TARGET_END every function is compiled for that target, whatever the build's own
// flags, so that one build carries every kernel set and picks one at run time. GCC 12's own
// intrinsics start their unmasked forms from an undefined vector, which its uninitialised-use
// analysis reports once they are inlined; those two warnings are off inside.

#define TARN_TRANSFORM_PRAGMA(text) _Pragma(#text)

#if defined(__clang__)
#define TARN_TRANSFORM_TARGET_BEGIN(isa) \
  TARN_TRANSFORM_PRAGMA(clang attribute push(__attribute__((target(isa))), apply_to = function))
#define TARN_TRANSFORM_TARGET_END TARN_TRANSFORM_PRAGMA(clang attribute pop)
#else
#define TARN_TRANSFORM_TARGET_BEGIN(isa)                                \
  TARN_TRANSFORM_PRAGMA(GCC push_options)                               \
  TARN_TRANSFORM_PRAGMA(GCC diagnostic push)                            \
  TARN_TRANSFORM_PRAGMA(GCC diagnostic ignored "-Wuninitialized")       \
  TARN_TRANSFORM_PRAGMA(GCC diagnostic ignored "-Wmaybe-uninitialized") \
  TARN_TRANSFORM_PRAGMA(GCC target(isa))
#define TARN_TRANSFORM_TARGET_END           \
  TARN_TRANSFORM_PRAGMA(GCC diagnostic pop) \
  TARN_TRANSFORM_PRAGMA(GCC pop_options)
#endif
