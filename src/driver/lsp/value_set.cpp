#include "driver/lsp/value_set.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>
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
// The search for the values a set that is not exact really takes: at most this many tries, on
// expressions of at most this many nodes.
constexpr std::size_t maxTrials = 4096;
constexpr std::size_t maxTrialNodes = 256;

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

// What is known of one subexpression: its set, and for `any`, whether it takes every integer
// (a variable, x + 1, x // 3), which is what makes SGN of it exactly {-1, 0, 1} and a MOD of it
// every remainder. Exactness is worked out as if the operands of every operation read different
// variables; possibleValues drops it at the end when some variable is read twice.
struct Known {
  ValueSet set;
  bool everyInteger = false;
};

bool fails(const ValueSet& set) {
  return !set.any && set.values.empty();
}

bool holdsUnitOrAny(const ValueSet& set) {
  if (set.any) return true;
  return std::any_of(set.values.begin(), set.values.end(),
                     [](const Int& v) { return v.equalsInt(1) || v.equalsInt(-1); });
}

Known signs(const Known& operand) {
  if (fails(operand.set)) return operand;
  Known result;
  if (operand.set.any) {
    result.set = normalised({Int(-1), Int(0), Int(1)});
    result.set.exact = operand.everyInteger;
    return result;
  }
  std::vector<Int> values;
  for (const Int& v : operand.set.values) values.emplace_back(v.signum());
  result.set = normalised(std::move(values));
  result.set.exact = operand.set.exact;
  return result;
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

Known combine(BinaryOperation operation, const Known& leftKnown, const Known& rightKnown) {
  const ValueSet& left = leftKnown.set;
  const ValueSet& right = rightKnown.set;
  Known result;
  // An operand whose every evaluation fails fails the whole, whatever the other can be.
  if (fails(left) || fails(right)) return result;
  const bool divides =
      operation == BinaryOperation::floorDivide || operation == BinaryOperation::modulo;
  if (divides && !right.any && right.values.size() == 1 && right.values[0].isZero()) {
    return result;
  }
  const bool bothExact = (left.any || left.exact) && (right.any || right.exact);
  if (operation == BinaryOperation::modulo && left.any) {
    result.set = remainders(right);
    // Every remainder occurs only when the left takes every integer.
    result.set.exact = right.exact && leftKnown.everyInteger;
    return result;
  }
  if (operation == BinaryOperation::multiply && (left.any || right.any)) {
    const ValueSet& known = left.any ? right : left;
    if (!known.any && known.values.size() == 1 && known.values[0].isZero()) {
      result.set = known;
      return result;
    }
  }
  if (left.any || right.any) {
    result.set = anyValue();
    switch (operation) {
      case BinaryOperation::add:
      case BinaryOperation::subtract:
        result.everyInteger = leftKnown.everyInteger || rightKnown.everyInteger;
        break;
      case BinaryOperation::multiply:
        result.everyInteger = (leftKnown.everyInteger && holdsUnitOrAny(right) &&
                               (!right.any || rightKnown.everyInteger)) ||
                              (rightKnown.everyInteger && holdsUnitOrAny(left) &&
                               (!left.any || leftKnown.everyInteger));
        break;
      case BinaryOperation::floorDivide:
        // floor(x / d) takes every integer as x does, for any d but 0.
        result.everyInteger = leftKnown.everyInteger;
        break;
      case BinaryOperation::modulo:
        break;
    }
    return result;
  }
  std::vector<Int> values;
  for (const Int& a : left.values) {
    for (const Int& b : right.values) {
      if (divides && b.isZero()) continue;
      values.push_back(apply(operation, a, b));
    }
  }
  result.set = normalised(std::move(values));
  result.set.exact = bothExact;
  return result;
}

// Post-order over an explicit stack: label expressions may nest deeper than the machine stack.
// `leaf` is called for each leaf and `inner` for each SGN (with no right) and operation, with
// the results of their operands; the result of the root is returned.
template <typename Result, typename Leaf, typename Inner>
Result postOrder(const Expression& expression, Leaf leaf, Inner inner) {
  struct Frame {
    const Expression* node;
    bool expanded;
  };
  std::vector<Frame> pending{{&expression, false}};
  std::vector<Result> results;
  while (!pending.empty()) {
    const Frame frame = pending.back();
    pending.pop_back();
    const Expression& node = *frame.node;
    switch (node.node()) {
      case Expression::Node::variable:
      case Expression::Node::number:
        results.push_back(leaf(node));
        break;
      case Expression::Node::sgn:
        if (!frame.expanded) {
          pending.push_back({&node, true});
          pending.push_back({&static_cast<const SgnExpression&>(node).operand(), false});
        } else {
          results.back() = inner(node, std::move(results.back()), nullptr);
        }
        break;
      case Expression::Node::arithmetic: {
        const auto& arithmetic = static_cast<const ArithmeticExpression&>(node);
        if (!frame.expanded) {
          // Left pushed last so that it is visited first: leaves are met in source order.
          pending.push_back({&node, true});
          pending.push_back({&arithmetic.right(), false});
          pending.push_back({&arithmetic.left(), false});
        } else {
          Result right = std::move(results.back());
          results.pop_back();
          results.back() = inner(node, std::move(results.back()), &right);
        }
        break;
      }
    }
  }
  return std::move(results.back());
}

}  // namespace

ValueSet possibleValues(const Expression& expression, std::vector<const Variable*>& variablesRead) {
  std::unordered_set<const Variable*> seen;
  bool readTwice = false;
  Known root = postOrder<Known>(
      expression,
      [&](const Expression& leaf) {
        Known known;
        if (leaf.node() == Expression::Node::number) {
          known.set = normalised({static_cast<const NumberExpression&>(leaf).value()});
          return known;
        }
        const auto* variable = static_cast<const Variable*>(&leaf);
        if (seen.insert(variable).second) {
          variablesRead.push_back(variable);
        } else {
          readTwice = true;
        }
        known.set = anyValue();
        known.everyInteger = true;
        return known;
      },
      [&](const Expression& node, Known operand, const Known* right) {
        if (!right) return signs(operand);
        return combine(static_cast<const ArithmeticExpression&>(node).operation(), operand, *right);
      });
  // Operands that share a variable do not vary apart: x - x is only 0.
  if (readTwice) root.set.exact = false;
  return std::move(root.set);
}

namespace {

// Values given to each variable when looking for the values an expression takes: the small
// numbers and those around each constant of the expression, first to last.
std::vector<Int> trialValues(const Expression& expression) {
  std::vector<Int> trials;
  auto add = [&](Int value) {
    if (std::none_of(trials.begin(), trials.end(), [&](const Int& t) { return t.equals(value); })) {
      trials.push_back(std::move(value));
    }
  };
  for (int v = -2; v <= 2; ++v) add(Int(v));
  postOrder<int>(
      expression,
      [&](const Expression& leaf) {
        if (leaf.node() == Expression::Node::number) {
          const Int& c = static_cast<const NumberExpression&>(leaf).value();
          for (int d = -1; d <= 1; ++d) add(c.addInt(d));
          add(c.negate());
        }
        return 0;
      },
      [](const Expression&, int, const int*) { return 0; });
  return trials;
}

}  // namespace

std::vector<Int> takenValues(const Expression& expression,
                             const std::vector<const Variable*>& variablesRead,
                             const ValueSet& possible) {
  if (possible.any) return {};
  if (possible.exact) return possible.values;
  std::size_t nodes = 0;
  postOrder<int>(
      expression, [&](const Expression&) { return ++nodes, 0; },
      [&](const Expression&, int, const int*) { return ++nodes, 0; });
  if (nodes > maxTrialNodes || variablesRead.empty()) return {};
  // As many values for each variable as keep the tries within maxTrials in all.
  const std::vector<Int> trials = trialValues(expression);
  std::size_t perVariable = trials.size();
  auto tries = [&](std::size_t each) {
    std::size_t total = 1;
    for (std::size_t i = 0; i < variablesRead.size() && total <= maxTrials; ++i) total *= each;
    return total;
  };
  while (perVariable > 1 && tries(perVariable) > maxTrials) --perVariable;
  std::unordered_map<const Variable*, std::size_t> choice;
  for (const Variable* variable : variablesRead) choice[variable] = 0;
  std::vector<Int> taken;
  for (std::size_t round = 0, total = tries(perVariable); round < total; ++round) {
    std::size_t rest = round;
    for (const Variable* variable : variablesRead) {
      choice[variable] = rest % perVariable;
      rest /= perVariable;
    }
    std::optional<Int> value = postOrder<std::optional<Int>>(
        expression,
        [&](const Expression& leaf) -> std::optional<Int> {
          if (leaf.node() == Expression::Node::number) {
            return static_cast<const NumberExpression&>(leaf).value();
          }
          return trials[choice.at(static_cast<const Variable*>(&leaf))];
        },
        [&](const Expression& node, std::optional<Int> left,
            const std::optional<Int>* right) -> std::optional<Int> {
          if (!left || (right && !*right)) return std::nullopt;
          if (!right) return Int(left->signum());
          const BinaryOperation operation =
              static_cast<const ArithmeticExpression&>(node).operation();
          if ((operation == BinaryOperation::floorDivide || operation == BinaryOperation::modulo) &&
              (*right)->isZero()) {
            return std::nullopt;  // the division fails: no value from these choices
          }
          return apply(operation, *left, **right);
        });
    if (value &&
        std::none_of(taken.begin(), taken.end(), [&](const Int& t) { return t.equals(*value); })) {
      taken.push_back(std::move(*value));
    }
  }
  // Only values of the set: it holds every value the expression can take.
  std::vector<Int> listed;
  for (const Int& v : possible.values) {
    if (std::any_of(taken.begin(), taken.end(), [&](const Int& t) { return t.equals(v); })) {
      listed.push_back(v);
    }
  }
  return listed;
}

}  // namespace tarn
