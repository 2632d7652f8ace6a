#pragma once

#include <vector>

#include "interp/statement.h"

namespace tarn {

class Expression;

// TELL: writes each item's value as told_bytes.h describes. Each item is written before the
// next is evaluated.
class TellStatement final : public Statement {
 public:
  // At least one item; the expressions must outlive the statement.
  TellStatement(Statement* previous, std::optional<Int> label, std::vector<const Expression*> items)
      : Statement(Kind::tell, previous, std::move(label)), items_(std::move(items)) {}

  const std::vector<const Expression*>& items() const noexcept { return items_; }

  std::string bodyText() const override;

 private:
  std::vector<const Expression*> items_;
};

}  // namespace tarn
