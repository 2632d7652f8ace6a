#pragma once

// A parsed Tarn program: the immutable tree of its statements and expressions and its table of
// labels, as the front end builds them. It holds no values and no code: compile() (compile.h)
// makes an image of it, and a Run (run.h) performs that image.
//
// Building a program in memory (what the front end does, and what tests do):
//
//   Program program;
//   Variable& x = program.addVariable("x");
//   auto& ten = program.make<NumberExpression>(Int(10));
//   auto& sum = program.make<ArithmeticExpression>(x, BinaryOperation::add, ten);
//   program.addStatement<CallStatement>(std::nullopt, sum, x);
//   program.addStatement<TellStatement>(Int(10), std::vector<const Expression*>{&x});
//   program.addComeFrom(std::nullopt, ten);
//   program.seal();
//   program.run(io);
//
// Statements follow one another in the order they are added.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "bigint/int.h"
#include "interp/come_from_statement.h"
#include "interp/expression.h"
#include "interp/image.h"
#include "interp/io.h"
#include "interp/label_index.h"
#include "interp/node_arena.h"
#include "interp/run_observer.h"
#include "interp/statement.h"
#include "interp/statement_list.h"
#include "interp/variable.h"

namespace tarn {

class Run;
class TellStatement;

class Program {
 public:
  // An empty program, to be filled by the front end or by tests that build programs in memory.
  Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program();

  // Checks every COME FROM, then performs the statements until control runs off the end. The
  // observer, when given, sees every step; an exception it throws ends the run. The program
  // keeps a Run of its own: the variables keep their values from one call to the next, so a
  // second call goes on from the values the first left.
  void run(ProgramIo& io, RunObserver* observer = nullptr);
  // The program's own run, once run() has been called (null before).
  const Run* lastRun() const noexcept { return run_.get(); }

  // ---- contents ------------------------------------------------------------------------------
  // Every statement, in source order.
  const StatementList& statements() const noexcept { return statements_; }
  // One variable per name, in order of first mention.
  const std::vector<std::unique_ptr<Variable>>& variables() const noexcept { return variables_; }
  // Every COME FROM statement, in source order (ComeFromStatement::number is the position).
  const std::vector<ComeFromStatement*>& comeFroms() const noexcept { return comeFroms_; }
  // The label of every labelled statement; ascending once seal() has run.
  const std::vector<Int>& labels() const noexcept { return labels_.labels(); }
  // The labels with their lookup from value to number; once seal() has run.
  const LabelIndex& labelTable() const noexcept { return labels_; }
  // How many expression nodes have been made (variables aside).
  std::size_t nodeCount() const noexcept { return nodeCount_; }
  // Whether two statements have the same label; only once seal() has run.
  bool labelsRepeat() const noexcept { return labels_.repeats(); }

  // ---- building ------------------------------------------------------------------------------
  // Builds a statement owned by the program from its label and the arguments of its class's
  // constructor after the label, and appends it to statements(); its label, if it has one,
  // joins labels(). Labels must be distinct (the front end rejects duplicates, see labelsRepeat). A
  // TellStatement's items are copied into the program.
  template <class S, class... A>
  S& addStatement(std::optional<Int> label, A&&... arguments) {
    static_assert(std::is_base_of_v<Statement, S> && !std::is_same_v<S, ComeFromStatement>);
    if constexpr (std::is_same_v<S, TellStatement>) {
      return addTell(label, std::forward<A>(arguments)...);
    } else {
      S& statement = build<S>(label, std::forward<A>(arguments)...);
      append(statement);
      return statement;
    }
  }
  // Builds a COME FROM and appends it to statements() and comeFroms().
  ComeFromStatement& addComeFrom(std::optional<Int> label, const Expression& labelExpression);
  // Builds a variable owned by the program and appends it to variables(). One per name: the
  // caller keeps the table from names to variables.
  Variable& addVariable(std::string name);
  // Sorts the labels; once, after the last statement. What was built with room to grow is
  // trimmed to its size here.
  void seal();
  // Builds an expression node owned by the program (variables come from addVariable). Nodes
  // refer to each other through links that own nothing (NodeLink) and are released with the
  // program's arena, so a tree of any depth is destroyed without recursion. A node with links
  // is given the arena as its first argument, for the cells of links to far targets.
  template <class T, class... A>
  T& make(A&&... arguments) {
    static_assert(std::is_base_of_v<Expression, T> && !std::is_same_v<T, Variable>);
    ++nodeCount_;
    if constexpr (std::is_constructible_v<T, NodeArena&, A&&...>) {
      return arena_.make<T>(arena_, std::forward<A>(arguments)...);  // a node with links
    } else {
      return arena_.make<T>(std::forward<A>(arguments)...);
    }
  }

 private:
  // A statement of class S in the arena, after the place of its label when it has one (see
  // StatementLabel); the label joins the label index.
  // A statement with links is given the arena first (see ArithmeticExpression).
  template <class S, class... A>
  S& build(std::optional<Int>& label, A&&... arguments) {
    // Small enough never to be a large piece of the arena, which statements() relies on.
    static_assert(sizeof(StatementLabel) + sizeof(S) <= 256);
    if constexpr (std::is_constructible_v<S, NodeArena&, bool, A&&...>) {
      if (!label) return arena_.make<S>(arena_, false, std::forward<A>(arguments)...);
      return arena_.makeAfter<StatementLabel, S>(StatementLabel{&labels_.add(std::move(*label))},
                                                 arena_, true, std::forward<A>(arguments)...);
    } else {
      if (!label) return arena_.make<S>(false, std::forward<A>(arguments)...);
      return arena_.makeAfter<StatementLabel, S>(StatementLabel{&labels_.add(std::move(*label))},
                                                 true, std::forward<A>(arguments)...);
    }
  }
  void append(Statement& statement);
  TellStatement& addTell(std::optional<Int>& label, std::span<const Expression* const> items);

  // Statements, expression nodes and the item arrays of TELLs.
  NodeArena arena_;
  StatementList statements_;
  std::vector<std::unique_ptr<Variable>> variables_;
  std::vector<ComeFromStatement*> comeFroms_;
  LabelIndex labels_;
  std::size_t nodeCount_ = 0;
  bool sealed_ = false;
  // What run() keeps: the image it last compiled (for an observer or not) and its run.
  std::unique_ptr<Image> image_;
  std::unique_ptr<Run> run_;
};

}  // namespace tarn
