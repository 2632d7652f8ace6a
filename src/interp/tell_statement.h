#pragma once

#include <vector>

#include "interp/code.h"
#include "interp/statement.h"

namespace tarn {

class Expression;

// TELL: writes each item's value as bytes, base 256 and least significant first (two's
// complement for negative values), without trailing zero bytes; a form feed byte is not
// written but carried out as BLANK. Each item is written before the next is evaluated.
class TellStatement final : public Statement {
 public:
  // At least one item; the expressions must outlive the statement.
  TellStatement(Statement* previous, std::optional<Int> label,
                std::vector<const Expression*> items);

  const std::vector<const Expression*>& items() const noexcept { return items_; }

  void execute(ExecutionContext& context) override;
  std::string bodyText() const override;

 private:
  std::vector<const Expression*> items_;
  std::vector<Code> code_;
};

}  // namespace tarn
