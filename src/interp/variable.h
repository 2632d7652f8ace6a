#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bigint/int.h"
#include "bigint/machine_int.h"
#include "interp/expression.h"
#include "interp/value.h"

namespace tarn {

// A named variable, one object per name in a program. It starts without a value and, once
// assigned, never loses it again. It is also the expression node that reads it.
//
// A value that fits in 128 bits is held as a machine integer (Wide), which is what compiled
// code computes with; it becomes an Int only when someone asks for value(). Longer values are
// held as an Int. So counting loops never build an Int, whatever the size of their values up
// to 128 bits, and an Int held here never fits in 128 bits.
//
// The COME FROM statements whose label expressions read the variable are recorded by their
// number in the program (see LabelIndex), so that an assignment re-checks exactly those, and
// none of them when it keeps the sign of a variable they read only for its sign.
class Variable final : public Expression {
 public:
  explicit Variable(std::string name) : Expression(Node::variable), name_(std::move(name)) {}

  const std::string& name() const noexcept { return name_; }
  bool hasValue() const noexcept { return state_ != State::none; }
  // Only meaningful when hasValue().
  const Int& value() const {
    if (state_ == State::small || state_ == State::wide) [[unlikely]]
      materialise();
    return big_;
  }
  // Whether the variable has a value that fits in 64 bits; it is then smallValue().
  bool isSmall() const noexcept { return state_ >= State::small; }
  std::int64_t smallValue() const noexcept { return words_.small(); }
  // Whether the variable has a value of at most 128 bits; it is then wideValue().
  bool isWide() const noexcept { return state_ >= State::wide; }
  Wide wideValue() const noexcept {
    return words_.get(isSmall() ? ValueSize::small : ValueSize::wide);
  }
  // The value beyond 128 bits; only meaningful when hasValue() && !isWide().
  const Int& bigValue() const noexcept { return big_; }

  void assign(Int value) {
    if (const std::optional<Wide> wide = intToWide(value)) {
      assignWide(*wide);
      return;
    }
    big_ = std::move(value);
    state_ = State::big;
  }
  void assignWide(Wide value) noexcept {
    if (fitsSmall(value)) {
      assignSmall(static_cast<std::int64_t>(value));
      return;
    }
    words_.setWide(value);
    state_ = State::wide;
  }
  void assignSmall(std::int64_t value) noexcept {
    words_.setSmall(value);
    state_ = State::small;
  }

  // The numbers of the COME FROM statements whose label expression reads this variable, each
  // once, in source order. Filled by Program::addComeFrom alone.
  const std::vector<std::uint32_t>& comeFroms() const noexcept { return comeFroms_; }
  // `onlySign`: the COME FROM's label expression reads the variable only for its sign.
  void addComeFrom(std::uint32_t comeFrom, bool onlySign) {
    comeFroms_.push_back(comeFrom);
    checksOnlySign_ = checksOnlySign_ && onlySign;
  }
  // Whether an assignment of a value of 64 bits leaves every label expression that reads the
  // variable as it was: they read it only for its sign, which stays. Checking them again
  // would name the labels they name already (the other variables they read are as they were
  // at their last check, which was made with this variable's value of the same sign).
  bool keepsLabels(std::int64_t value) const noexcept {
    const std::int64_t now = words_.small();
    return checksOnlySign_ && state_ >= State::small && (now > 0) == (value > 0) &&
           (now < 0) == (value < 0);
  }

 private:
  // none: no value. big: big_ only, beyond 128 bits. wide, small: words_ only (big_ is stale),
  // within 128 or 64 bits; wideAndInt, smallAndInt: both. Ordered so that the machine path's
  // tests are one comparison each.
  enum class State : std::uint8_t { none, big, wide, wideAndInt, small, smallAndInt };

  void materialise() const {
    big_ = wideToInt(wideValue());
    state_ = static_cast<State>(static_cast<std::uint8_t>(state_) + 1);
  }

  // What an assignment in a loop touches comes first, within one cache line.
  mutable State state_ = State::none;
  MachineWords words_{};
  bool checksOnlySign_ = true;
  std::vector<std::uint32_t> comeFroms_;
  mutable Int big_;
  std::string name_;
};

}  // namespace tarn
