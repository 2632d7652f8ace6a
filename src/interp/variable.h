#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bigint/int.h"
#include "interp/expression.h"

namespace tarn {

class ComeFromStatement;

// A named variable, one object per name in a program. It starts without a value and, once
// assigned, never loses it again. It also records which COME FROM statements depend on it, so
// that an assignment re-checks exactly those.
//
// A value that fits in 64 bits is also held as a machine integer, which is what the machine
// evaluation of expressions reads (see MachineCode); a value stored that way becomes an Int
// only when someone asks for value(). Counting loops thus never build an Int, in particular
// none on the heap for values beyond 32 bits.
class Variable final : public Expression {
 public:
  explicit Variable(std::string name) : Expression(Node::variable), name_(std::move(name)) {}

  const std::string& name() const noexcept { return name_; }
  bool hasValue() const noexcept { return state_ != State::none; }
  // Only meaningful when hasValue().
  const Int& value() const {
    if (state_ == State::small) [[unlikely]]
      materialise();
    return value_;
  }
  // Whether the variable has a value and it fits in 64 bits; it is then smallValue().
  bool isSmall() const noexcept { return state_ >= State::small; }
  std::int64_t smallValue() const noexcept { return small_; }

  // Stores the value, then validates each COME FROM of comeFroms() in order; a failing check
  // leaves the new value stored.
  void assign(Int value);
  // The same for a value that fits in 64 bits.
  void assignSmall(std::int64_t value);

  // The COME FROM statements whose label expression refers to this variable, in source order,
  // each once. Every such statement must be registered here: the run loop relies on assign
  // being the only way a label expression's value changes.
  const std::vector<ComeFromStatement*>& comeFroms() const noexcept { return comeFroms_; }
  void addComeFrom(ComeFromStatement& comeFrom) { comeFroms_.push_back(&comeFrom); }

 private:
  // none: no value. big: value_ only, beyond 64 bits. small: small_ only (value_ is stale).
  // smallAndInt: both.
  enum class State : std::uint8_t { none, big, small, smallAndInt };

  void materialise() const;
  void validateComeFroms();

  std::string name_;
  mutable State state_ = State::none;
  std::int64_t small_ = 0;
  mutable Int value_;
  std::vector<ComeFromStatement*> comeFroms_;
};

}  // namespace tarn
