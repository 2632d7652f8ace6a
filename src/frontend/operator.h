#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "interp/binary_operation.h"

namespace tarn {

// An operator of the expression grammar as the parser's stack holds it: a bracket, SGN or one
// of the binary operations. Precedence, lowest first: brackets, then + and -, then *, // and
// MOD, then SGN. The opening and the closing bracket are one kind.
class Operator {
 public:
  enum class Kind : std::uint8_t { bracket, plus, minus, times, floorDivide, modulo, sgn };

  // The operator spelled `text` where an operand is expected (`unary`: only "(" and "SGN") or
  // where an operator is expected (")", "+", "-", "*", "//", "MOD"); nothing otherwise. Exact
  // and case-sensitive. An expression ends at the first token that is not an operator, which is
  // the common case, so this costs no exception.
  static std::optional<Operator> tryMake(std::string_view text, bool unary) noexcept;

  Kind kind() const noexcept { return kind_; }
  // Whether this operator binds less tightly than `other` (equal levels give false).
  bool lowerThan(const Operator& other) const noexcept { return level() < other.level(); }
  // The operation of a binary operator (plus to modulo).
  BinaryOperation binaryOperation() const noexcept {
    return static_cast<BinaryOperation>(static_cast<std::uint8_t>(kind_) - 1);
  }

 private:
  explicit constexpr Operator(Kind kind) noexcept : kind_(kind) {}
  int level() const noexcept;

  Kind kind_;
};

}  // namespace tarn
