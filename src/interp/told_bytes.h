#pragma once

// How TELL writes a value: its bytes, base 256 and least significant first (two's complement
// for negative values, over the digits below the sign digit), without the zero bytes at the
// most significant end; a form feed byte is not written but carried out as BLANK.

#include <string>

#include "bigint/int.h"
#include "bigint/machine_int.h"
#include "interp/io.h"

namespace tarn {

// `scratch` is a reusable buffer for long values.
void tellValue(ProgramIo& io, std::string& scratch, const Int& value);
// The same for a machine integer; values that are not negative need no Int.
void tellValue(ProgramIo& io, std::string& scratch, Wide value);

}  // namespace tarn
