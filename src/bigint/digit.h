#pragma once

#include <cstddef>
#include <cstdint>

namespace tarn {

// One digit of an integer: an unsigned 32-bit word. Numbers are arrays of digits, least
// significant first.
using Digit = std::uint32_t;
using DoubleDigit = std::uint64_t;

inline constexpr Digit digitMax = 0xFFFFFFFFu;
inline constexpr int digitBits = 32;

}  // namespace tarn
