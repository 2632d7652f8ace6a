#include "interp/come_from_statement.h"

#include "interp/expression.h"

namespace tarn {

ComeFromStatement::ComeFromStatement(bool labelled, std::uint32_t number,
                                     const Expression& labelExpression)
    : NullStatement(Kind::comeFrom, labelled),
      labelExpression_(&labelExpression),
      code_(labelExpression),
      number_(number) {}

std::string ComeFromStatement::bodyText() const {
  return "COME FROM " + labelExpression_->toString();
}

}  // namespace tarn
