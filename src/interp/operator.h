#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarn {

// An operator of the expression grammar, identified by its kind. The precedence level is
// kind / 4: brackets 1, + and - 2, *, // and MOD 3, SGN 4. The opening and the closing bracket
// share one kind; brackets and SGN never stand inside an ArithmeticExpression.
class Operator {
 public:
  static constexpr std::int32_t bracket = 4;
  static constexpr std::int32_t plus = 8;
  static constexpr std::int32_t minus = 9;
  static constexpr std::int32_t times = 12;
  static constexpr std::int32_t floorDivide = 13;
  static constexpr std::int32_t modulo = 14;
  static constexpr std::int32_t sgn = 16;

  // `unary` is true where an operand is expected: then only "(" and "SGN" are operators, and
  // anything else throws ProgramParseException "Expected operand". Otherwise only ")", "+", "-",
  // "*", "//" and "MOD" are, and anything else throws "Expected operator". Exact, case-sensitive.
  Operator(std::string_view text, bool unary);

  // The same recognition without the exception: the expression parser ends an expression at the
  // first token that is not an operator, which is the common case and must stay cheap.
  static std::optional<Operator> tryMake(std::string_view text, bool unary) noexcept;

  std::int32_t kind() const noexcept { return kind_; }
  // Whether this operator binds less tightly than `other` (equal levels give false).
  bool lowerThan(const Operator& other) const noexcept { return kind_ / 4 < other.kind_ / 4; }
  // "+", "-", "*", "//", "MOD"; empty for brackets and SGN.
  std::string toString() const { return std::string(symbol()); }
  std::string_view symbol() const noexcept;

 private:
  explicit constexpr Operator(std::int32_t kind) noexcept : kind_(kind) {}

  std::int32_t kind_;
};

}  // namespace tarn
