/*
 * Packs bytes into 32-bit digits, low byte first: "AB" becomes 0x4241.
 */
#include "interp/text.h"

#include <vector>

#include "bigint/digit.h"

namespace tarn {

Int textToInt(std::string_view text) {
  std::vector<Digit> digits((text.size() + 3) / 4, 0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Without the unsigned char step, bytes above 127 could sign-extend over their neighbours.
    digits[i / 4] |= static_cast<Digit>(static_cast<unsigned char>(text[i])) << (8 * (i % 4));
  }
  return Int(digits, false);
}

}  // namespace tarn
