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
class Statement {
 public:
  // The statement classes, so that the run loop can switch instead of dispatching.
  enum class Kind : std::uint8_t { note, comeFrom, ask, tell, call };

  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  virtual ~Statement() = default;

  Kind kind() const noexcept { return kind_; }
  // The label, or null for a statement without one.
  const Int* label() const noexcept { return label_ ? &*label_ : nullptr; }
  Statement* next() const noexcept { return next_; }
  // The variable a CALL or ASK assigns; null for the other statements.
  const Variable* assignedVariable() const noexcept;

  // "label body" when labelled, the body text alone otherwise.
  std::string toString() const;
  virtual std::string bodyText() const = 0;

 protected:
  // Sets previous->next to this statement when previous is given.
  Statement(Kind kind, Statement* previous, std::optional<Int> label);

 private:
  Kind kind_;
  Statement* next_ = nullptr;
  std::optional<Int> label_;
};

}  // namespace tarn
