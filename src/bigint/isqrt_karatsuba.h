#pragma once

// The square root with remainder behind isqrt (int_number_theory.cpp).

#include "bigint/int.h"

namespace tarn::isqrtreduce {

struct RootAndRemainder {
  Int root;       // floor(sqrt(a))
  Int remainder;  // a - root^2, from 0 to 2 root
};

// For a >= 0.
RootAndRemainder rootAndRemainder(const Int& a);
// floor(sqrt(a)) for a >= 0, without the remainder's work where that can be saved.
Int root(const Int& a);

}  // namespace tarn::isqrtreduce
