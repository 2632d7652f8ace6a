#pragma once

// The small-prime transform product on vector units (multiply_vector.cpp), for the processors
// that have one of its kernel sets; the product is the same as every other method's.

#include <cstddef>

#include "bigint/digit.h"

namespace tarn::multiply {

// Whether the processor (and the feature mask in force) has vector kernels: one atomic load.
bool vectorTransformAvailable() noexcept;

// r (la + lb digits, all written) = a b, returning false without touching r when the processor
// (or the feature mask in force) has no vector kernels.
bool vectorTransformMultiply(Digit* r, const Digit* a, std::size_t la, const Digit* b,
                             std::size_t lb);
bool vectorTransformSquare(Digit* r, const Digit* a, std::size_t n);
// The wrapped product of transformMultiplyModulo: the modulus digits k for an operand length
// (0 without vector kernels), and the product for such a k, false for another k (one of the
// integer transform's: the two kinds of k never coincide, as 53 divides only these).
std::size_t vectorTransformModulusDigits(std::size_t digits) noexcept;
bool vectorTransformMultiplyModulo(Digit* r, std::size_t k, const Digit* a, std::size_t la,
                                   const Digit* b, std::size_t lb);

}  // namespace tarn::multiply
