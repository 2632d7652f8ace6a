/*
 * Turns token spellings into operators and ranks them, so that the parser can tell by comparing
 * levels when to reduce its stack.
 */
#include "frontend/operator.h"

namespace tarn {

std::optional<Operator> Operator::tryMake(std::string_view text, bool unary) noexcept {
  if (unary) {
    if (text == "(") return Operator(Kind::bracket);
    if (text == "SGN") return Operator(Kind::sgn);
    return std::nullopt;
  }
  if (text == ")") return Operator(Kind::bracket);
  if (text == "+") return Operator(Kind::plus);
  if (text == "-") return Operator(Kind::minus);
  if (text == "*") return Operator(Kind::times);
  if (text == "//") return Operator(Kind::floorDivide);
  if (text == "MOD") return Operator(Kind::modulo);
  return std::nullopt;
}

int Operator::level() const noexcept {
  switch (kind_) {
    case Kind::bracket:
      return 0;
    case Kind::plus:
    case Kind::minus:
      return 1;
    case Kind::times:
    case Kind::floorDivide:
    case Kind::modulo:
      return 2;
    // Above the binary levels, so in SGN a * b the * reduces SGN first, giving (SGN a) * b.
    case Kind::sgn:
      return 3;
  }
  return 0;
}

}  // namespace tarn
