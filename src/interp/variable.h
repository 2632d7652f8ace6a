#pragma once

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
class Variable final : public Expression {
 public:
  explicit Variable(std::string name) : Expression(Node::variable), name_(std::move(name)) {}

  const std::string& name() const noexcept { return name_; }
  bool hasValue() const noexcept { return hasValue_; }
  // Only meaningful when hasValue().
  const Int& value() const noexcept { return value_; }

  // Stores the value, then validates each COME FROM of comeFroms() in order; a failing check
  // leaves the new value stored.
  void assign(Int value);

  // The COME FROM statements whose label expression refers to this variable, in source order,
  // each once. Every such statement must be registered here: the run loop relies on assign
  // being the only way a label expression's value changes.
  const std::vector<ComeFromStatement*>& comeFroms() const noexcept { return comeFroms_; }
  void addComeFrom(ComeFromStatement& comeFrom) { comeFroms_.push_back(&comeFrom); }

 private:
  std::string name_;
  Int value_;
  bool hasValue_ = false;
  std::vector<ComeFromStatement*> comeFroms_;
};

}  // namespace tarn
