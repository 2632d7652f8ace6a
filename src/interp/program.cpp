#include "interp/program.h"

#include <algorithm>

#include "bigint/check.h"
#include "interp/ask_statement.h"
#include "interp/call_statement.h"
#include "interp/come_from_statement.h"
#include "interp/exceptions.h"
#include "interp/execution_context.h"
#include "interp/tell_statement.h"

namespace tarn {

Program::Program() = default;

Program::~Program() = default;

Variable& Program::addVariable(std::string name) {
  variables_.push_back(std::make_unique<Variable>(std::move(name)));
  return *variables_.back();
}

void Program::sortLabels() {
  std::sort(labels_.begin(), labels_.end(),
            [](const Int& a, const Int& b) { return a.compare(b) < 0; });
  indexSmallLabels();
}

void Program::indexSmallLabels() {
  smallLabels_.clear();
  smallLabelsFrom_ = 0;
  for (const Int& label : labels_) {
    if (!label.fitsLong()) {
      if (smallLabels_.empty()) ++smallLabelsFrom_;
      continue;
    }
    smallLabels_.push_back(label.toLong());
  }
  labelTable_.clear();
  if (smallLabels_.empty()) return;
  // At most 16 entries a label beyond a base of 64 Ki, so the table stays small beside the
  // program that defines the labels.
  constexpr std::uint64_t baseEntries = 1 << 16;
  auto span = static_cast<std::uint64_t>(smallLabels_.back()) -
              static_cast<std::uint64_t>(smallLabels_.front());
  if (span >= baseEntries + 16 * static_cast<std::uint64_t>(smallLabels_.size())) return;
  labelTableFrom_ = smallLabels_.front();
  labelTable_.assign(static_cast<std::size_t>(span) + 1, -1);
  for (std::size_t i = 0; i < smallLabels_.size(); ++i) {
    auto offset =
        static_cast<std::uint64_t>(smallLabels_[i]) - static_cast<std::uint64_t>(labelTableFrom_);
    labelTable_[static_cast<std::size_t>(offset)] = smallLabelsFrom_ + static_cast<std::int32_t>(i);
  }
}

std::int32_t Program::findLabel(const Int& value) const noexcept {
  std::int32_t low = 0;
  std::int32_t high = static_cast<std::int32_t>(labels_.size());
  while (low < high) {
    std::int32_t middle = (low + high) / 2;
    int order = value.compare(labels_[static_cast<std::size_t>(middle)]);
    if (order == 0) return middle;
    if (order < 0) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return -1;
}

void Program::nameLabel(ComeFromStatement& comeFrom, std::int32_t labelIndex) {
  if (comeFrom.namedLabel_ == labelIndex) return;
  if (namedBy_.size() < labels_.size()) namedBy_.resize(labels_.size());
  if (comeFrom.namedLabel_ >= 0) {
    auto& named = namedBy_[static_cast<std::size_t>(comeFrom.namedLabel_)];
    named.erase(std::find(named.begin(), named.end(), &comeFrom));
  }
  comeFrom.namedLabel_ = labelIndex;
  if (labelIndex >= 0) namedBy_[static_cast<std::size_t>(labelIndex)].push_back(&comeFrom);
}

void Program::prepareRun() {
  indexSmallLabels();
  namedBy_.assign(labels_.size(), {});
  for (ComeFromStatement* comeFrom : comeFroms_) {
    comeFrom->namedLabel_ = -1;
    if constexpr (internalChecksEnabled) {
      for (const Variable* variable : comeFrom->code().variables()) {
        const auto& registered = variable->comeFroms();
        TARN_CHECK("interp",
                   std::find(registered.begin(), registered.end(), comeFrom) != registered.end());
      }
    }
  }
  // Through the small-label index where it applies: a binary search over every label for every
  // labelled statement made this pass grow faster than the program.
  for (const auto& statement : statements_) {
    const std::optional<Int>& label = statement->label_;
    if (!label) {
      statement->labelIndex_ = -1;
    } else if (label->fitsLong()) {
      statement->labelIndex_ = findSmallLabel(label->toLong());
    } else {
      statement->labelIndex_ = findLabel(*label);
    }
  }
}

void Program::throwDuplicate(const Int& label) {
  throw ProgramRuntimeException("Duplicate COME FROM statements referencing label " +
                                label.toString());
}

// After a labelled statement the language evaluates every COME FROM label expression in source
// order: an uninitialised variable means no match, a second match is the duplicate failure, any
// other failure ends the run. Instead of evaluating, the loop looks up which COME FROM
// statements name the label, as recorded by validate. That gives the same result:
//  * A label expression's value changes only when one of its variables is assigned, and
//    assign validates exactly the COME FROM statements that refer to the variable, so the
//    recorded label is always the value the expression has now (values never become
//    uninitialised again, so "no value" stays recorded only while it is still true).
//  * Every failure of a label expression other than an uninitialised variable (no such label,
//    divide by zero) would have been raised by validate already, at the check pass or at the
//    assignment that last changed one of its variables, and would have ended the run there.
//    So a scan can fail only with the duplicate failure, and evaluation has no side effects to
//    miss; two or more statements naming the label raise it right after the labelled
//    statement, as the scan would.
void Program::run(ProgramIo& io, RunObserver* observer) {
  prepareRun();
  failedComeFrom_ = nullptr;
  try {
    for (ComeFromStatement* comeFrom : comeFroms_) comeFrom->validate();
  } catch (const Exception& failure) {
    if (observer != nullptr) observer->runFailed(nullptr, failedComeFrom_, failure);
    throw;
  }
  if (observer != nullptr) {
    perform<true>(io, observer);
  } else {
    perform<false>(io, nullptr);
  }
}

template <bool observed>
void Program::perform(ProgramIo& io, RunObserver* observer) {
  ExecutionContext context(io);
  Statement* current = statements_.empty() ? nullptr : statements_.front().get();
  while (current != nullptr) {
    if constexpr (observed) {
      try {
        execute(*current, context);
      } catch (const Exception& failure) {
        observer->runFailed(current, failedComeFrom_, failure);
        throw;
      }
    } else {
      execute(*current, context);
    }
    if constexpr (observed) observer->statementPerformed(*current);
    if (current->labelIndex_ < 0) {
      current = current->next_;
      continue;
    }
    const auto& named = namedBy_[static_cast<std::size_t>(current->labelIndex_)];
    if (named.empty()) {
      current = current->next_;
    } else if (named.size() == 1) [[likely]] {
      if constexpr (observed) observer->comeFromTaken(*current, *named.front());
      current = named.front();
    } else {
      if constexpr (observed) {
        try {
          throwDuplicate(*current->label_);
        } catch (const Exception& failure) {
          observer->runFailed(current, secondInSourceOrder(named), failure);
          throw;
        }
      }
      throwDuplicate(*current->label_);
    }
  }
}

void Program::execute(Statement& statement, ExecutionContext& context) {
  switch (statement.kind_) {
    case Statement::Kind::note:
    case Statement::Kind::comeFrom:
      break;
    case Statement::Kind::ask:
      static_cast<AskStatement&>(statement).execute(context);
      break;
    case Statement::Kind::tell:
      static_cast<TellStatement&>(statement).execute(context);
      break;
    case Statement::Kind::call:
      static_cast<CallStatement&>(statement).execute(context);
      break;
  }
}

const ComeFromStatement* Program::secondInSourceOrder(
    const std::vector<ComeFromStatement*>& named) const {
  bool seenOne = false;
  for (const ComeFromStatement* comeFrom : comeFroms_) {
    if (std::find(named.begin(), named.end(), comeFrom) == named.end()) continue;
    if (seenOne) return comeFrom;
    seenOne = true;
  }
  return nullptr;
}

}  // namespace tarn
