#pragma once

// A parsed Tarn program and its run loop.
//
// Building a program in memory (what the front end does, and what tests do):
//
//   Program program;
//   Variable& x = program.addVariable("x");
//   auto& ten = program.make<NumberExpression>(Int(10));
//   auto& sum = program.make<ArithmeticExpression>(x, BinaryOperation::add, ten);
//   auto& call = program.addStatement<CallStatement>(nullptr, std::nullopt, sum, x);
//   auto& tell = program.addStatement<TellStatement>(&call, Int(10), std::vector<const
//   Expression*>{&x}); program.addLabel(Int(10)); auto& back =
//   program.addStatement<ComeFromStatement>(program, &tell, std::nullopt, ten);
//   program.addComeFrom(back);
//   // register the COME FROM with every variable its label expression refers to:
//   //   for each variable v: if (back.labelExpression().refersTo(v)) v.addComeFrom(back);
//   program.sortLabels();
//   program.run(io);
//
// Each statement's constructor links the previous statement to it; an expression must be
// complete before the statement that holds it is built (the statement compiles it).

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "bigint/int.h"
#include "interp/expression.h"
#include "interp/io.h"
#include "interp/node_arena.h"
#include "interp/run_observer.h"
#include "interp/statement.h"
#include "interp/variable.h"

namespace tarn {

class ComeFromStatement;
class ExecutionContext;

class Program {
 public:
  // An empty program, to be filled by the front end or by tests that build programs in memory.
  Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program();

  // Checks every COME FROM, then performs the statements until control runs off the end. The
  // observer, when given, sees every step; an exception it throws ends the run.
  void run(ProgramIo& io, RunObserver* observer = nullptr);

  // ---- contents ------------------------------------------------------------------------------
  // Every statement, in source order.
  const std::vector<std::unique_ptr<Statement>>& statements() const noexcept { return statements_; }
  // One variable per name, in order of first mention.
  const std::vector<std::unique_ptr<Variable>>& variables() const noexcept { return variables_; }
  // Every COME FROM statement, in source order.
  const std::vector<ComeFromStatement*>& comeFroms() const noexcept { return comeFroms_; }
  // The label of every labelled statement; ascending once sortLabels() has run.
  const std::vector<Int>& labels() const noexcept { return labels_; }

  // ---- building ------------------------------------------------------------------------------
  // Builds a statement owned by the program and appends it to statements().
  template <class S, class... A>
  S& addStatement(A&&... arguments) {
    static_assert(std::is_base_of_v<Statement, S>);
    auto statement = std::make_unique<S>(std::forward<A>(arguments)...);
    S& result = *statement;
    statements_.push_back(std::move(statement));
    return result;
  }
  // Builds a variable owned by the program and appends it to variables(). One per name: the
  // caller keeps the table from names to variables.
  Variable& addVariable(std::string name);
  // Appends to comeFroms(); the statement must already be in statements().
  void addComeFrom(ComeFromStatement& comeFrom) { comeFroms_.push_back(&comeFrom); }
  // Appends to labels(); labels must be distinct (the front end rejects duplicates).
  void addLabel(Int label) { labels_.push_back(std::move(label)); }
  // Sorts labels() ascending; done once, after the last statement.
  void sortLabels();
  // Builds an expression node owned by the program (variables come from addVariable). Nodes
  // refer to each other through plain pointers and are released one by one with the program,
  // so a tree of any depth is destroyed without recursion.
  template <class T, class... A>
  T& make(A&&... arguments) {
    static_assert(std::is_base_of_v<Expression, T> && !std::is_same_v<T, Variable>);
    return expressions_.make<T>(std::forward<A>(arguments)...);
  }

 private:
  friend class ComeFromStatement;

  // The position of `value` in the sorted labels, or -1; binary search.
  std::int32_t findLabel(const Int& value) const noexcept;
  // The same for a value that fits in 64 bits: a search over machine integers.
  std::int32_t findSmallLabel(std::int64_t value) const noexcept {
    // Unsigned, so that values below the first label wrap round beyond the table's end.
    auto offset = static_cast<std::uint64_t>(value) - static_cast<std::uint64_t>(labelTableFrom_);
    if (offset < labelTable_.size()) return labelTable_[offset];
    if (!labelTable_.empty()) return -1;
    auto found = std::lower_bound(smallLabels_.begin(), smallLabels_.end(), value);
    if (found == smallLabels_.end() || *found != value) return -1;
    return smallLabelsFrom_ + static_cast<std::int32_t>(found - smallLabels_.begin());
  }
  // Rebuilds smallLabels_ from the sorted labels.
  void indexSmallLabels();
  // Moves the record of which label `comeFrom` names to `labelIndex` (-1: none).
  void nameLabel(ComeFromStatement& comeFrom, std::int32_t labelIndex);
  // Prepares the label indexes and the records of named labels for a run.
  void prepareRun();
  // The loop, instantiated with and without an observer so the plain run has no extra branch.
  template <bool observed>
  void perform(ProgramIo& io, RunObserver* observer);
  [[noreturn]] static void throwDuplicate(const Int& label);
  static void execute(Statement& statement, ExecutionContext& context);
  const ComeFromStatement* secondInSourceOrder(const std::vector<ComeFromStatement*>& named) const;

  std::vector<std::unique_ptr<Statement>> statements_;
  std::vector<std::unique_ptr<Variable>> variables_;
  std::vector<ComeFromStatement*> comeFroms_;
  std::vector<Int> labels_;
  NodeArena expressions_;
  // The labels that fit in 64 bits, ascending: a run of labels_ from index smallLabelsFrom_.
  std::vector<std::int64_t> smallLabels_;
  std::int32_t smallLabelsFrom_ = 0;
  // When the small labels lie close together (as they do in written programs), a table from
  // value - labelTableFrom_ to label index, -1 where there is none: a binary search's
  // unpredictable branches cost a third of a simple counting loop. Empty when too sparse.
  std::vector<std::int32_t> labelTable_;
  std::int64_t labelTableFrom_ = 0;
  // For each label (by index in labels_), the COME FROM statements whose label expression
  // currently has that value. See run() for why this replaces evaluating them all.
  std::vector<std::vector<ComeFromStatement*>> namedBy_;
  // The COME FROM whose label expression raised the failure now propagating, if one did.
  const ComeFromStatement* failedComeFrom_ = nullptr;
};

}  // namespace tarn
