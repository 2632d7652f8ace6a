#pragma once

#include <string_view>

#include "bigint/int.h"
#include "interp/expression.h"

namespace tarn {

// A constant: a number literal, BLANK, NEXT or QUOTE, or a string literal read as a number.
class NumberExpression final : public Expression {
 public:
  // Its value may hold digits on the heap (see NodeArena).
  static constexpr bool destroyedWithArena = false;

  explicit NumberExpression(Int value) noexcept
      : Expression(Node::number), value_(std::move(value)) {}
  // The text's bytes as a base-256 number, first byte least significant (textToInt).
  explicit NumberExpression(std::string_view text);

  const Int& value() const noexcept { return value_; }
  // Values of two digits are held inline (see Int), and then destroying the node does nothing.
  bool needsDestruction() const noexcept { return value_.size() > 2; }

 private:
  Int value_;
};

}  // namespace tarn
