#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "interp/expression.h"

namespace tarn {

// A named variable, one object per name in a program: the expression node that reads it. It
// holds no value: a run keeps the values of the program's variables in its registers, the
// variable's at register index() (see Run).
class Variable final : public Expression {
 public:
  Variable(std::string name, std::uint32_t index)
      : Expression(Node::variable), index_(index), name_(std::move(name)) {}

  const std::string& name() const noexcept { return name_; }
  // The position among the program's variables, in order of first mention, from 0.
  std::uint32_t index() const noexcept { return index_; }

 private:
  std::uint32_t index_;
  std::string name_;
};

}  // namespace tarn
