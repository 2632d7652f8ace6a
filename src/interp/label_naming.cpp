/*
 * Keeps, for each label, a doubly linked list of the COME FROMs naming it, threaded by index
 * through their own entries. rename moves an entry from one list to another, and repoint then
 * recomputes the cached jump of each label touched. The run loop can so follow one pointer at a
 * statement's end without walking a list.
 */
#include "interp/label_naming.h"

#include <algorithm>

#include "bigint/check.h"
#include "interp/image.h"

namespace tarn {

LabelNaming::LabelNaming(const Image& image) : image_(&image) {
  reset();
}

void LabelNaming::reset() {
  // Counts go back to zero before repoint reads them, so each jump starts at the instruction after
  // its statement.
  labels_.assign(image_->labelEnds.size(), LabelEntry{});
  comeFroms_.assign(image_->checkStarts.size(), ComeFromEntry{});
  jumps_.resize(image_->labelEnds.size());
  for (std::uint32_t label = 0; label < jumps_.size(); ++label) repoint(label);
}

void LabelNaming::repoint(std::uint32_t label) noexcept {
  const Instruction* const code = image_->code.data();
  const std::uint32_t count = labels_[label].count;
  // With labelEnds[label] at 7 and a count of 0, the jump is code + 8. Null sends the loop to its
  // slower lookup, which throws for duplicates.
  jumps_[label] = count == 0   ? code + image_->labelEnds[label] + 1
                  : count == 1 ? code + image_->comeFromTargets[anyNaming(label)]
                               : nullptr;
}

void LabelNaming::rename(std::uint32_t comeFrom, std::uint32_t label) noexcept {
  ComeFromEntry& entry = comeFroms_[comeFrom];
  const std::uint32_t old = entry.label;
  if (old != noLabel) {
    LabelEntry& from = labels_[old];
    if (entry.previous != end) {
      comeFroms_[static_cast<std::uint32_t>(entry.previous)].next = entry.next;
    } else {
      from.first = entry.next;
    }
    if (entry.next != end)
      comeFroms_[static_cast<std::uint32_t>(entry.next)].previous = entry.previous;
    --from.count;
    // Only after unlinking: when the count falls from 2 to 1, anyNaming must return the COME FROM
    // that is left.
    repoint(old);
  }
  entry.label = label;
  entry.previous = end;
  entry.next = end;
  if (label != noLabel) {
    LabelEntry& to = labels_[label];
    entry.next = to.first;
    if (to.first != end)
      comeFroms_[static_cast<std::uint32_t>(to.first)].previous =
          static_cast<std::int32_t>(comeFrom);
    to.first = static_cast<std::int32_t>(comeFrom);
    ++to.count;
    repoint(label);
  }
}

std::vector<std::uint32_t> LabelNaming::allNaming(std::uint32_t label) const {
  std::vector<std::uint32_t> result;
  for (std::int32_t at = labels_[label].first; at != end;
       at = comeFroms_[static_cast<std::uint32_t>(at)].next) {
    result.push_back(static_cast<std::uint32_t>(at));
  }
  TARN_CHECK("interp", result.size() == labels_[label].count);
  // The list runs newest first: 2 named before 5 gives 5, 2. Sorted, index 1 is 5, which the loop
  // takes as the culprit.
  std::sort(result.begin(), result.end());
  return result;
}

}  // namespace tarn
