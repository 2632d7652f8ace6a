#include "interp/come_from_statement.h"

#include "interp/exceptions.h"
#include "interp/expression.h"
#include "interp/program.h"

namespace tarn {

ComeFromStatement::ComeFromStatement(Program& program, Statement* previous,
                                     std::optional<Int> label, const Expression& labelExpression)
    : NullStatement(Kind::comeFrom, previous, std::move(label)),
      program_(&program),
      labelExpression_(&labelExpression),
      code_(labelExpression) {}

std::string ComeFromStatement::bodyText() const {
  return "COME FROM " + labelExpression_->toString();
}

void ComeFromStatement::validate() {
  try {
    check();
  } catch (...) {
    program_->failedComeFrom_ = this;
    throw;
  }
}

void ComeFromStatement::check() {
  std::int64_t small;
  if (code_.evaluateSmall(small)) [[likely]] {
    std::int32_t index = program_->findSmallLabel(small);
    if (index != namedLabel_) program_->nameLabel(*this, index);
    if (index < 0) [[unlikely]]
      throw ProgramRuntimeException("No statement with label " + Int::fromLong(small).toString());
    return;
  }
  Int value;
  if (code_.evaluate(value) != nullptr) return;  // a variable without a value: not checked
  std::int32_t index = program_->findLabel(value);
  program_->nameLabel(*this, index);
  if (index < 0) throw ProgramRuntimeException("No statement with label " + value.toString());
}

}  // namespace tarn
