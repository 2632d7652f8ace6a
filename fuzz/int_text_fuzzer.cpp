// Arbitrary bytes as number text. The first byte picks a radix for the second reading; every
// value that parses must come back from each of its text forms unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "bigint/exception.h"
#include "bigint/int.h"

namespace tarn {
namespace {

[[noreturn]] void fail(const char* what, const Int& value, const std::string& text) {
  std::fprintf(stderr, "%s: value %s, text \"%s\"\n", what, value.toHexString().c_str(),
               text.c_str());
  std::abort();
}

std::optional<Int> parse(std::string_view text, std::uint32_t radix) {
  try {
    return Int(text, radix);
  } catch (const IntException&) {
    return std::nullopt;
  }
}

// format pads with spaces and puts a space or '+' before values that are not negative; what
// follows the padding is a signed number in the radix.
void checkFormat(const Int& value, std::uint32_t radix, std::uint32_t width,
                 std::uint32_t groupSize, bool zeroPad, SignMode signMode) {
  std::string text = value.format(radix, width, groupSize, zeroPad, signMode);
  if (text.size() < width) fail("format shorter than its width", value, text);
  std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) fail("format without digits", value, text);
  std::optional<Int> back = parse(std::string_view(text).substr(start), radix);
  if (!back || !back->equals(value)) fail("format does not read back", value, text);
  if (!zeroPad && signMode == SignMode::none && width == 0 && groupSize == 0 &&
      text != value.format(radix, 0, 0, false, SignMode::none))
    fail("format differs from itself", value, text);
}

void checkTextForms(const Int& value, std::uint8_t choice) {
  std::string decimal = value.toString();
  std::optional<Int> back = parse(decimal, 10);
  if (!back || !back->equals(value)) fail("toString does not read back", value, decimal);
  std::string hex = value.toHexString();
  back = parse(hex, 16);
  if (!back || !back->equals(value)) fail("toHexString does not read back", value, hex);
  if (value.isNegative() != (decimal[0] == '-')) fail("toString sign", value, decimal);

  for (std::uint32_t radix : {2u, 3u, 8u, 10u, 16u, 2u + choice % 15u}) {
    std::uint32_t width = choice % 40u;
    std::uint32_t groupSize = (choice >> 3) % 6u;
    checkFormat(value, radix, 0, 0, false, SignMode::none);
    checkFormat(value, radix, width, groupSize, (choice & 1) != 0,
                static_cast<SignMode>((choice >> 1) % 3u));
  }
}

}  // namespace
}  // namespace tarn

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tarn::Int;
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (auto value = tarn::parse(text, Int::unspecifiedRadix)) tarn::checkTextForms(*value, choice);
  if (auto value = tarn::parse(text, 2u + choice % 15u)) tarn::checkTextForms(*value, choice);
  return 0;
}
