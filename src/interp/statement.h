#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <utility>

#include "bigint/int.h"

namespace tarn {

class Variable;

// Where a statement's label is: the program places it in its arena right before the statement
// that has it (see NodeArena::makeAfter), so that a statement finds its label from its own
// address and one without a label spends nothing on it. The label itself is the program's
// label index's (see Program::seal).
struct StatementLabel {
  static constexpr bool destroyedWithArena = true;
  const Int* value;
};

// A statement: an optional label and its text form. What a statement does when performed is
// the compiler's and the run's business (compile.h, run.h), and the order of statements the
// program's (Program::statements). Statements do not change once built.
//
// Statements live in the program's arena (see NodeArena) and carry no virtual table: the text
// form switches on kind(), and each statement is destroyed by its own type. A large program has
// millions of them, so every word of a statement counts: a label, which most statements lack,
// stands before the statement (StatementLabel), and the statement keeps one flag for it.
class Statement {
 public:
  // The statement classes, so that walks over statements can switch instead of dispatching.
  enum class Kind : std::uint8_t { note, comeFrom, ask, tell, call };

  // Built into the program's arena, holding nothing to destroy (see NodeArena).
  static constexpr bool destroyedWithArena = true;

  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Kind kind() const noexcept { return kind_; }
  // The label, or null for a statement without one.
  const Int* label() const noexcept {
    if (!labelled_) return nullptr;
    const auto* self = reinterpret_cast<const std::byte*>(this);
    return std::launder(reinterpret_cast<const StatementLabel*>(self - sizeof(StatementLabel)))
        ->value;
  }
  // The variable a CALL or ASK assigns; null for the other statements.
  const Variable* assignedVariable() const noexcept;

  // "label body" when labelled, the body text alone otherwise.
  std::string toString() const;
  // The statement without its label, as its class writes it.
  std::string bodyText() const;

 protected:
  // `labelled`: the statement is built right after its StatementLabel.
  Statement(Kind kind, bool labelled) noexcept : kind_(kind), labelled_(labelled) {}
  ~Statement() = default;

 private:
  Kind kind_;
  bool labelled_;
};

// The place of a labelled statement's label, for the program to point it at the label's new
// place when it sorts its labels.
inline StatementLabel& labelBefore(Statement& statement) noexcept {
  auto* self = reinterpret_cast<std::byte*>(&statement);
  return *std::launder(reinterpret_cast<StatementLabel*>(self - sizeof(StatementLabel)));
}

}  // namespace tarn
