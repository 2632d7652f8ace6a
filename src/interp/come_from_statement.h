#pragma once

#include <cstdint>
#include <string>

#include "interp/statement.h"

namespace tarn {

class Expression;

// COME FROM: does nothing when performed; after a statement labelled L has been performed, the
// COME FROM whose label expression has the value L takes control. Built by
// Program::addComeFrom, which numbers it.
class ComeFromStatement final : public Statement {
 public:
  // The label expression must outlive the statement.
  ComeFromStatement(bool labelled, std::uint32_t number, const Expression& labelExpression) noexcept
      : Statement(Kind::comeFrom, labelled), labelExpression_(&labelExpression), number_(number) {}

  const Expression& labelExpression() const noexcept { return *labelExpression_; }
  // The position among the program's COME FROM statements, in source order, from 0.
  std::uint32_t number() const noexcept { return number_; }

  std::string bodyText() const;

 private:
  const Expression* labelExpression_;
  std::uint32_t number_;
};

}  // namespace tarn
