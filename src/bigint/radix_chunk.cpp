// The chunk record of a radix and the digit helpers of radix.h.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bigint/check.h"
#include "bigint/radix.h"
#include "bigint/radix_internal.h"

namespace tarn::radix {

// Replaces the whole record at once, so its three fields cannot describe different radices.
void RadixChunk::setRadix(std::uint32_t radix) noexcept {
  TARN_CHECK("radix", radix >= 2 && radix <= 16);
  *this = chunkFor(radix);
}

int exactLog2(std::uint32_t x) noexcept {
  // The single-bit test also turns away 0, whose trailing zero count would be 32; 16 gives 4.
  return std::has_single_bit(x) ? std::countr_zero(x) : -1;
}

int radixDigitValue(char32_t character, std::string_view alphabet) noexcept {
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    // Without the unsigned char step, byte 0xE9 in a signed char would widen to 0xFFFFFFE9 and
    // miss U+00E9.
    if (static_cast<char32_t>(static_cast<unsigned char>(alphabet[i])) == character) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace tarn::radix
