#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "bigint/int.h"

namespace tarn {

class ExecutionContext;
class Variable;

// A statement: an optional label, the statement that follows it in source order, and what it
// does when performed. Statements do not change once the program is built, apart from `next`,
// which the constructor of the following statement sets.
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
  // The variable a CALL or ASK assigns; null for the other statements.
  const Variable* assignedVariable() const noexcept;
  Statement* next() const noexcept { return next_; }

  // "label body" when labelled, the body text alone otherwise.
  std::string toString() const;
  virtual void execute(ExecutionContext& context) = 0;
  virtual std::string bodyText() const = 0;

 protected:
  // Sets previous->next to this statement when previous is given.
  Statement(Kind kind, Statement* previous, std::optional<Int> label);

 private:
  friend class Program;

  Kind kind_;
  std::int32_t labelIndex_ = -1;  // position of label in the program's sorted labels, run only
  Statement* next_ = nullptr;
  std::optional<Int> label_;
};

}  // namespace tarn
