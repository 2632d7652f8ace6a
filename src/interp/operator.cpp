/*
 * Maps tokens to operator kinds and back; tryMake alone holds the token table, and the throwing
 * constructor defers to it.
 */
#include "interp/operator.h"

#include "interp/exceptions.h"

namespace tarn {

// The 0 is a placeholder, no valid kind: it is overwritten below or the constructor throws.
Operator::Operator(std::string_view text, bool unary) : kind_(0) {
  std::optional<Operator> op = tryMake(text, unary);
  if (!op) throw ProgramParseException(unary ? "Expected operand" : "Expected operator");
  kind_ = op->kind_;
}

std::optional<Operator> Operator::tryMake(std::string_view text, bool unary) noexcept {
  if (unary) {
    if (text == "(") return Operator(bracket);
    if (text == "SGN") return Operator(sgn);
    return std::nullopt;
  }
  // Shares its kind with "(", so lowerThan ranks both at 4 / 4 = 1, below "+" at 8 / 4 = 2.
  if (text == ")") return Operator(bracket);
  if (text == "+") return Operator(plus);
  if (text == "-") return Operator(minus);
  if (text == "*") return Operator(times);
  if (text == "//") return Operator(floorDivide);
  if (text == "MOD") return Operator(modulo);
  return std::nullopt;
}

std::string_view Operator::symbol() const noexcept {
  switch (kind_) {
    case plus:
      return "+";
    case minus:
      return "-";
    case times:
      return "*";
    case floorDivide:
      return "//";
    case modulo:
      return "MOD";
    default:
      return "";
  }
}

}  // namespace tarn
