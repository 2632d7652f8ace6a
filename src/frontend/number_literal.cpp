#include "frontend/number_literal.h"

#include <cstdint>

namespace tarn {

Int numberLiteralValue(std::string_view digits) {
  // Nearly every literal in a program is a short label or constant. Up to nine digits fit in 32
  // bits, so these skip the general text conversion; the leading-zero rule is the same as the
  // general conversion's (texts of one or two characters are plain decimal), so the results
  // and the failures agree.
  if (digits.size() <= 9 && (digits.size() <= 2 || digits.front() != '0')) [[likely]] {
    std::uint32_t value = 0;
    for (char digit : digits) value = value * 10 + static_cast<std::uint32_t>(digit - '0');
    return Int(value);
  }
  return Int(digits);
}

}  // namespace tarn
