#pragma once

// The registers of a run: every variable of the program, the constants that do not fit in an
// instruction, and the temporaries of expressions, as slots of one array (see image.h for the
// layout). A register holds a value of one of three sizes, or no value:
//   word     a value within 64 bits, in `low`
//   wide     a value within 128 bits that does not fit in 64, in `low` and `high`
//   big      a longer value, held as an Int beside the array
//   missing  no value (a variable not yet assigned)
// Values are normalised as they are set: a wide value never fits in a word, a big one never in
// 128 bits, so the size alone says which path a value takes.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "bigint/int.h"
#include "bigint/machine_int.h"

namespace tarn {

enum class ValueSize : std::uint8_t { word, wide, big, missing };

// Plain data: the array of a large run is made without touching it, and the machine reads a
// word and a size with two loads.
struct Register {
  std::int64_t low;
  std::int64_t high;
  ValueSize size;

  Wide wide() const noexcept {
    if (size == ValueSize::word) return low;
    return static_cast<Wide>((static_cast<UnsignedWide>(static_cast<std::uint64_t>(high)) << 64) |
                             static_cast<std::uint64_t>(low));
  }
  void setWord(std::int64_t value) noexcept {
    low = value;
    size = ValueSize::word;
  }
  void setWide(Wide value) noexcept {
    low = static_cast<std::int64_t>(value);
    if (value == low) {
      size = ValueSize::word;
      return;
    }
    high = static_cast<std::int64_t>(value >> 64);
    size = ValueSize::wide;
  }
};

inline std::int64_t signOfWord(std::int64_t value) noexcept {
  return (value > 0) - (value < 0);
}

class RegisterFile {
 public:
  RegisterFile() = default;
  // `count` registers, each without a value.
  explicit RegisterFile(std::uint32_t count);
  RegisterFile(const RegisterFile& other);
  RegisterFile& operator=(const RegisterFile& other);
  RegisterFile(RegisterFile&&) noexcept = default;
  RegisterFile& operator=(RegisterFile&&) noexcept = default;

  std::uint32_t size() const noexcept { return count_; }
  Register* data() noexcept { return registers_.get(); }
  const Register* data() const noexcept { return registers_.get(); }
  Int& big(std::uint32_t r) noexcept { return bigs_[r]; }
  const Int& big(std::uint32_t r) const noexcept { return bigs_[r]; }

  bool hasValue(std::uint32_t r) const noexcept { return registers_[r].size != ValueSize::missing; }
  // The value as an Int, nothing when the register has none.
  std::optional<Int> value(std::uint32_t r) const;
  void set(std::uint32_t r, const Int& value);
  void set(std::uint32_t r, Int&& value);
  // The sign of a register that has a value.
  std::int64_t sign(std::uint32_t r) const noexcept;
  // Copies register `from` of `source` into register `to` here.
  void copy(std::uint32_t to, const RegisterFile& source, std::uint32_t from);

 private:
  std::uint32_t count_ = 0;
  std::unique_ptr<Register[]> registers_;
  // By register; only the big ones are meaningful.
  std::unique_ptr<Int[]> bigs_;
};

}  // namespace tarn
