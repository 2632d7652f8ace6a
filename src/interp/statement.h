#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "bigint/int.h"

namespace tarn {

class Variable;

// A statement: an optional label, the statement that follows it in source order, and its text
// form. What a statement does when performed is the program's business (Program::run), which
// holds the state it changes. Statements do not change once the program is built, apart from
// `next`, which the constructor of the following statement sets.
//
// Statements live in the program's arena (see NodeArena) and carry no virtual table: the text
// form switches on kind(), and each statement is destroyed by its own type. A large program has
// millions of them, so every word of a statement counts.
class Statement {
 public:
  // The statement classes, so that the run loop can switch instead of dispatching.
  enum class Kind : std::uint8_t { note, comeFrom, ask, tell, call };

  // Built into the program's arena; see needsDestruction.
  static constexpr bool destroyedWithArena = false;

  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Kind kind() const noexcept { return kind_; }
  // The label, or null for a statement without one.
  const Int* label() const noexcept { return labelled_ ? &label_ : nullptr; }
  Statement* next() const noexcept { return next_; }
  // The variable a CALL or ASK assigns; null for the other statements.
  const Variable* assignedVariable() const noexcept;

  // "label body" when labelled, the body text alone otherwise.
  std::string toString() const;
  // The statement without its label, as its class writes it.
  std::string bodyText() const;

  // Whether destroying the statement does anything: a label of two digits or fewer is held
  // inline (see Int).
  bool needsDestruction() const noexcept { return label_.size() > 2; }

 protected:
  // Sets previous->next to this statement when previous is given.
  Statement(Kind kind, Statement* previous, std::optional<Int> label);
  ~Statement() = default;

 private:
  Kind kind_;
  bool labelled_;
  Statement* next_ = nullptr;
  Int label_;  // 0 when unlabelled
};

}  // namespace tarn
