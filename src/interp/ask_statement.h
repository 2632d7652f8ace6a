#pragma once

#include "interp/statement.h"

namespace tarn {

class Variable;

// ASK: reads one input line and assigns its bytes, as a base-256 number, to the variable.
class AskStatement final : public Statement {
 public:
  AskStatement(bool labelled, Variable& variable) noexcept
      : Statement(Kind::ask, labelled), variable_(&variable) {}

  Variable& variable() const noexcept { return *variable_; }

  std::string bodyText() const;

 private:
  Variable* variable_;
};

}  // namespace tarn
