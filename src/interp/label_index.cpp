#include "interp/label_index.h"

#include <algorithm>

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

void LabelIndex::seal() {
  // Most programs number their labels in ascending order, with a few runs out of order (a
  // block of subroutines at the end, say): the ascending runs are merged pairwise, so labels
  // in r runs cost n log r instead of a sort's n log n.
  std::vector<std::size_t> runs{0};
  for (std::size_t i = 1; i < labels_.size(); ++i) {
    if (!below(labels_[i - 1], labels_[i])) runs.push_back(i);
  }
  runs.push_back(labels_.size());
  while (runs.size() > 2) {
    std::vector<std::size_t> merged{0};
    for (std::size_t r = 2; r < runs.size(); r += 2) {
      std::inplace_merge(labels_.begin() + static_cast<std::ptrdiff_t>(runs[r - 2]),
                         labels_.begin() + static_cast<std::ptrdiff_t>(runs[r - 1]),
                         labels_.begin() + static_cast<std::ptrdiff_t>(runs[r]), below);
      merged.push_back(runs[r]);
    }
    if (runs.size() % 2 == 0) merged.push_back(runs.back());  // an odd run waits a round
    runs.swap(merged);
  }
  // Grown one label at a time while the program was read; exact from here on.
  labels_.shrink_to_fit();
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
  if (small_.empty()) return;
  // At most 16 entries a label beyond a base of 64 Ki, so the table stays small beside the
  // program that defines the labels.
  constexpr std::uint64_t baseEntries = 1 << 16;
  auto span =
      static_cast<std::uint64_t>(small_.back()) - static_cast<std::uint64_t>(small_.front());
  if (span >= baseEntries + 16 * static_cast<std::uint64_t>(small_.size())) return;
  tableFrom_ = small_.front();
  table_.assign(static_cast<std::size_t>(span) + 1, none);
  for (std::size_t i = 0; i < small_.size(); ++i) {
    auto offset = static_cast<std::uint64_t>(small_[i]) - static_cast<std::uint64_t>(tableFrom_);
    table_[static_cast<std::size_t>(offset)] = smallFrom_ + static_cast<std::int32_t>(i);
  }
  // With the table, the small labels are not searched again.
  std::vector<std::int64_t>().swap(small_);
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

void LabelIndex::startRun(std::uint32_t comeFroms) {
  named_.assign(labels_.size(), Named{});
  comeFroms_.assign(comeFroms, ComeFromEntry{});
}

void LabelIndex::moveName(std::uint32_t comeFrom, std::int32_t label) noexcept {
  ComeFromEntry& entry = comeFroms_[comeFrom];
  if (entry.label != none) {
    Named& old = named_[static_cast<std::uint32_t>(entry.label)];
    if (entry.previous != none) {
      comeFroms_[static_cast<std::uint32_t>(entry.previous)].next = entry.next;
    } else {
      old.first = entry.next;
    }
    if (entry.next != none)
      comeFroms_[static_cast<std::uint32_t>(entry.next)].previous = entry.previous;
    --old.count;
  }
  entry.label = label;
  entry.previous = none;
  entry.next = none;
  if (label != none) {
    Named& named = named_[static_cast<std::uint32_t>(label)];
    entry.next = named.first;
    if (named.first != none)
      comeFroms_[static_cast<std::uint32_t>(named.first)].previous =
          static_cast<std::int32_t>(comeFrom);
    named.first = static_cast<std::int32_t>(comeFrom);
    ++named.count;
  }
}

std::vector<std::uint32_t> LabelIndex::allNaming(std::int32_t label) const {
  std::vector<std::uint32_t> result;
  for (std::int32_t at = named_[static_cast<std::uint32_t>(label)].first; at != none;
       at = comeFroms_[static_cast<std::uint32_t>(at)].next) {
    result.push_back(static_cast<std::uint32_t>(at));
  }
  TARN_CHECK("interp", result.size() == named_[static_cast<std::uint32_t>(label)].count);
  return result;
}

}  // namespace tarn
