#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "bigint/int.h"
#include "bigint/machine_int.h"

namespace tarn {

// How large a machine-held value is: within 64 bits (small), within 128 bits (wide), or beyond,
// held as an Int (big).
enum class ValueSize : std::uint8_t { small, wide, big };

// A machine integer of up to 128 bits as kept in memory: the low word alone while the value
// fits in 64 bits, both words otherwise; the holder keeps the ValueSize. Read and written a
// word at a time: kept as one 128-bit object, the compiler copies it with a 16-byte move, and a
// 16-byte load of a value just written as two 8-byte halves cannot be forwarded from the store
// buffer, a stall that was half the time of a counting loop.
class MachineWords {
 public:
  std::int64_t small() const noexcept { return low_; }
  Wide wide() const noexcept {
    return static_cast<Wide>((static_cast<UnsignedWide>(static_cast<std::uint64_t>(high_)) << 64) |
                             static_cast<std::uint64_t>(low_));
  }
  Wide get(ValueSize size) const noexcept { return size == ValueSize::small ? low_ : wide(); }
  void setSmall(std::int64_t value) noexcept { low_ = value; }
  void setWide(Wide value) noexcept {
    low_ = static_cast<std::int64_t>(value);
    high_ = static_cast<std::int64_t>(value >> 64);
  }

 private:
  std::int64_t low_;  // left unset by default, so that arrays of temporaries cost nothing
  std::int64_t high_;
};

inline bool fitsSmall(Wide value) noexcept {
  return value == static_cast<std::int64_t>(value);
}

// A value computed by compiled code: a machine integer while it fits in 128 bits, an Int
// beyond. Values are normalised as they are set, so a big one never fits in 128 bits.
class Value {
 public:
  Value() noexcept = default;

  bool isBig() const noexcept { return size_ == ValueSize::big; }
  Wide wide() const noexcept { return words_.get(size_); }  // only when !isBig()
  const Int& big() const noexcept { return big_; }          // only when isBig()

  void setWide(Wide value) noexcept {
    if (fitsSmall(value)) {
      words_.setSmall(static_cast<std::int64_t>(value));
      size_ = ValueSize::small;
    } else {
      words_.setWide(value);
      size_ = ValueSize::wide;
    }
  }
  void setInt(Int value) {
    if (const std::optional<Wide> wide = intToWide(value)) {
      setWide(*wide);
      return;
    }
    setBig(std::move(value));
  }
  // A value known not to fit in 128 bits.
  void setBig(Int value) noexcept {
    big_ = std::move(value);
    size_ = ValueSize::big;
  }
  // The value as an Int, built when it is a machine integer.
  Int toInt() const { return isBig() ? big_ : wideToInt(wide()); }

 private:
  MachineWords words_{};
  ValueSize size_ = ValueSize::small;
  Int big_;
};

}  // namespace tarn
