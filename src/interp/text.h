#pragma once

#include <string_view>

#include "bigint/int.h"

namespace tarn {

// Text as a non-negative number: byte i weighs 256^i (the first byte is least significant); the
// empty text is 0. String literals and input lines become numbers this way, and TELL writes a
// value back as the same bytes.
Int textToInt(std::string_view text);

}  // namespace tarn
