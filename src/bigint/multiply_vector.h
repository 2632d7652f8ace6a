#pragma once

// The small-prime transform product on vector units (multiply_vector.cpp), for the processors
// that have one of its kernel sets; the product is the same as every other method's.

#include <cstddef>

#include "bigint/digit.h"

namespace tarn::multiply {

// r (la + lb digits, all written) = a b, returning false without touching r when the processor
// (or the feature mask in force) has no vector kernels.
bool vectorTransformMultiply(Digit* r, const Digit* a, std::size_t la, const Digit* b,
                             std::size_t lb);
bool vectorTransformSquare(Digit* r, const Digit* a, std::size_t n);

}  // namespace tarn::multiply
