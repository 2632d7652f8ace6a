#pragma once

// The labels of a program and their lookup from value to number: a label's number is its
// position in ascending order. Lookup takes constant time for labels of up to 64 bits that lie
// close together (a table), a binary search otherwise. Which COME FROM names which label while
// a program runs is the run's (LabelNaming).

#include <cstdint>
#include <memory>
#include <vector>

#include "bigint/int.h"
#include "bigint/machine_int.h"

namespace tarn {

class LabelIndex {
 public:
  static constexpr std::int32_t none = -1;

  // The order of labels, and a hash of one, quicker than Int::compare for labels of up to 32
  // bits (two digits, held inline), which are most labels. Values of two digits are exactly
  // those from -2^32 to 2^32 - 1, so they compare as the 64-bit number their digits spell.
  static bool below(const Int& a, const Int& b) noexcept {
    if (a.size() == 2 && b.size() == 2) [[likely]]
      return inlineValue(a) < inlineValue(b);
    return a.compare(b) < 0;
  }
  static std::uint64_t hash(const Int& label) noexcept;

  // ---- the labels ------------------------------------------------------------------------------
  // Labels must be distinct (the front end rejects duplicates); add them all, then seal(). The
  // label added stays where it is until seal() (which moves it).
  const Int& add(Int label);
  // Moves the labels into labels() in ascending order and builds the table of the small ones;
  // once, after the last add(). Returns, for each label in the order added, its number; empty
  // when they were added in ascending order, so that each one's number is its position.
  std::vector<std::uint32_t> seal();
  // Whether a label was added twice; once sealed, for the front end to reject such a program
  // (the index is then not to be used).
  bool repeats() const noexcept;
  // Every label, ascending; empty until sealed.
  const std::vector<Int>& labels() const noexcept { return labels_; }
  // The number of the label with that value, or none.
  std::int32_t find(const Int& value) const noexcept;
  std::int32_t find(Wide value) const {
    if (value == static_cast<std::int64_t>(value)) [[likely]]
      return findSmall(static_cast<std::int64_t>(value));
    return find(wideToInt(value));
  }
  [[gnu::always_inline]] std::int32_t find(std::int64_t value) const noexcept {
    return findSmall(value);
  }

 private:
  static std::int64_t inlineValue(const Int& label) noexcept {
    return static_cast<std::int64_t>((std::uint64_t{label.digitAt(1)} << 32) | label.digitAt(0));
  }
  [[gnu::always_inline]] std::int32_t findSmall(std::int64_t value) const noexcept {
    // Unsigned, so that values below the first label wrap round beyond the table's end.
    auto offset = static_cast<std::uint64_t>(value) - static_cast<std::uint64_t>(tableFrom_);
    if (offset < table_.size()) return table_[offset];
    if (!table_.empty()) return none;
    return searchSmall(value);
  }
  std::int32_t searchSmall(std::int64_t value) const noexcept;

  // The labels in the order added, until sealed; then in labels_, ascending. In pieces of
  // 16, 32, 64, ... labels, so that adding one never moves the others, and the large pieces,
  // which the system takes back when freed, hold most of them.
  Int& added(std::size_t i) noexcept;
  std::vector<std::unique_ptr<Int[]>> added_;
  std::size_t addedCount_ = 0;
  std::vector<Int> labels_;
  // The labels that fit in 64 bits, ascending: a run of labels_ from number smallFrom_; only
  // kept when there is no table (below).
  std::vector<std::int64_t> small_;
  std::int32_t smallFrom_ = 0;
  // When the small labels lie close together (as they do in written programs), a table from
  // value - tableFrom_ to label number, none where there is no label: a binary search's
  // unpredictable branches cost a third of a simple counting loop. Empty when too sparse.
  std::vector<std::int32_t> table_;
  std::int64_t tableFrom_ = 0;
};

}  // namespace tarn
