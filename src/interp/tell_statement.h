#pragma once

#include <span>

#include "interp/statement.h"

namespace tarn {

class Expression;

// TELL: writes each item's value as told_bytes.h describes. Each item is written before the
// next is evaluated.
class TellStatement final : public Statement {
 public:
  // At least one item; the array of items and the expressions must outlive the statement (the
  // program keeps the array in its arena, see Program::addStatement).
  TellStatement(bool labelled, std::span<const Expression* const> items) noexcept
      : Statement(Kind::tell, labelled), items_(items.data()), itemCount_(items.size()) {}

  std::span<const Expression* const> items() const noexcept { return {items_, itemCount_}; }

  std::string bodyText() const;

 private:
  const Expression* const* items_;
  std::size_t itemCount_;
};

}  // namespace tarn
