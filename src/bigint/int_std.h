#pragma once

// Int and the standard library: to_string, stream input, std::hash (so that Int keys an
// unordered_map) and, where the standard library has <format>, std::formatter. Included by
// int.h.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <limits>
#include <string>
#include <string_view>
#include <version>

#include "int.h"

namespace tarn {

// Decimal text, as x.toString(); found by argument-dependent lookup next to std::to_string.
inline std::string to_string(const Int& x) {
  return x.toString();
}

// Reads an optional sign and then the longest run of digits of the stream's radix (std::hex: 16,
// digits in either case; std::oct: 8; otherwise 10), after white space unless std::noskipws.
// Leading zeros are allowed ("007" reads as 7); no prefix or '_' is taken. Without a digit the
// stream fails (failbit) and x becomes 0, as for the machine integers. Never throws IntException.
// The digits read are those of Int::parseLenient, not of the stricter constructor from text.
std::istream& operator>>(std::istream& in, Int& x);

// A hash of the value: equal values hash equally (the normal form is unique).
std::size_t hashValue(const Int& x) noexcept;

// Literals: 123456789012345678901234567890_int, 0xFFFF'FFFF'FFFF'FFFF'FFFF_int. Read as C++
// reads an integer literal: 0x or 0X for hexadecimal (letters in either case), 0b or 0B for
// binary, a leading 0 for octal, ' between digits ignored.
namespace literals {
Int operator""_int(const char* digits);
}  // namespace literals

namespace detail {

// A format specification for integers, as std::format reads it:
//   [[fill]align][sign][#][0][width][type]
// align is < (left), > (right, the default) or ^ (centred); fill is one character other than
// { and }; sign is + (always), - (negative values only, the default) or a space (a space before
// values that are not negative); # writes the radix prefix 0b, 0 (octal), 0x or 0X; 0 pads with
// zeros between the sign or prefix and the digits (ignored when an alignment is given); type is
// d (the default), b, B, o, x or X, where upper-case types give upper-case letters.
struct FormatSpec {
  char fill = ' ';
  char align = '\0';  // '<', '>', '^', or '\0' for none given
  char sign = '-';
  bool alternate = false;
  bool zeroPad = false;
  std::uint32_t width = 0;
  char type = 'd';
};

[[noreturn]] void failFormatSpec(std::string_view spec);

// Parses spec (the text after ':'); returns the number of characters read, which stops at the
// first '}' or the end. Throws IntException "Invalid format specification: <spec>" for anything
// else. constexpr, since std::format checks its format string while compiling.
constexpr std::size_t parseFormatSpec(std::string_view spec, FormatSpec& result) {
  const auto isAlign = [](char c) { return c == '<' || c == '>' || c == '^'; };
  std::size_t i = 0;
  const std::size_t n = spec.size();
  if (n >= 2 && isAlign(spec[1]) && spec[0] != '{' && spec[0] != '}') {
    result.fill = spec[0];
    result.align = spec[1];
    i = 2;
  } else if (n >= 1 && isAlign(spec[0])) {
    result.align = spec[0];
    i = 1;
  }
  if (i < n && (spec[i] == '+' || spec[i] == '-' || spec[i] == ' ')) result.sign = spec[i++];
  if (i < n && spec[i] == '#') {
    result.alternate = true;
    ++i;
  }
  if (i < n && spec[i] == '0') {
    result.zeroPad = true;
    ++i;
  }
  std::uint64_t width = 0;
  while (i < n && spec[i] >= '0' && spec[i] <= '9') {
    width = width * 10 + static_cast<std::uint64_t>(spec[i++] - '0');
    if (width > 0xFFFFFFFFu) failFormatSpec(spec);
  }
  result.width = static_cast<std::uint32_t>(width);
  if (i < n && spec[i] != '}') {
    const char type = spec[i];
    if (type != 'd' && type != 'b' && type != 'B' && type != 'o' && type != 'x' && type != 'X')
      failFormatSpec(spec);
    result.type = type;
    ++i;
  }
  if (i < n && spec[i] != '}') failFormatSpec(spec);
  return i;
}
// x written as spec says.
std::string formatWithSpec(const Int& x, const FormatSpec& spec);

}  // namespace detail

}  // namespace tarn

// Int as an unbounded signed integer type for generic code; the bounds and the digit count of a
// bounded type do not apply (min() and max() give 0, as for other unbounded types).
template <>
class std::numeric_limits<tarn::Int> {
 public:
  static constexpr bool is_specialized = true;
  static constexpr bool is_signed = true;
  static constexpr bool is_integer = true;
  static constexpr bool is_exact = true;
  static constexpr bool is_bounded = false;
  static constexpr bool is_modulo = false;
  static constexpr bool has_infinity = false;
  static constexpr bool has_quiet_NaN = false;
  static constexpr bool has_signaling_NaN = false;
  static constexpr int radix = 2;
  static constexpr int digits = 0;
  static constexpr int digits10 = 0;
  static constexpr bool traps = true;  // division by zero throws
  static tarn::Int min() noexcept { return tarn::Int(); }
  static tarn::Int max() noexcept { return tarn::Int(); }
  static tarn::Int lowest() noexcept { return tarn::Int(); }
};

template <>
struct std::hash<tarn::Int> {
  std::size_t operator()(const tarn::Int& x) const noexcept { return tarn::hashValue(x); }
};

#if defined(__cpp_lib_format)
#include <format>
#include <iterator>

// std::format("{:>20x}", x) and the like, with the integer specifications of detail::FormatSpec.
template <>
struct std::formatter<tarn::Int, char> {
  template <class ParseContext>
  constexpr typename ParseContext::iterator parse(ParseContext& context) {
    const std::string_view rest(context.begin(), context.end());
    std::size_t used;
    try {
      used = tarn::detail::parseFormatSpec(rest, spec_);
    } catch (const tarn::IntException& e) {
      throw std::format_error(e.message());
    }
    return context.begin() + static_cast<std::ptrdiff_t>(used);
  }

  template <class FormatContext>
  typename FormatContext::iterator format(const tarn::Int& x, FormatContext& context) const {
    const std::string text = tarn::detail::formatWithSpec(x, spec_);
    return std::copy(text.begin(), text.end(), context.out());
  }

 private:
  tarn::detail::FormatSpec spec_;
};
#endif
