#include "driver/lsp/value_set.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "bigint/exception.h"
#include "bigint/int_number_theory.h"
#include "interp/apply.h"
#include "interp/arithmetic_expression.h"
#include "interp/number_expression.h"
#include "interp/sgn_expression.h"
#include "interp/variable.h"

namespace tarn {

namespace {

// The search for the values an expression takes: at most this many tries, on expressions of at
// most this many nodes.
constexpr std::size_t maxTrials = 4096;
constexpr std::size_t maxTrialNodes = 256;
// Constants up to this size also give each variable the values from 0 to them, so that a
// remainder by such a constant is seen to take each of its values.
constexpr int maxRangedConstant = 64;

// Post-order over an explicit stack: label expressions may nest deeper than the machine stack.
// `leaf` is called for each leaf and `inner` for each SGN (without a right) and operation, with
// the results of their operands, left first; the result of the root is returned.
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

const Int& constantOf(const Expression& leaf) {
  return static_cast<const NumberExpression&>(leaf).value();
}

// Values given to each variable when looking for the values an expression takes, first to
// last: the small numbers, those around each constant, and the ranges up to small constants.
std::vector<Int> trialValues(const Expression& expression) {
  std::vector<Int> trials;
  auto add = [&](Int value) {
    if (std::none_of(trials.begin(), trials.end(), [&](const Int& t) { return t.equals(value); })) {
      trials.push_back(std::move(value));
    }
  };
  for (int v = -2; v <= 2; ++v) add(Int(v));
  std::vector<int> ranges;
  postOrder<int>(
      expression,
      [&](const Expression& leaf) {
        if (leaf.node() == Expression::Node::number) {
          const Int& c = constantOf(leaf);
          for (int d = -1; d <= 1; ++d) add(c.addInt(d));
          add(c.negate());
          if (c.fitsInt() && c.toInt() <= maxRangedConstant) ranges.push_back(c.toInt());
        }
        return 0;
      },
      [](const Expression&, int, const int*) { return 0; });
  for (const int c : ranges) {
    for (int v = 0; v <= c; ++v) add(Int(v));
  }
  return trials;
}

}  // namespace

PossibleValues possibleValues(const Expression& expression,
                              std::vector<const Variable*>& variablesRead) {
  // One pass first, to keep the analysis to expressions whose work is bounded.
  std::uint64_t constantBits = 0;
  std::unordered_set<const Variable*> seen;
  std::vector<const Variable*> inSourceOrder;
  postOrder<int>(
      expression,
      [&](const Expression& leaf) {
        if (leaf.node() == Expression::Node::number) {
          constantBits += bitLength(constantOf(leaf));
        } else if (const auto* variable = static_cast<const Variable*>(&leaf);
                   seen.insert(variable).second) {
          inSourceOrder.push_back(variable);
        }
        return 0;
      },
      [](const Expression&, int, const int*) { return 0; });
  if (constantBits > maxConstantBits || inSourceOrder.size() > maxAnalysedVariables) {
    variablesRead = std::move(inSourceOrder);
    return PossibleValues::anything();
  }
  LabelAnalysis analysis = analyseLabelExpression(expression);
  variablesRead = std::move(analysis.variables);
  return std::move(analysis.values);
}

std::vector<Int> takenValues(const Expression& expression,
                             const std::vector<const Variable*>& variablesRead,
                             const PossibleValues& possible) {
  if (possible.any || variablesRead.empty()) return {};
  std::size_t nodes = 0;
  postOrder<int>(
      expression, [&](const Expression&) { return ++nodes, 0; },
      [&](const Expression&, int, const int*) { return ++nodes, 0; });
  if (nodes > maxTrialNodes) return {};
  // As many values for each variable as keep the tries within maxTrials in all.
  const std::vector<Int> trials = trialValues(expression);
  auto tries = [&](std::size_t each) {
    std::size_t total = 1;
    for (std::size_t i = 0; i < variablesRead.size() && total <= maxTrials; ++i) total *= each;
    return total;
  };
  std::size_t perVariable = trials.size();
  while (perVariable > 1 && tries(perVariable) > maxTrials) --perVariable;
  std::unordered_map<const Variable*, std::size_t> choice;
  std::vector<bool> seen(possible.values.size(), false);
  for (std::size_t round = 0, total = tries(perVariable); round < total; ++round) {
    std::size_t rest = round;
    for (const Variable* variable : variablesRead) {
      choice[variable] = rest % perVariable;
      rest /= perVariable;
    }
    std::optional<Int> value;
    try {
      value = postOrder<Int>(
          expression,
          [&](const Expression& leaf) {
            if (leaf.node() == Expression::Node::number) return constantOf(leaf);
            return trials[choice.at(static_cast<const Variable*>(&leaf))];
          },
          [&](const Expression& node, Int left, const Int* right) {
            if (!right) return Int(left.signum());
            return apply(static_cast<const ArithmeticExpression&>(node).operation(), left, *right);
          });
    } catch (const Exception&) {
      continue;  // a division by zero: no value from these choices
    }
    for (std::size_t i = 0; i < possible.values.size(); ++i) {
      if (possible.values[i].equals(*value)) seen[i] = true;
    }
  }
  std::vector<Int> taken;
  for (std::size_t i = 0; i < possible.values.size(); ++i) {
    if (seen[i]) taken.push_back(possible.values[i]);
  }
  return taken;
}

}  // namespace tarn
