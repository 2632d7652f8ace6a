#pragma once

#include <string_view>

#include "bigint/int.h"

namespace tarn {

// The value of a number token (decimal digits only), read as the Int text constructor reads it
// with the radix unspecified: a token of three or more digits that starts with 0 throws
// IntException "Leading zero not permitted if radix unspecified".
Int numberLiteralValue(std::string_view digits);

}  // namespace tarn
