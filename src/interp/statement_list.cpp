/*
 * Maps statement numbers to addresses through three tables that add extends and chunkOf searches.
 * Statements must be added in order, since the search relies on the first numbers in chunks_
 * rising. The public at checks its index, while operator[] expects one below size().
 */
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
  const std::size_t stride = i >> strideBits;
  const auto from = chunks_.begin() + strides_[stride];
  // The next stride's chunk may begin within this stride, so the + 1 includes it: for i = 300, a
  // chunk running from 290 past 512 would otherwise be missed.
  const auto to =
      stride + 1 < strides_.size() ? chunks_.begin() + strides_[stride + 1] + 1 : chunks_.end();
  const auto after =
      std::upper_bound(from, to, i, [](std::size_t at, const Chunk& c) { return at < c.first; });
  return static_cast<std::size_t>(after - chunks_.begin()) - 1;
}

void StatementList::add(Statement& statement, const void* chunk) {
  const auto* start = static_cast<const std::byte*>(chunk);
  const auto offset =
      static_cast<std::size_t>(reinterpret_cast<const std::byte*>(&statement) - start);
  TARN_CHECK("interp",
             reinterpret_cast<const std::byte*>(&statement) >= start && offset <= UINT16_MAX);
  const bool newChunk = chunks_.empty() || chunks_.back().start != start;
  const bool newStride = size() % (std::size_t{1} << strideBits) == 0;
  // Room first, so that the three grow together or not at all.
  if (newChunk && chunks_.size() == chunks_.capacity()) chunks_.reserve(2 * chunks_.size() + 4);
  if (newStride && strides_.size() == strides_.capacity())
    strides_.reserve(2 * strides_.size() + 4);
  // From here on, size() - 1 is the new statement's number.
  offsets_.push_back(static_cast<std::uint16_t>(offset));
  if (newChunk) {
    TARN_CHECK("interp", chunks_.empty() || chunks_.back().first < size() - 1);
    chunks_.push_back({size() - 1, start});
  }
  // Follows the push to chunks_, so a chunk opened by this statement is the one recorded.
  if (newStride) strides_.push_back(static_cast<std::uint32_t>(chunks_.size() - 1));
}

void StatementList::shrinkToFit() {
  offsets_.shrink_to_fit();
  chunks_.shrink_to_fit();
  strides_.shrink_to_fit();
}

}  // namespace tarn
