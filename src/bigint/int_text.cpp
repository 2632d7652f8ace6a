// Int and text: construction from text with an optional sign, and the text forms.

#include <algorithm>
#include <string>

#include "bigint/check.h"
#include "bigint/int.h"
#include "bigint/lowlevel.h"
#include "bigint/radix.h"
#include "bigint/wipe.h"

namespace tarn {

static_assert(Int::unspecifiedRadix == radix::unspecifiedRadix);

namespace {

// Radixes beyond the alphabet would read digits that are not there, and 0 and 1 have no
// digits at all: a caller's mistake in any build, so a failure rather than an internal check.
void checkRadix(std::uint32_t radix) {
  if (radix < 2 || radix > 16) {
    throw IntException("Radix out of range (2 to 16): " + std::to_string(radix));
  }
}

}  // namespace

Int::Int(std::string_view text) : Int(text, unspecifiedRadix) {}

Int::Int(std::string_view text, std::uint32_t radix)
    : Int(fromSignedText(text, radix, radix::LetterCase::upper)) {}

Int Int::parseLenient(std::string_view text, std::uint32_t radix) {
  return fromSignedText(text, radix, radix::LetterCase::either);
}

Int Int::fromSignedText(std::string_view text, std::uint32_t radix, radix::LetterCase letters) {
  if (radix != unspecifiedRadix) checkRadix(radix);
  // A lone '+' or '-' is left in place, so that the conversion refuses it as a digit.
  bool negative = false;
  if (text.size() > 1 && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  std::vector<Digit> magnitude = radix::fromRadixText(text, radix, letters);
  const WipeOnExit clearMagnitude(magnitude);
  const std::size_t length = lowlevel::significantLength(magnitude.data(), magnitude.size());
  Int value;
  if (length != 0) {
    // The magnitude and a zero sign digit, negated as a whole when the text had a '-'. The
    // magnitude's top digit is non-zero, so normalize can only drop the sign position of a
    // negation such as -2^32, never a digit of the value.
    value = withLength(static_cast<std::uint32_t>(length + 1));
    Digit* d = value.mutableDigits();
    lowlevel::copyDigits(d, magnitude.data(), length);
    if (negative) lowlevel::negateDigits(d, d, length + 1);
    value.normalize();
  }
  value.checkNormal();
  return value;
}

std::string Int::toString() const {
  std::string text = format(10, 0, 0, false, SignMode::none);
  if constexpr (internalChecksEnabled) {
    TARN_CHECK("bigint_int", Int(text).equals(*this));
  }
  return text;
}

std::string Int::toHexString() const {
  std::string text = format(16, 0, 8, false, SignMode::none);
  if constexpr (internalChecksEnabled) {
    TARN_CHECK("bigint_int", Int(text, 16).equals(*this));
  }
  return text;
}

std::string Int::toString(std::uint32_t radix) const {
  return format(radix, 0, 0, false, SignMode::none);
}

std::string Int::format(std::uint32_t radix, std::uint32_t width, std::uint32_t groupSize,
                        bool zeroPad, SignMode signMode) const {
  checkNormal();
  checkRadix(radix);
  const bool negative = compareInt(0) < 0;
  std::string digitText;
  if (isInline()) [[likely]] {
    // A two-digit value's magnitude is at most 2^32 and fits two digits on the stack.
    const std::int64_t value =
        static_cast<std::int64_t>((std::uint64_t{u_.small[1]} << 32) | u_.small[0]);
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const Digit magnitudeDigits[2] = {static_cast<Digit>(magnitude),
                                      static_cast<Digit>(magnitude >> 32)};
    digitText = radix::toRadixText(magnitudeDigits, 2, radix, groupSize);
  } else if (negative) {
    const Int magnitude = negate();
    digitText = radix::toRadixText(magnitude.digits(), magnitude.size(), radix, groupSize);
  } else {
    digitText = radix::toRadixText(digits(), size_, radix, groupSize);
  }

  const std::size_t length = digitText.size();
  // Without a sign and a wider field the digit text is the whole result: hand it over as it is.
  if (!negative && signMode == SignMode::none && width <= length) return digitText;

  const char pad = zeroPad ? '0' : ' ';
  const std::size_t total = std::max<std::size_t>(length + 1, width);
  std::string buffer(total, pad);
  std::copy(digitText.begin(), digitText.end(), buffer.end() - static_cast<std::ptrdiff_t>(length));
  wipe(digitText);
  const std::size_t signPlace = zeroPad ? 0 : total - length - 1;
  // With sign mode none and no '-', the width exceeds the digit text here, so the buffer is
  // exactly width wide and its sign place is already padding.
  if (negative) {
    buffer[signPlace] = '-';
  } else if (signMode != SignMode::none) {
    buffer[signPlace] = isZero() || signMode == SignMode::space ? ' ' : '+';
  }
  return buffer;
}

}  // namespace tarn
