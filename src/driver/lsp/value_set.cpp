#include "driver/lsp/value_set.h"

#include <algorithm>
#include <utility>

#include "bigint/exception.h"
#include "bigint/int_number_theory.h"
#include "interp/arithmetic_expression.h"
#include "interp/number_expression.h"
#include "interp/sgn_expression.h"
#include "interp/variable.h"

namespace tarn {

namespace {

// Beyond this many values a set is `any`: a label expression that can name more labels than
// this is listed as able to name them all.
constexpr std::size_t maxValues = 32;
// A value of more bits than this is `any` too. Exact values cost their size in every operation,
// and a set of 32 values each of millions of digits would take a combination of two such sets
// 1024 multiplications of millions of digits; at this size the 1024 take well under a
// millisecond. A label of more than a thousand digits is named by constant COME FROMs, which
// are evaluated as such, not through a set.
constexpr std::uint64_t maxValueBits = 4096;

ValueSet anyValue() {
  ValueSet set;
  set.any = true;
  return set;
}

ValueSet normalised(std::vector<Int> values) {
  std::sort(values.begin(), values.end(),
            [](const Int& a, const Int& b) { return a.compare(b) < 0; });
  values.erase(std::unique(values.begin(), values.end(),
                           [](const Int& a, const Int& b) { return a.equals(b); }),
               values.end());
  if (values.size() > maxValues) return anyValue();
  for (const Int& value : values) {
    if (bitLength(value) > maxValueBits) return anyValue();
  }
  ValueSet set;
  set.values = std::move(values);
  return set;
}

ValueSet signs(const ValueSet& operand) {
  if (operand.any) return normalised({Int(-1), Int(0), Int(1)});
  std::vector<Int> values;
  for (const Int& v : operand.values) values.emplace_back(v.signum());
  return normalised(std::move(values));
}

Int apply(BinaryOperation operation, const Int& left, const Int& right) {
  Int remainder;
  switch (operation) {
    case BinaryOperation::add:
      return left.add(right);
    case BinaryOperation::subtract:
      return left.subtract(right);
    case BinaryOperation::multiply:
      return left.multiply(right);
    case BinaryOperation::floorDivide:
      return Int::divMod(left, right, remainder, Rounding::floor);
    case BinaryOperation::modulo:
      Int::divMod(left, right, remainder, Rounding::floor);
      return remainder;
  }
  return left;
}

// MOD by divisors that are all small constants: the remainders they allow, whatever the left.
ValueSet remainders(const ValueSet& divisors) {
  if (divisors.any) return anyValue();
  std::vector<Int> values;
  for (const Int& d : divisors.values) {
    if (d.isZero()) continue;  // fails at run time: no value
    if (!d.fitsInt() || d.compareInt(-static_cast<int>(maxValues)) < 0 ||
        d.compareInt(static_cast<int>(maxValues)) > 0)
      return anyValue();
    const int n = d.toInt();
    for (int r = 0; r < (n > 0 ? n : -n); ++r) values.emplace_back(n > 0 ? r : -r);
  }
  return normalised(std::move(values));
}

bool fails(const ValueSet& set) {
  return !set.any && set.values.empty();
}

ValueSet combine(BinaryOperation operation, const ValueSet& left, const ValueSet& right) {
  // An operand whose every evaluation fails fails the whole, whatever the other can be.
  if (fails(left) || fails(right)) return ValueSet{};
  const bool divides =
      operation == BinaryOperation::floorDivide || operation == BinaryOperation::modulo;
  if (divides && !right.any && right.values.size() == 1 && right.values[0].isZero()) {
    return ValueSet{};
  }
  if (operation == BinaryOperation::modulo && left.any) return remainders(right);
  if (operation == BinaryOperation::multiply && (left.any || right.any)) {
    const ValueSet& known = left.any ? right : left;
    if (!known.any && known.values.size() == 1 && known.values[0].isZero()) return known;
  }
  if (left.any || right.any) return anyValue();
  std::vector<Int> values;
  for (const Int& a : left.values) {
    for (const Int& b : right.values) {
      if ((operation == BinaryOperation::floorDivide || operation == BinaryOperation::modulo) &&
          b.isZero())
        continue;
      values.push_back(apply(operation, a, b));
    }
  }
  return normalised(std::move(values));
}

}  // namespace

ValueSet possibleValues(const Expression& expression, std::vector<const Variable*>& variablesRead) {
  // Post-order over an explicit stack: label expressions may nest deeper than the machine stack.
  struct Frame {
    const Expression* node;
    bool expanded;
  };
  std::vector<Frame> pending{{&expression, false}};
  std::vector<ValueSet> results;
  while (!pending.empty()) {
    Frame frame = pending.back();
    pending.pop_back();
    const Expression& node = *frame.node;
    switch (node.node()) {
      case Expression::Node::variable: {
        const auto* variable = static_cast<const Variable*>(&node);
        if (std::find(variablesRead.begin(), variablesRead.end(), variable) == variablesRead.end())
          variablesRead.push_back(variable);
        results.push_back(anyValue());
        break;
      }
      case Expression::Node::number:
        results.push_back(normalised({static_cast<const NumberExpression&>(node).value()}));
        break;
      case Expression::Node::sgn:
        if (!frame.expanded) {
          pending.push_back({&node, true});
          pending.push_back({&static_cast<const SgnExpression&>(node).operand(), false});
        } else {
          results.back() = signs(results.back());
        }
        break;
      case Expression::Node::arithmetic: {
        const auto& arithmetic = static_cast<const ArithmeticExpression&>(node);
        if (!frame.expanded) {
          // Left pushed last so that it is visited first: variables are listed in source order.
          pending.push_back({&node, true});
          pending.push_back({&arithmetic.right(), false});
          pending.push_back({&arithmetic.left(), false});
        } else {
          ValueSet right = std::move(results.back());
          results.pop_back();
          results.back() = combine(arithmetic.operation(), results.back(), right);
        }
        break;
      }
    }
  }
  return std::move(results.back());
}

}  // namespace tarn
