/*
 * Evaluates, searches and prints expression trees, each walk switching on the node's kind and
 * keeping its pending nodes in a vector. Such a stack yields the entry pushed last, so work is
 * pushed in the reverse of the order wanted. Evaluation keeps a second stack of operand results,
 * while printing also stacks the text due between operands.
 */
#include "interp/expression.h"

#include <optional>
#include <string_view>
#include <vector>

#include "interp/apply.h"
#include "interp/arithmetic_expression.h"
#include "interp/exceptions.h"
#include "interp/number_expression.h"
#include "interp/register_file.h"
#include "interp/sgn_expression.h"
#include "interp/variable.h"

namespace tarn {

Int Expression::evaluate() const {
  return evaluate(RegisterFile());
}

Int Expression::evaluate(const RegisterFile& values) const {
  // Post-order in evaluation order over an explicit stack.
  struct Visit {
    const Expression* node;
    // False on the first visit, which schedules the operands; true on the second, when their
    // values are on top of `results`.
    bool expanded;
  };
  std::vector<Visit> pending{{this, false}};
  std::vector<Int> results;
  while (!pending.empty()) {
    const Visit visit = pending.back();
    pending.pop_back();
    const Expression& node = *visit.node;
    switch (node.node()) {
      case Node::variable: {
        const auto& variable = static_cast<const Variable&>(node);
        std::optional<Int> value;
        // An index beyond the register file counts as a missing value, so an empty file makes the
        // first variable reached throw.
        if (variable.index() < values.size()) value = values.value(variable.index());
        if (!value) throw UninitialisedVariableException(variable.name());
        results.push_back(std::move(*value));
        break;
      }
      case Node::number:
        results.push_back(static_cast<const NumberExpression&>(node).value());
        break;
      case Node::sgn:
        if (!visit.expanded) {
          pending.push_back({&node, true});
          pending.push_back({&static_cast<const SgnExpression&>(node).operand(), false});
        } else {
          results.back() = Int(results.back().signum());
        }
        break;
      case Node::arithmetic: {
        const auto& arithmetic = static_cast<const ArithmeticExpression&>(node);
        const bool leftIsFirst = leftFirst(arithmetic.operation());
        if (!visit.expanded) {
          pending.push_back({&node, true});
          // The operand to evaluate second goes in first, beneath the other.
          pending.push_back({leftIsFirst ? &arithmetic.right() : &arithmetic.left(), false});
          pending.push_back({leftIsFirst ? &arithmetic.left() : &arithmetic.right(), false});
          break;
        }
        // The operand evaluated last is on top, whichever side it stands on. For 7 // 2 the stack
        // holds 7, 2 and the operands go to apply as they lie; for 5 - 3 the right one ran first,
        // the stack holds 3, 5, and they are swapped back.
        Int second = std::move(results.back());
        results.pop_back();
        Int& first = results.back();
        first = leftIsFirst ? apply(arithmetic.operation(), first, second)
                            : apply(arithmetic.operation(), second, first);
        break;
      }
    }
  }
  // A leaf adds one result, SGN replaces one and an operation turns two into one, so exactly the
  // root's value is left.
  return std::move(results.back());
}

bool Expression::refersTo(const Variable& variable) const {
  std::vector<const Expression*> pending{this};
  while (!pending.empty()) {
    const Expression* node = pending.back();
    pending.pop_back();
    switch (node->node()) {
      case Node::variable:
        // Compares addresses, so another Variable object of the same name does not match.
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

// `leaf` must be a variable or a number: whatever is not a variable is cast to a number unchecked.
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
    // Only a view, so the characters must live until the piece is written.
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
        // Pushed from the closing bracket back to the left operand, so that a + 2 comes out as "(a
        // + 2)".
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
