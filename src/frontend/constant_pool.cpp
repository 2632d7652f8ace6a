#include "frontend/constant_pool.h"

#include <utility>

#include "interp/number_expression.h"
#include "interp/program.h"

namespace tarn {

const NumberExpression& ConstantPool::node(Int value) {
  if (!value.fitsLong()) return program_.make<NumberExpression>(std::move(value));
  if (2 * (used_ + 1) > slots_.size()) grow();
  const std::size_t at = find(value.toLong());
  if (slots_[at] == nullptr) {
    slots_[at] = &program_.make<NumberExpression>(std::move(value));
    ++used_;
  }
  return *slots_[at];
}

std::size_t ConstantPool::find(std::int64_t value) const noexcept {
  // Fibonacci hashing: the high bits of the product mix every bit of the value, so that runs
  // of consecutive constants spread over the table.
  const std::size_t mask = slots_.size() - 1;
  std::size_t at =
      static_cast<std::size_t>((static_cast<std::uint64_t>(value) * 0x9E3779B97F4A7C15u) >> 32) &
      mask;
  while (slots_[at] != nullptr && slots_[at]->value().toLong() != value) at = (at + 1) & mask;
  return at;
}

void ConstantPool::grow() {
  std::vector<const NumberExpression*> old(slots_.empty() ? 64 : 2 * slots_.size(), nullptr);
  old.swap(slots_);
  for (const NumberExpression* node : old) {
    if (node != nullptr) slots_[find(node->value().toLong())] = node;
  }
}

}  // namespace tarn
