#include "interp/statement_list.h"

#include <algorithm>
#include <stdexcept>

#include "bigint/check.h"

namespace tarn {

Statement* StatementList::at(std::size_t i) const {
  if (i >= size()) throw std::out_of_range("StatementList::at");
  return (*this)[i];
}

std::size_t StatementList::chunkOf(std::size_t i) const noexcept {
  const auto after = std::upper_bound(chunks_.begin(), chunks_.end(), i,
                                      [](std::size_t at, const Chunk& c) { return at < c.first; });
  return static_cast<std::size_t>(after - chunks_.begin()) - 1;
}

void StatementList::add(Statement& statement, const void* chunk) {
  const auto* start = static_cast<const std::byte*>(chunk);
  const auto offset =
      static_cast<std::size_t>(reinterpret_cast<const std::byte*>(&statement) - start);
  TARN_CHECK("interp",
             reinterpret_cast<const std::byte*>(&statement) >= start && offset <= UINT16_MAX);
  if (chunks_.empty() || chunks_.back().start != start) {
    TARN_CHECK("interp", chunks_.empty() || chunks_.back().first < size());
    chunks_.push_back({size(), start});
  }
  try {
    offsets_.push_back(static_cast<std::uint16_t>(offset));
  } catch (...) {
    if (chunks_.back().first == size()) chunks_.pop_back();
    throw;
  }
}

void StatementList::shrinkToFit() {
  offsets_.shrink_to_fit();
  chunks_.shrink_to_fit();
}

}  // namespace tarn
