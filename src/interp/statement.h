#pragma once

#include <cstdint>
#include <string>

#include "bigint/int.h"

namespace tarn {

class Variable;

// A statement: an optional label and its text form. What a statement does when performed is the
// program's business (Program::run), which holds the state it changes; the order of statements
// is the program's too (Program::statements). Statements do not change once built.
//
// Statements live in the program's arena (see NodeArena) and carry no virtual table: the text
// form switches on kind(), and each statement is destroyed by its own type. A large program has
// millions of them, so every word of a statement counts: a label, which most statements lack, is
// held apart, in the program, and the statement points to it.
class Statement {
 public:
  // The statement classes, so that the run loop can switch instead of dispatching.
  enum class Kind : std::uint8_t { note, comeFrom, ask, tell, call };

  // Built into the program's arena, holding nothing to destroy (see NodeArena).
  static constexpr bool destroyedWithArena = true;

  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Kind kind() const noexcept { return kind_; }
  // The label, or null for a statement without one.
  const Int* label() const noexcept { return label_; }
  // The variable a CALL or ASK assigns; null for the other statements.
  const Variable* assignedVariable() const noexcept;

  // "label body" when labelled, the body text alone otherwise.
  std::string toString() const;
  // The statement without its label, as its class writes it.
  std::string bodyText() const;

 protected:
  // The label, when given, must outlive the statement (the program holds it).
  Statement(Kind kind, const Int* label) noexcept : kind_(kind), label_(label) {}
  ~Statement() = default;

 private:
  Kind kind_;
  const Int* label_;
};

}  // namespace tarn
