#pragma once

#include <cstdint>

#include "interp/code.h"
#include "interp/null_statement.h"

namespace tarn {

class Expression;
class Program;

// COME FROM: does nothing when performed; after a statement labelled L has been performed, the
// COME FROM whose label expression has the value L takes control.
class ComeFromStatement final : public NullStatement {
 public:
  // The label expression must be complete (it is compiled here) and outlive the statement.
  ComeFromStatement(Program& program, Statement* previous, std::optional<Int> label,
                    const Expression& labelExpression);

  const Expression& labelExpression() const noexcept { return *labelExpression_; }
  Program& program() const noexcept { return *program_; }

  std::string bodyText() const override;

  // Checks that the label expression names a label of the program: returns quietly when it
  // reads a variable without a value, throws ProgramRuntimeException "No statement with label
  // <value>" when the value is no label. Also records the label it names for the run loop.
  void validate();

  const Code& code() const noexcept { return code_; }

 private:
  friend class Program;

  void check();

  Program* program_;
  const Expression* labelExpression_;
  Code code_;
  // The index in the program's sorted labels of the label that the expression named when last
  // validated, or -1 while it has read a variable without a value.
  std::int32_t namedLabel_ = -1;
};

}  // namespace tarn
