#include "interp/label_analysis.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "bigint/exception.h"
#include "interp/apply.h"
#include "interp/arithmetic_expression.h"
#include "interp/ask_statement.h"
#include "interp/call_statement.h"
#include "interp/number_expression.h"
#include "interp/program.h"
#include "interp/sgn_expression.h"
#include "interp/variable.h"

namespace tarn {

PossibleValues PossibleValues::of(std::vector<Int> values) {
  std::sort(values.begin(), values.end(),
            [](const Int& a, const Int& b) { return a.compare(b) < 0; });
  values.erase(std::unique(values.begin(), values.end(),
                           [](const Int& a, const Int& b) { return a.equals(b); }),
               values.end());
  if (values.size() > maxCount) return anything();
  PossibleValues set;
  set.any = false;
  set.values = std::move(values);
  return set;
}

bool PossibleValues::contains(const Int& value) const {
  if (any) return true;
  return std::any_of(values.begin(), values.end(), [&](const Int& v) { return v.equals(value); });
}

bool PossibleValues::signsOnly() const {
  if (any) return false;
  return std::all_of(values.begin(), values.end(),
                     [](const Int& v) { return v.compareInt(-1) >= 0 && v.compareInt(1) <= 0; });
}

namespace {

PossibleValues signs(const PossibleValues& operand) {
  if (operand.any) return PossibleValues::of({Int(-1), Int(0), Int(1)});
  std::vector<Int> values;
  for (const Int& v : operand.values) values.emplace_back(v.signum());
  return PossibleValues::of(std::move(values));
}

// MOD by divisors that are all small constants: the remainders they allow, whatever the left.
PossibleValues remainders(const PossibleValues& divisors) {
  constexpr int largest = static_cast<int>(PossibleValues::maxCount);
  if (divisors.any) return PossibleValues::anything();
  std::vector<Int> values;
  for (const Int& d : divisors.values) {
    if (d.isZero()) continue;  // fails at run time: no value
    if (!d.fitsInt() || d.compareInt(-largest) < 0 || d.compareInt(largest) > 0)
      return PossibleValues::anything();
    const int n = d.toInt();
    for (int r = 0; r < (n > 0 ? n : -n); ++r) values.emplace_back(n > 0 ? r : -r);
  }
  return PossibleValues::of(std::move(values));
}

PossibleValues combine(BinaryOperation operation, const PossibleValues& left,
                       const PossibleValues& right) {
  if (operation == BinaryOperation::modulo && left.any) return remainders(right);
  if (operation == BinaryOperation::multiply && (left.any || right.any)) {
    const PossibleValues& known = left.any ? right : left;
    if (!known.any && known.values.size() == 1 && known.values[0].isZero()) return known;
  }
  if (left.any || right.any) return PossibleValues::anything();
  // Every pair is computed before the set is cut to its bound, so pairs of long values could
  // cost far more than the program's own run: past a budget of digits the set is widened (always
  // sound). A lone pair is kept, so that a constant expression keeps its one value.
  const std::size_t pairs = left.values.size() * right.values.size();
  if (pairs > 1) {
    std::size_t widest = 0;
    for (const Int& a : left.values) widest = std::max<std::size_t>(widest, a.size());
    for (const Int& b : right.values) widest = std::max<std::size_t>(widest, b.size());
    constexpr std::size_t digitBudget = std::size_t{1} << 16;
    if (pairs * widest > digitBudget) return PossibleValues::anything();
  }
  std::vector<Int> values;
  for (const Int& a : left.values) {
    for (const Int& b : right.values) {
      if (!leftFirst(operation) || !b.isZero()) values.push_back(apply(operation, a, b));
    }
  }
  return PossibleValues::of(std::move(values));
}

// Post-order in evaluation order over an explicit stack (trees may nest deeper than the machine
// stack). `whole(node, underSgn)` gives the value of a node taken as a leaf, or nothing to look
// inside it; it must give one for every variable and number. `sgn(operand)` and
// `operation(op, left, right)` give the others' values from their operands'.
template <class Value, class Whole, class Sgn, class Operation>
Value evaluateOver(const Expression& root, Whole whole, Sgn sgn, Operation operation) {
  struct Visit {
    const Expression* node;
    bool expanded;
    bool underSgn;
  };
  std::vector<Visit> pending{{&root, false, false}};
  std::vector<Value> results;
  while (!pending.empty()) {
    const Visit visit = pending.back();
    pending.pop_back();
    const Expression& node = *visit.node;
    if (!visit.expanded) {
      if (std::optional<Value> value = whole(node, visit.underSgn)) {
        results.push_back(std::move(*value));
        continue;
      }
    }
    switch (node.node()) {
      case Expression::Node::variable:
      case Expression::Node::number:
        break;  // given by `whole`
      case Expression::Node::sgn:
        if (!visit.expanded) {
          pending.push_back({&node, true, false});
          pending.push_back({&static_cast<const SgnExpression&>(node).operand(), false, true});
        } else {
          results.back() = sgn(results.back());
        }
        break;
      case Expression::Node::arithmetic: {
        const auto& arithmetic = static_cast<const ArithmeticExpression&>(node);
        const bool leftIsFirst = leftFirst(arithmetic.operation());
        if (!visit.expanded) {
          pending.push_back({&node, true, false});
          pending.push_back({leftIsFirst ? &arithmetic.right() : &arithmetic.left(), false, false});
          pending.push_back({leftIsFirst ? &arithmetic.left() : &arithmetic.right(), false, false});
        } else {
          Value second = std::move(results.back());
          results.pop_back();
          Value& first = results.back();
          first = leftIsFirst ? operation(arithmetic.operation(), first, second)
                              : operation(arithmetic.operation(), second, first);
        }
        break;
      }
    }
  }
  return std::move(results.back());
}

// The values each node can take, calling `onVariable(variable, underSgn)` at each variable in
// evaluation order.
template <class OnVariable>
PossibleValues walk(const Expression& root, const std::vector<PossibleValues>* variableValues,
                    OnVariable onVariable) {
  return evaluateOver<PossibleValues>(
      root,
      [&](const Expression& node, bool underSgn) -> std::optional<PossibleValues> {
        if (node.node() == Expression::Node::variable) {
          const auto& variable = static_cast<const Variable&>(node);
          onVariable(variable, underSgn);
          return variableValues ? (*variableValues)[variable.index()] : PossibleValues::anything();
        }
        if (node.node() == Expression::Node::number) {
          return PossibleValues::of({static_cast<const NumberExpression&>(node).value()});
        }
        return std::nullopt;
      },
      [](const PossibleValues& operand) { return signs(operand); },
      [](BinaryOperation operation, const PossibleValues& left, const PossibleValues& right) {
        return combine(operation, left, right);
      });
}

}  // namespace

LabelAnalysis analyseLabelExpression(const Expression& expression,
                                     const std::vector<PossibleValues>* variableValues) {
  LabelAnalysis analysis;
  analysis.values = walk(expression, variableValues, [&](const Variable& variable, bool underSgn) {
    const auto found = std::find(analysis.variables.begin(), analysis.variables.end(), &variable);
    if (found == analysis.variables.end()) {
      analysis.variables.push_back(&variable);
      analysis.signOnly.push_back(underSgn);
    } else if (!underSgn) {
      analysis.signOnly[static_cast<std::size_t>(found - analysis.variables.begin())] = false;
    }
  });
  analysis.signValued = analysis.values.signsOnly();
  return analysis;
}

std::vector<PossibleValues> assignedValues(const Program& program) {
  return assignedValues(program, std::vector<bool>(program.variables().size(), true));
}

std::vector<PossibleValues> assignedValues(const Program& program, std::vector<bool> wanted) {
  const std::size_t count = program.variables().size();
  std::vector<PossibleValues> values(count, PossibleValues::anything());
  if (std::find(wanted.begin(), wanted.end(), true) == wanted.end()) return values;
  // The assignments of each variable, and the wanted ones widened to what those read.
  std::vector<std::vector<const CallStatement*>> callsOf(count);
  std::vector<bool> asked(count, false);
  for (const Statement* statement : program.statements()) {
    if (statement->kind() == Statement::Kind::ask) {
      asked[static_cast<const AskStatement&>(*statement).variable().index()] = true;
    } else if (statement->kind() == Statement::Kind::call) {
      const auto* call = static_cast<const CallStatement*>(statement);
      callsOf[call->variable().index()].push_back(call);
    }
  }
  std::vector<std::uint32_t> pending;
  for (std::uint32_t v = 0; v < count; ++v) {
    if (wanted[v]) pending.push_back(v);
  }
  while (!pending.empty()) {
    const std::uint32_t v = pending.back();
    pending.pop_back();
    if (asked[v]) continue;  // anything: what it reads does not matter
    for (const CallStatement* call : callsOf[v]) {
      walk(call->expression(), nullptr, [&](const Variable& read, bool) {
        if (!wanted[read.index()]) {
          wanted[read.index()] = true;
          pending.push_back(read.index());
        }
      });
    }
  }
  // Start from "never assigned" and widen to a fixed point: the least one, so a variable only
  // ever assigned from itself stays without a value, as it does in a run.
  for (std::uint32_t v = 0; v < count; ++v) {
    if (wanted[v] && !asked[v]) values[v] = PossibleValues::of({});
  }
  // A bounded set grows by at least one value a round; past a few rounds a variable that
  // still grows can hold anything, which also ends the rounds (anything never grows).
  constexpr int widening = 4;
  for (int round = 0;; ++round) {
    bool changed = false;
    std::vector<PossibleValues> next = values;
    for (std::uint32_t v = 0; v < count; ++v) {
      if (values[v].any) continue;
      PossibleValues into = PossibleValues::of({});
      for (const CallStatement* call : callsOf[v]) {
        const PossibleValues given =
            walk(call->expression(), &values, [](const Variable&, bool) {});
        if (given.any) {
          into = PossibleValues::anything();
          break;
        }
        std::vector<Int> both = std::move(into.values);
        both.insert(both.end(), given.values.begin(), given.values.end());
        into = PossibleValues::of(std::move(both));
        if (into.any) break;
      }
      if (into.any != values[v].any || into.values.size() != values[v].values.size()) {
        changed = true;
        if (round >= widening) into = PossibleValues::anything();
      }
      next[v] = std::move(into);
    }
    values.swap(next);
    if (!changed) return values;
  }
}

namespace {

// A node of the combining part of a sign selection: constants, sign leaves and operations.
bool isSignLeaf(const Expression& node, const std::vector<PossibleValues>* variableValues) {
  if (node.node() == Expression::Node::variable) {
    return variableValues != nullptr &&
           (*variableValues)[static_cast<const Variable&>(node).index()].signsOnly();
  }
  if (node.node() != Expression::Node::sgn) return false;
  // SGN of a constant expression is a constant of the combination.
  return !analyseLabelExpression(static_cast<const SgnExpression&>(node).operand())
              .variables.empty();
}

}  // namespace

std::optional<SignSelection> signSelection(const Expression& expression,
                                           const std::vector<PossibleValues>* variableValues) {
  // The combining part, in evaluation order; small, so that the table stays cheap to build.
  constexpr std::size_t largestCombination = 64;
  SignSelection selection;
  std::vector<const Expression*> pending{&expression};
  std::size_t nodes = 0;
  while (!pending.empty()) {
    const Expression& node = *pending.back();
    pending.pop_back();
    if (++nodes > largestCombination) return std::nullopt;
    if (isSignLeaf(node, variableValues)) {
      if (selection.leaves.size() == SignSelection::maxLeaves) return std::nullopt;
      selection.leaves.push_back(&node);
      continue;
    }
    switch (node.node()) {
      case Expression::Node::number:
        break;
      case Expression::Node::variable:
        return std::nullopt;
      case Expression::Node::sgn:
        pending.push_back(&static_cast<const SgnExpression&>(node).operand());
        break;
      case Expression::Node::arithmetic: {
        const auto& arithmetic = static_cast<const ArithmeticExpression&>(node);
        const bool leftIsFirst = leftFirst(arithmetic.operation());
        pending.push_back(leftIsFirst ? &arithmetic.right() : &arithmetic.left());
        pending.push_back(leftIsFirst ? &arithmetic.left() : &arithmetic.right());
        break;
      }
    }
  }
  if (selection.leaves.empty()) return std::nullopt;
  // The value for each combination of signs, by evaluating the combining part with the leaves
  // replaced by signs; an operation that can fail (a divisor that can be 0) rules the table out,
  // since its failure must come where the language evaluates it.
  std::size_t combinations = 1;
  for (std::size_t i = 0; i < selection.leaves.size(); ++i) combinations *= 3;
  selection.values.reserve(combinations);
  for (std::size_t combination = 0; combination < combinations; ++combination) {
    auto signOf = [&](const Expression& leaf) {
      std::size_t at = combination;
      for (const Expression* candidate : selection.leaves) {
        if (candidate == &leaf) return static_cast<int>(at % 3) - 1;
        at /= 3;
      }
      return 0;
    };
    bool fails = false;
    Int value = evaluateOver<Int>(
        expression,
        [&](const Expression& node, bool) -> std::optional<Int> {
          if (std::find(selection.leaves.begin(), selection.leaves.end(), &node) !=
              selection.leaves.end()) {
            return Int(signOf(node));
          }
          if (node.node() == Expression::Node::number) {
            return static_cast<const NumberExpression&>(node).value();
          }
          if (node.node() == Expression::Node::variable) {
            fails = true;  // not reached: every variable is a leaf here
            return Int(0);
          }
          return std::nullopt;
        },
        [](const Int& operand) { return Int(operand.signum()); },
        [&](BinaryOperation operation, const Int& left, const Int& right) {
          if (leftFirst(operation) && right.isZero()) {
            fails = true;
            return Int(0);
          }
          return apply(operation, left, right);
        });
    if (fails) return std::nullopt;
    selection.values.push_back(std::move(value));
  }
  return selection;
}

}  // namespace tarn
