#pragma once

#include "bigint/int.h"
#include "interp/binary_operation.h"

namespace tarn {

// The operation on two Ints, as the language defines it: // and MOD round the quotient toward
// minus infinity. Throws IntException "Divide by zero" for // or MOD by zero. Every place that
// computes an operation on Ints outside the machine's fast paths (evaluating a tree, folding
// constants, the machine's Int path, the label analysis) comes here.
Int apply(BinaryOperation operation, const Int& left, const Int& right);

}  // namespace tarn
