#include "interp/program.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "bigint/check.h"

#include "interp/arithmetic_expression.h"
#include "interp/ask_statement.h"
#include "interp/call_statement.h"
#include "interp/exceptions.h"
#include "interp/execution_context.h"
#include "interp/machine.h"
#include "interp/native/native_tier.h"
#include "interp/number_expression.h"
#include "interp/tell_statement.h"

namespace tarn {

Program::Program() = default;

Program::~Program() = default;

Variable& Program::addVariable(std::string name) {
  variables_.push_back(std::make_unique<Variable>(std::move(name)));
  return *variables_.back();
}

void Program::append(Statement& statement) {
  // Built last, so it lies in the arena's last chunk.
  statements_.add(statement, arena_.lastChunk());
}

TellStatement& Program::addTell(std::optional<Int>& label,
                                std::span<const Expression* const> items) {
  TellStatement& tell = build<TellStatement>(label, arena_.copy(items));
  append(tell);
  return tell;
}

ComeFromStatement& Program::addComeFrom(std::optional<Int> label,
                                        const Expression& labelExpression) {
  const auto number = static_cast<std::uint32_t>(comeFroms_.size());
  ComeFromStatement& comeFrom = build<ComeFromStatement>(label, number, labelExpression);
  append(comeFrom);
  comeFroms_.push_back(&comeFrom);
  // The one place where a COME FROM learns which assignments can change its label: every
  // variable its compiled expression reads. Numbers rise, so each variable's list is in source
  // order.
  for (const Variable* variable : comeFrom.code().variables()) {
    const_cast<Variable*>(variable)->addComeFrom(number, comeFrom.code().readsOnlySign(*variable));
  }
  return comeFrom;
}

void Program::seal() {
  // Sorting moves the labels; each labelled statement is pointed at its label's new place.
  const std::vector<std::uint32_t> numbers = labels_.seal();
  std::size_t added = 0;
  for (Statement* statement : statements_) {
    if (statement->label() == nullptr) continue;
    const std::size_t number = numbers.empty() ? added : numbers[added];
    labelBefore(*statement).value = &labels_.labels()[number];
    ++added;
  }
  statements_.shrinkToFit();
  comeFroms_.shrink_to_fit();
  sealed_ = true;
}

void Program::compile(bool observed) {
  // Two passes, the first only counting, so that the instructions of a large program are
  // allocated once at their exact size: grown step by step, the array and its copies held up
  // to three times its size at the peak.
  struct Emitter {
    std::vector<Instruction>& code;
    std::uint32_t& temporaries;
    bool counting;
    std::size_t size = 0;
    std::vector<Instruction> scratch;

    void push(const Instruction& instruction) {
      if (!counting) code.push_back(instruction);
      ++size;
    }
    // A COME FROM's label expression, its last operation its checking twin, folded into the
    // selecting form where it has it (see foldSignSelect).
    void check(const Expression& root, const std::function<std::int32_t(const Int&)>& labelOf,
               const std::function<bool(const Variable&)>& signValued) {
      std::vector<Instruction>& target = counting ? scratch : code;
      if (counting) scratch.clear();
      const std::size_t from = target.size();
      compileExpression(root, target, temporaries);
      foldSignSelect(target, from, labelOf, signValued);
      target.back().op = checkingTwin(target.back().op);
      size += target.size() - from;
    }
    void expression(const Expression& root) {
      if (!counting) {
        compileExpression(root, code, temporaries);
        size = code.size();
        return;
      }
      scratch.clear();
      compileExpression(root, scratch, temporaries);
      size += scratch.size();
    }
  };
  std::vector<Instruction>().swap(code_);
  temporaries_ = 1;
  // Only an observer's failures ask which statement an instruction belongs to.
  if (observed) {
    statementStarts_.assign(statements_.size(), 0);
  } else {
    std::vector<std::uint32_t>().swap(statementStarts_);
  }
  comeFromTargets_.assign(comeFroms_.size(), 0);
  comeFromChecks_.assign(comeFroms_.size(), 0);
  labelEnds_.assign(labels_.labels().size(), 0);
  // The variables that a label expression reads as `c op v` and that every assignment gives a
  // sign: their label expressions have three values, whose labels are found here once.
  std::vector<const Variable*> signVariables;
  for (const ComeFromStatement* comeFrom : comeFroms_) {
    const Expression& root = comeFrom->labelExpression();
    if (root.node() != Expression::Node::arithmetic) continue;
    const auto& arithmetic = static_cast<const ArithmeticExpression&>(root);
    for (const Expression* side : {&arithmetic.left(), &arithmetic.right()}) {
      if (side->node() == Expression::Node::variable)
        signVariables.push_back(static_cast<const Variable*>(side));
    }
  }
  std::sort(signVariables.begin(), signVariables.end());
  signVariables.erase(std::unique(signVariables.begin(), signVariables.end()), signVariables.end());
  if (!signVariables.empty()) {
    std::vector<const Variable*> notSign;
    for (const Statement* statement : statements_) {
      const Variable* target = nullptr;
      if (statement->kind() == Statement::Kind::ask) {
        target = &static_cast<const AskStatement&>(*statement).variable();
      } else if (statement->kind() == Statement::Kind::call) {
        const auto& call = static_cast<const CallStatement&>(*statement);
        if (!isSignValued(call.expression())) target = &call.variable();
      }
      if (target != nullptr &&
          std::binary_search(signVariables.begin(), signVariables.end(), target))
        notSign.push_back(target);
    }
    std::sort(notSign.begin(), notSign.end());
    std::vector<const Variable*> kept;
    std::set_difference(signVariables.begin(), signVariables.end(), notSign.begin(), notSign.end(),
                        std::back_inserter(kept));
    signVariables.swap(kept);
  }
  const std::function<bool(const Variable&)> signValued = [&signVariables](const Variable& v) {
    return std::binary_search(signVariables.begin(), signVariables.end(), &v);
  };
  const std::function<std::int32_t(const Int&)> labelOf = [this](const Int& value) {
    return labels_.find(value);
  };
  std::size_t total = 0;
  for (const bool counting : {true, false}) {
    if (!counting) code_.reserve(total);
    Emitter emit{code_, temporaries_, counting, 0, {}};
    for (std::size_t i = 0; i < statements_.size(); ++i) {
      const Statement& statement = *statements_[i];
      if (observed) statementStarts_[i] = static_cast<std::uint32_t>(emit.size);
      switch (statement.kind()) {
        case Statement::Kind::note:
          break;
        case Statement::Kind::comeFrom:
          comeFromTargets_[static_cast<const ComeFromStatement&>(statement).number()] =
              static_cast<std::uint32_t>(emit.size);
          break;
        case Statement::Kind::call: {
          const auto& call = static_cast<const CallStatement&>(statement);
          emit.expression(call.expression());
          // The last operation, which writes temporary 0, stores in the variable itself.
          if (!emit.counting) code_.back().op = assigningTwin(code_.back().op);
          emit.push({Opcode::assign, 0, {.target = &call.variable()}, {}});
          break;
        }
        case Statement::Kind::ask:
          emit.push({Opcode::ask,
                     0,
                     {.target = &static_cast<const AskStatement&>(statement).variable()},
                     {}});
          break;
        case Statement::Kind::tell:
          for (const Expression* item : static_cast<const TellStatement&>(statement).items()) {
            if (item->node() == Expression::Node::variable) {
              emit.push({Opcode::tellV, 0, {.variable = static_cast<const Variable*>(item)}, {}});
            } else if (item->node() == Expression::Node::number &&
                       static_cast<const NumberExpression*>(item)->value().fitsLong()) {
              // Cast only once the node is known to be a number: nodes of other kinds may sit
              // at addresses a number node could not.
              const auto* number = static_cast<const NumberExpression*>(item);
              emit.push({Opcode::tellC, 0, {.constant = number->value().toLong()}, {}});
            } else {
              emit.expression(*item);
              emit.push({Opcode::tell, 0, {}, {}});
            }
          }
          break;
      }
      // Without an observer, only a labelled statement needs an instruction at its end.
      const Int* label = statement.label();
      const std::int32_t number = label ? labels_.find(*label) : LabelIndex::none;
      if (number != LabelIndex::none)
        labelEnds_[static_cast<std::uint32_t>(number)] = static_cast<std::uint32_t>(emit.size);
      if (observed || number != LabelIndex::none) {
        emit.push({Opcode::statementEnd, static_cast<std::uint32_t>(i), {.constant = number}, {}});
      }
    }
    const std::size_t haltAt = emit.size;
    emit.push({Opcode::halt, 0, {}, {}});
    checkAllAt_ = emit.size;
    emit.push({Opcode::checkAll, 0, {.constant = static_cast<std::int64_t>(haltAt)}, {}});
    for (const ComeFromStatement* comeFrom : comeFroms_) {
      comeFromChecks_[comeFrom->number()] = static_cast<std::uint32_t>(emit.size);
      emit.check(comeFrom->labelExpression(), labelOf, signValued);
      emit.push({Opcode::checkEnd, comeFrom->number(), {}, {}});
    }
    total = emit.size;
  }
  TARN_CHECK("interp", code_.size() == total);
  compiledForObserver_ = observed;
  compiled_ = true;
}

const Statement* Program::statementAt(std::size_t at) const {
  const auto after = std::upper_bound(statementStarts_.begin(), statementStarts_.end(), at);
  if (after == statementStarts_.begin()) return nullptr;
  // Compiled for an observer, every statement has at least its statementEnd, so the starts
  // are distinct.
  return statements_[static_cast<std::size_t>(after - statementStarts_.begin()) - 1];
}

// After a labelled statement the language evaluates every COME FROM label expression in source
// order: an uninitialised variable means no match, a second match is the duplicate failure, any
// other failure ends the run. Instead of evaluating, the run looks up which COME FROM
// statements name the label, as the label index records it. That gives the same result:
//  * A label expression's value changes only when one of its variables is assigned, and every
//    assignment checks exactly the COME FROM statements that read the variable, so the recorded
//    label is always the value the expression has now (values never become uninitialised
//    again, so "no value" stays recorded only while it is still true).
//  * Every failure of a label expression other than an uninitialised variable (no such label,
//    divide by zero) would have been raised by a check already, in the check pass or at the
//    assignment that last changed one of its variables, and would have ended the run there.
//    So a scan can fail only with the duplicate failure, and evaluation has no side effects to
//    miss; two or more statements naming the label raise it right after the labelled
//    statement, as the scan would.
void Program::run(ProgramIo& io, RunObserver* observer) {
  if (!sealed_) seal();
  // Compiled at the first run rather than when sealed: by then the caller may have let go of
  // the source text, which would otherwise be held beside the instructions at the peak.
  if (!compiled_ || compiledForObserver_ != (observer != nullptr)) compile(observer != nullptr);
  labels_.startRun(static_cast<std::uint32_t>(comeFroms_.size()));
  ExecutionContext context(io);
  MachineRun machine{code_.data(), temporaries_, labels_,     comeFromChecks_, comeFromTargets_,
                     labelEnds_,   comeFroms_,   statements_, context,         observer};
  try {
    runMachine<false>(machine, checkAllAt_);
  } catch (const Exception& failure) {
    if (observer != nullptr) observer->runFailed(nullptr, machine.culprit, failure);
    throw;
  }
  if (observer == nullptr) {
    // Machine code where the native tier takes the program; the interpreter from where it leaves.
    const NativeOutcome native = runNative(machine);
    if (native.kind == NativeOutcome::Kind::halted) return;
    runMachine<false>(machine, native.kind == NativeOutcome::Kind::resume ? native.at : 0);
    return;
  }
  try {
    runMachine<true>(machine, 0);
  } catch (const Exception& failure) {
    observer->runFailed(statementAt(machine.failingAt), machine.culprit, failure);
    throw;
  }
}

}  // namespace tarn
