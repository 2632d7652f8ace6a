#include "interp/label_index.h"

#include <algorithm>
#include <bit>

#include "bigint/check.h"

namespace tarn {

std::uint64_t LabelIndex::hash(const Int& label) noexcept {
  // Fibonacci hashing of the digits: the high bits of each product mix every bit below them.
  std::uint64_t mixed = label.size();
  for (std::uint32_t i = 0; i < label.size(); ++i) {
    mixed = (mixed ^ label.digitAt(i)) * 0x9E3779B97F4A7C15u;
    mixed ^= mixed >> 29;
  }
  return mixed;
}

namespace {

// Piece k of the added labels holds firstPiece << k of them, from number firstPiece * (2^k - 1).
constexpr std::size_t firstPiece = 16;

}  // namespace

const Int& LabelIndex::add(Int label) {
  if (addedCount_ == firstPiece * ((std::size_t{1} << added_.size()) - 1)) {
    added_.reserve(added_.size() + 1);
    added_.push_back(std::make_unique<Int[]>(firstPiece << added_.size()));
  }
  Int& kept = added(addedCount_);
  kept = std::move(label);
  ++addedCount_;
  return kept;
}

Int& LabelIndex::added(std::size_t i) noexcept {
  const std::size_t piece = static_cast<std::size_t>(std::bit_width(i / firstPiece + 1)) - 1;
  return added_[piece][i - firstPiece * ((std::size_t{1} << piece) - 1)];
}

std::vector<std::uint32_t> LabelIndex::seal() {
  // Most programs number their labels in ascending order, with a few runs out of order (a
  // block of subroutines at the end, say): the ascending runs are merged pairwise, so labels
  // in r runs cost n log r instead of a sort's n log n. What is merged is the order of the
  // positions at which the labels were added, so that each label's number can be told.
  const std::size_t count = addedCount_;
  const auto addedBelow = [this](std::uint32_t a, std::uint32_t b) {
    return below(added(a), added(b));
  };
  std::vector<std::size_t> runs{0};
  for (std::size_t i = 1; i < count; ++i) {
    if (!below(added(i - 1), added(i))) runs.push_back(i);
  }
  runs.push_back(count);
  std::vector<std::uint32_t> numbers;
  labels_.clear();
  labels_.reserve(count);
  if (runs.size() <= 2) {
    for (std::size_t i = 0; i < count; ++i) labels_.push_back(std::move(added(i)));
  } else {
    std::vector<std::uint32_t> order(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = static_cast<std::uint32_t>(i);
    while (runs.size() > 2) {
      std::vector<std::size_t> merged{0};
      for (std::size_t r = 2; r < runs.size(); r += 2) {
        std::inplace_merge(order.begin() + static_cast<std::ptrdiff_t>(runs[r - 2]),
                           order.begin() + static_cast<std::ptrdiff_t>(runs[r - 1]),
                           order.begin() + static_cast<std::ptrdiff_t>(runs[r]), addedBelow);
        merged.push_back(runs[r]);
      }
      if (runs.size() % 2 == 0) merged.push_back(runs.back());  // an odd run waits a round
      runs.swap(merged);
    }
    numbers.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
      labels_.push_back(std::move(added(order[k])));
      numbers[order[k]] = static_cast<std::uint32_t>(k);
    }
  }
  decltype(added_)().swap(added_);
  addedCount_ = 0;
  small_.clear();
  small_.reserve(labels_.size());
  smallFrom_ = 0;
  for (const Int& label : labels_) {
    if (!label.fitsLong()) {
      if (small_.empty()) ++smallFrom_;
      continue;
    }
    small_.push_back(label.toLong());
  }
  small_.shrink_to_fit();
  table_.clear();
  if (small_.empty()) return numbers;
  // At most 16 entries a label beyond a base of 64 Ki, so the table stays small beside the
  // program that defines the labels.
  constexpr std::uint64_t baseEntries = 1 << 16;
  auto span =
      static_cast<std::uint64_t>(small_.back()) - static_cast<std::uint64_t>(small_.front());
  if (span >= baseEntries + 16 * static_cast<std::uint64_t>(small_.size())) return numbers;
  tableFrom_ = small_.front();
  table_.assign(static_cast<std::size_t>(span) + 1, none);
  for (std::size_t i = 0; i < small_.size(); ++i) {
    auto offset = static_cast<std::uint64_t>(small_[i]) - static_cast<std::uint64_t>(tableFrom_);
    table_[static_cast<std::size_t>(offset)] = smallFrom_ + static_cast<std::int32_t>(i);
  }
  // With the table, the small labels are not searched again.
  std::vector<std::int64_t>().swap(small_);
  return numbers;
}

bool LabelIndex::repeats() const noexcept {
  for (std::size_t i = 1; i < labels_.size(); ++i) {
    if (!below(labels_[i - 1], labels_[i])) return true;
  }
  return false;
}

std::int32_t LabelIndex::searchSmall(std::int64_t value) const noexcept {
  auto found = std::lower_bound(small_.begin(), small_.end(), value);
  if (found == small_.end() || *found != value) return none;
  return smallFrom_ + static_cast<std::int32_t>(found - small_.begin());
}

std::int32_t LabelIndex::find(const Int& value) const noexcept {
  if (value.fitsLong()) return findSmall(value.toLong());
  auto found = std::lower_bound(labels_.begin(), labels_.end(), value, below);
  if (found == labels_.end() || !found->equals(value)) return none;
  return static_cast<std::int32_t>(found - labels_.begin());
}

}  // namespace tarn
