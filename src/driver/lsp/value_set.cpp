#include "driver/lsp/value_set.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "bigint/exception.h"
#include "bigint/int_number_theory.h"
#include "interp/arithmetic_expression.h"
#include "interp/number_expression.h"
#include "interp/register_file.h"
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

// Calls `visit` for each node, leaves left to right, over an explicit stack: label expressions
// may nest deeper than the machine stack.
template <typename Visit>
void forEachNode(const Expression& expression, Visit visit) {
  std::vector<const Expression*> pending{&expression};
  while (!pending.empty()) {
    const Expression& node = *pending.back();
    pending.pop_back();
    visit(node);
    if (node.node() == Expression::Node::sgn) {
      pending.push_back(&static_cast<const SgnExpression&>(node).operand());
    } else if (node.node() == Expression::Node::arithmetic) {
      const auto& arithmetic = static_cast<const ArithmeticExpression&>(node);
      pending.push_back(&arithmetic.right());
      pending.push_back(&arithmetic.left());
    }
  }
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
  forEachNode(expression, [&](const Expression& node) {
    if (node.node() == Expression::Node::number) {
      const Int& c = constantOf(node);
      for (int d = -1; d <= 1; ++d) add(c.addInt(d));
      add(c.negate());
      if (c.fitsInt() && c.toInt() <= maxRangedConstant) ranges.push_back(c.toInt());
    }
  });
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
  forEachNode(expression, [&](const Expression& node) {
    if (node.node() == Expression::Node::number) {
      constantBits += bitLength(constantOf(node));
    } else if (node.node() == Expression::Node::variable) {
      const auto* variable = static_cast<const Variable*>(&node);
      if (seen.insert(variable).second) inSourceOrder.push_back(variable);
    }
  });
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
  forEachNode(expression, [&](const Expression&) { ++nodes; });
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
  // The tries are evaluated the way a run evaluates, each read variable in its own register.
  std::uint32_t registers = 0;
  for (const Variable* variable : variablesRead) {
    registers = std::max(registers, variable->index() + 1);
  }
  RegisterFile values(registers);
  std::vector<bool> seen(possible.values.size(), false);
  for (std::size_t round = 0, total = tries(perVariable); round < total; ++round) {
    std::size_t rest = round;
    for (const Variable* variable : variablesRead) {
      values.set(variable->index(), trials[rest % perVariable]);
      rest /= perVariable;
    }
    std::optional<Int> value;
    try {
      value = expression.evaluate(values);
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
