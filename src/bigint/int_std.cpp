// Int and the standard library: hashing, stream input and the integer format specifications.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "bigint/int.h"
#include "bigint/wipe.h"

namespace tarn {

std::size_t hashValue(const Int& x) noexcept {
  // Each digit is mixed into the state by a multiplication with an odd constant and a rotation
  // (the scheme of the FxHash family), and the end is finished with the murmur3 avalanche so that
  // values differing in one low bit land far apart in a table's buckets.
  const Digit* d = x.digits();
  std::uint64_t h = x.size();
  for (std::uint32_t i = 0; i < x.size(); ++i) {
    h = (((h << 5) | (h >> 59)) ^ d[i]) * 0x517CC1B727220A95u;
  }
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDu;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53u;
  h ^= h >> 33;
  return static_cast<std::size_t>(h);
}

namespace {

bool isDigitOf(int c, std::uint32_t radix) noexcept {
  std::uint32_t value;
  if (c >= '0' && c <= '9') {
    value = static_cast<std::uint32_t>(c - '0');
  } else if (c >= 'A' && c <= 'F') {
    value = static_cast<std::uint32_t>(c - 'A' + 10);
  } else if (c >= 'a' && c <= 'f') {
    value = static_cast<std::uint32_t>(c - 'a' + 10);
  } else {
    return false;
  }
  return value < radix;
}

}  // namespace

std::istream& operator>>(std::istream& in, Int& x) {
  const std::istream::sentry sentry(in);  // skips white space unless noskipws
  if (!sentry) return in;
  const std::ios_base::fmtflags base = in.flags() & std::ios_base::basefield;
  const std::uint32_t radix = base == std::ios_base::hex ? 16 : base == std::ios_base::oct ? 8 : 10;
  std::streambuf* buffer = in.rdbuf();
  using Traits = std::istream::traits_type;
  WipedText text;
  const WipeOnExit clearText(text);
  std::istream::int_type c = buffer->sgetc();
  if (c == '+' || c == '-') {
    text.push_back(static_cast<char>(c));
    c = buffer->snextc();
  }
  std::size_t digits = 0;
  while (!Traits::eq_int_type(c, Traits::eof()) && isDigitOf(c, radix)) {
    text.push_back(static_cast<char>(c));
    ++digits;
    c = buffer->snextc();
  }
  std::ios_base::iostate state = std::ios_base::goodbit;
  if (Traits::eq_int_type(c, Traits::eof())) state |= std::ios_base::eofbit;
  if (digits == 0) {
    x = Int::zero;
    state |= std::ios_base::failbit;
  } else {
    x = Int::parseLenient(text, radix);
  }
  in.setstate(state);
  return in;
}

namespace literals {

Int operator""_int(const char* digits) {
  std::string text;
  text.reserve(std::char_traits<char>::length(digits));  // one block, cleared at the end
  const WipeOnExit clearText(text);
  for (const char* p = digits; *p != '\0'; ++p) {
    if (*p != '\'') text.push_back(*p);
  }
  std::uint32_t radix = 10;
  std::string_view rest = text;
  if (rest.size() > 1 && rest[0] == '0') {
    const char letter = rest[1];
    if (letter == 'x' || letter == 'X') {
      radix = 16;
      rest.remove_prefix(2);
    } else if (letter == 'b' || letter == 'B') {
      radix = 2;
      rest.remove_prefix(2);
    } else {
      radix = 8;
      rest.remove_prefix(1);
    }
  }
  return Int::parseLenient(rest, radix);
}

}  // namespace literals

std::ostream& operator<<(std::ostream& out, const Int& x) {
  const std::ios_base::fmtflags flags = out.flags();
  const std::ios_base::fmtflags base = flags & std::ios_base::basefield;
  if (base != std::ios_base::hex && base != std::ios_base::oct &&
      (flags & std::ios_base::showpos) == 0) [[likely]] {
    return out << x.toString();
  }
  detail::FormatSpec spec;
  const bool upper = (flags & std::ios_base::uppercase) != 0;
  if (base == std::ios_base::hex) {
    spec.type = upper ? 'X' : 'x';
  } else if (base == std::ios_base::oct) {
    spec.type = 'o';
  }
  spec.alternate = (flags & std::ios_base::showbase) != 0 && spec.type != 'd';
  if ((flags & std::ios_base::showpos) != 0) spec.sign = '+';
  return out << detail::formatWithSpec(x, spec);
}

namespace detail {

void failFormatSpec(std::string_view spec) {
  throw IntException("Invalid format specification: " + std::string(spec));
}

std::string formatWithSpec(const Int& x, const FormatSpec& spec) {
  std::uint32_t radix = 10;
  const char* prefix = "";
  switch (spec.type) {
    case 'b':
    case 'B':
      radix = 2;
      prefix = spec.type == 'b' ? "0b" : "0B";
      break;
    case 'o':
      radix = 8;
      prefix = "0";
      break;
    case 'x':
    case 'X':
      radix = 16;
      prefix = spec.type == 'x' ? "0x" : "0X";
      break;
    default:
      break;
  }
  std::string digits = abs(x).toString(radix);
  const WipeOnExit clearDigits(digits);
  if (spec.type == 'x' || spec.type == 'b') {
    std::transform(digits.begin(), digits.end(), digits.begin(), [](char c) {
      return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
  }
  std::string head;
  if (x.isNegative()) {
    head = "-";
  } else if (spec.sign == '+' || spec.sign == ' ') {
    head = spec.sign;
  }
  // The alternate octal form is one leading zero, which zero itself already has.
  if (spec.alternate && !(spec.type == 'o' && x.isZero())) head += prefix;
  // The result is put together in one string of its final size, so that no intermediate copy
  // of the digits is left in freed memory; the digit text itself is cleared at the end.
  const std::size_t length = head.size() + digits.size();
  const std::size_t padding = length >= spec.width ? 0 : spec.width - length;
  std::string out;
  out.reserve(length + padding);
  if (spec.align == '\0' && spec.zeroPad) {
    out.append(head).append(padding, '0').append(digits);
  } else {
    const char align = spec.align == '\0' ? '>' : spec.align;
    const std::size_t before = align == '>' ? padding : align == '^' ? padding / 2 : 0;
    out.append(before, spec.fill).append(head).append(digits).append(padding - before, spec.fill);
  }
  return out;
}

}  // namespace detail

}  // namespace tarn
