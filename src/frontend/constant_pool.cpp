#include "frontend/constant_pool.h"

#include <bit>
#include <utility>

#include "interp/number_expression.h"
#include "interp/program.h"

namespace tarn {

const NumberExpression& ConstantPool::node(Int value) {
  if (!value.fitsLong()) return program_.make<NumberExpression>(std::move(value));
  if (slots_.size() < mostSlots && built_ >= slots_.size()) grow();
  const std::int64_t small = value.toLong();
  Slot& slot = slots_[slotOf(small)];
  if (slot.node == nullptr || slot.value != small) {
    slot = {small, &program_.make<NumberExpression>(std::move(value))};
    ++built_;
  }
  return *slot.node;
}

std::size_t ConstantPool::slotOf(std::int64_t value) const noexcept {
  // Fibonacci hashing: the top bits of the product depend on every bit of the value, so runs
  // of consecutive constants spread over the slots.
  const int bits = std::countr_zero(slots_.size());
  return static_cast<std::size_t>((static_cast<std::uint64_t>(value) * 0x9E3779B97F4A7C15u) >>
                                  (64 - bits));
}

void ConstantPool::grow() {
  std::vector<Slot> old(slots_.empty() ? firstSlots : 2 * slots_.size(), Slot{0, nullptr});
  old.swap(slots_);
  for (const Slot& slot : old) {
    if (slot.node != nullptr) slots_[slotOf(slot.value)] = slot;
  }
}

}  // namespace tarn
