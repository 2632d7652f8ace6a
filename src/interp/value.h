#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "bigint/int.h"
#include "bigint/machine_int.h"

namespace tarn {

// A 128-bit machine integer as it is kept in memory: two 64-bit words, read and written one
// word at a time. Kept as one 128-bit object, the compiler copies it with a 16-byte move, and a
// 16-byte load of a value just written as two 8-byte halves cannot be forwarded from the store
// buffer: that stall was half the time of a counting loop.
class WideWords {
 public:
  Wide get() const noexcept {
    return static_cast<Wide>((static_cast<UnsignedWide>(static_cast<std::uint64_t>(high_)) << 64) |
                             low_);
  }
  void set(Wide value) noexcept {
    low_ = static_cast<std::uint64_t>(value);
    high_ = static_cast<std::int64_t>(value >> 64);
  }

 private:
  std::uint64_t low_;  // left unset by default, so that arrays of temporaries cost nothing
  std::int64_t high_;
};

// A value computed by compiled code: a machine integer while it fits in 128 bits, an Int
// beyond. Values are normalised as they are set, so a big one never fits in 128 bits.
class Value {
 public:
  Value() noexcept = default;

  bool isBig() const noexcept { return isBig_; }
  Wide wide() const noexcept { return wide_.get(); }  // only when !isBig()
  const Int& big() const noexcept { return big_; }    // only when isBig()
  Int& consumableBig() noexcept { return big_; }

  void setWide(Wide value) noexcept {
    wide_.set(value);
    isBig_ = false;  // an Int left behind is dropped with the Value
  }
  void setInt(Int value) {
    if (const std::optional<Wide> wide = intToWide(value)) {
      setWide(*wide);
      return;
    }
    big_ = std::move(value);
    isBig_ = true;
  }
  // A value known not to fit in 128 bits.
  void setBig(Int value) noexcept {
    big_ = std::move(value);
    isBig_ = true;
  }
  // The value as an Int, built when it is a machine integer.
  Int toInt() const { return isBig_ ? big_ : wideToInt(wide()); }
  int signum() const noexcept {
    if (isBig_) return big_.signum();
    return (wide() > 0) - (wide() < 0);
  }

 private:
  WideWords wide_{};
  Int big_;
  bool isBig_ = false;
};

}  // namespace tarn
