#pragma once

// Machine integers beside Int: the 128-bit word that interpreters and other callers compute in
// while values stay small, and the conversions between it and Int. Every helper here is exact;
// one that cannot give the exact answer says so instead of wrapping.

#include <cstdint>
#include <optional>

#include "bigint/digit.h"
#include "bigint/int.h"

namespace tarn {

// A signed 128-bit machine integer and its unsigned twin (compiler extensions of GCC and Clang).
__extension__ using Wide = __int128;
__extension__ using UnsignedWide = unsigned __int128;

inline constexpr Wide wideMax = static_cast<Wide>(~UnsignedWide{0} >> 1);
inline constexpr Wide wideMin = -wideMax - 1;

// The least value of the machine integer type T (std::int64_t or Wide).
template <class T>
constexpr T machineMin() noexcept {
  if constexpr (sizeof(T) == sizeof(Wide)) {
    return wideMin;
  } else {
    return INT64_MIN;
  }
}

// Floor division: quotient rounded toward minus infinity, remainder with the divisor's sign.
// C++ division truncates toward zero, so a quotient whose remainder has the other sign than the
// divisor is one too large. False, with nothing written, when the divisor is zero or the
// quotient overflows (the minimum divided by -1).
template <class T>
constexpr bool floorDivide(T dividend, T divisor, T& quotient, T& remainder) noexcept {
  if (divisor == 0) return false;
  if (divisor == -1 && dividend == machineMin<T>()) return false;
  T q = dividend / divisor;
  T r = dividend % divisor;
  if (r != 0 && ((r < 0) != (divisor < 0))) {
    q -= 1;
    r += divisor;
  }
  quotient = q;
  remainder = r;
  return true;
}

// The value as an Int: inline for values of two digits, in three to five digits otherwise.
inline Int wideToInt(Wide value) {
  if (value >= INT64_MIN && value <= INT64_MAX) [[likely]]
    return Int::fromLong(static_cast<std::int64_t>(value));
  const auto bits = static_cast<UnsignedWide>(value);
  return Int::fromWideWords(static_cast<std::uint64_t>(bits),
                            static_cast<std::uint64_t>(bits >> 64));
}

// a * b, exact: for a product that overflows the 128-bit word, without building the operands.
inline Int wideProduct(Wide a, Wide b) {
  // |a| <= 2^127 fits the unsigned word, the most negative value included.
  const UnsignedWide ma = a < 0 ? UnsignedWide{0} - static_cast<UnsignedWide>(a) : a;
  const UnsignedWide mb = b < 0 ? UnsignedWide{0} - static_cast<UnsignedWide>(b) : b;
  return Int::productOfMagnitudes(
      static_cast<std::uint64_t>(ma), static_cast<std::uint64_t>(ma >> 64),
      static_cast<std::uint64_t>(mb), static_cast<std::uint64_t>(mb >> 64), (a < 0) != (b < 0));
}

// The value of an Int that fits in 128 bits, nothing for longer values. A value of 128 bits
// has up to four digits below its sign digit, five in all; with five, the top digit below the
// sign digit must agree with the sign in its highest bit.
inline std::optional<Wide> intToWide(const Int& value) noexcept {
  const std::uint32_t size = value.size();
  if (size > 5) return std::nullopt;
  const Digit* digits = value.digits();
  const bool negative = value.isNegative();
  if (size == 5 && (digits[3] >> 31) != (negative ? 1u : 0u)) return std::nullopt;
  const std::uint32_t below = size < 4 ? size : 4;
  // Sign-extend from the sign, then lay the digits over it.
  UnsignedWide bits = negative ? ~UnsignedWide{0} : 0;
  for (std::uint32_t i = 0; i < below; ++i) {
    bits &= ~(static_cast<UnsignedWide>(digitMax) << (32 * i));
    bits |= static_cast<UnsignedWide>(digits[i]) << (32 * i);
  }
  return static_cast<Wide>(bits);
}

}  // namespace tarn
