#pragma once

#include <cstdint>

#include "interp/code.h"
#include "interp/null_statement.h"

namespace tarn {

class Expression;

// COME FROM: does nothing when performed; after a statement labelled L has been performed, the
// COME FROM whose label expression has the value L takes control. Built by
// Program::addComeFrom, which numbers it and registers it with the variables it reads.
class ComeFromStatement final : public NullStatement {
 public:
  // The label expression must be complete (it is compiled here) and outlive the statement.
  ComeFromStatement(bool labelled, std::uint32_t number, const Expression& labelExpression);

  const Expression& labelExpression() const noexcept { return *labelExpression_; }
  const Code& code() const noexcept { return code_; }
  // The position among the program's COME FROM statements, in source order, from 0.
  std::uint32_t number() const noexcept { return number_; }

  std::string bodyText() const;
  // The compiled label expression holds its instructions on the heap.
  static constexpr bool destroyedWithArena = false;
  bool needsDestruction() const noexcept { return true; }

 private:
  const Expression* labelExpression_;
  Code code_;
  std::uint32_t number_;
};

}  // namespace tarn
