#include "interp/expression.h"

#include <string_view>
#include <vector>

#include "interp/arithmetic_expression.h"
#include "interp/code.h"
#include "interp/number_expression.h"
#include "interp/sgn_expression.h"
#include "interp/variable.h"

namespace tarn {

Int Expression::evaluate() const {
  return Code(*this).evaluateOrThrow();
}

bool Expression::refersTo(const Variable& variable) const {
  std::vector<const Expression*> pending{this};
  while (!pending.empty()) {
    const Expression* node = pending.back();
    pending.pop_back();
    switch (node->node()) {
      case Node::variable:
        if (node == &variable) return true;
        break;
      case Node::number:
        break;
      case Node::arithmetic: {
        const auto& arithmetic = static_cast<const ArithmeticExpression&>(*node);
        pending.push_back(&arithmetic.right());
        pending.push_back(&arithmetic.left());
        break;
      }
      case Node::sgn:
        pending.push_back(&static_cast<const SgnExpression&>(*node).operand());
        break;
    }
  }
  return false;
}

void Expression::appendLeaf(std::string& out, const Expression& leaf) {
  if (leaf.node() == Node::variable) {
    out += static_cast<const Variable&>(leaf).name();
  } else {
    out += static_cast<const NumberExpression&>(leaf).value().toString();
  }
}

std::string Expression::toString() const {
  std::string result;
  appendText(result, appendLeaf);
  return result;
}

void Expression::appendText(
    std::string& result,
    const std::function<void(std::string&, const Expression&)>& writeLeaf) const {
  // The text is written left to right; the stack holds what is still to be written, each entry
  // either a node or a fixed piece of text (node null).
  struct Piece {
    const Expression* node;
    std::string_view text;
  };
  std::vector<Piece> pending{{this, {}}};
  while (!pending.empty()) {
    Piece piece = pending.back();
    pending.pop_back();
    if (piece.node == nullptr) {
      result += piece.text;
      continue;
    }
    switch (piece.node->node()) {
      case Node::variable:
      case Node::number:
        writeLeaf(result, *piece.node);
        break;
      case Node::arithmetic: {
        const auto& arithmetic = static_cast<const ArithmeticExpression&>(*piece.node);
        result += '(';
        pending.push_back({nullptr, ")"});
        pending.push_back({&arithmetic.right(), {}});
        pending.push_back({nullptr, " "});
        pending.push_back({nullptr, symbolOf(arithmetic.operation())});
        pending.push_back({nullptr, " "});
        pending.push_back({&arithmetic.left(), {}});
        break;
      }
      case Node::sgn:
        result += "SGN(";
        pending.push_back({nullptr, ")"});
        pending.push_back({&static_cast<const SgnExpression&>(*piece.node).operand(), {}});
        break;
    }
  }
}

}  // namespace tarn
