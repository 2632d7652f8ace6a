#pragma once

// Which COME FROM names which label, while a program runs, and where control goes after each
// labelled statement because of it: the one owner of both.
//
// The language checks, after every labelled statement, which COME FROM label expressions have
// that label as their value. Rather than evaluating them all there, a run records here the
// label each COME FROM's expression names, re-evaluating an expression only when a variable it
// reads changes (see Run), and keeps for each label the instruction that comes after its
// statement: the next one while no COME FROM names the label, the COME FROM's statement while
// one does, none while two or more do (the failure, raised where it is found). Labels and COME
// FROMs are known by number (see LabelIndex and Program::comeFroms). Every operation takes
// constant time, however many COME FROMs share a label.

#include <cstdint>
#include <vector>

#include "interp/instruction.h"

namespace tarn {

struct Image;

class LabelNaming {
 public:
  LabelNaming() = default;
  // Each COME FROM of the image naming none.
  explicit LabelNaming(const Image& image);

  // Forgets what was named.
  void reset();

  // Records that COME FROM `comeFrom` now names `label` (or noLabel).
  [[gnu::always_inline]] void name(std::uint32_t comeFrom, std::uint32_t label) noexcept {
    if (comeFroms_[comeFrom].label == label) [[likely]]
      return;
    rename(comeFrom, label);
  }
  // The label COME FROM `comeFrom` names now, or noLabel.
  std::uint32_t named(std::uint32_t comeFrom) const noexcept { return comeFroms_[comeFrom].label; }
  // How many COME FROMs name the label, and one of them when there is any.
  std::uint32_t namingCount(std::uint32_t label) const noexcept { return labels_[label].count; }
  std::uint32_t anyNaming(std::uint32_t label) const noexcept {
    return static_cast<std::uint32_t>(labels_[label].first);
  }
  // Every COME FROM that names the label, in source order (for failures).
  std::vector<std::uint32_t> allNaming(std::uint32_t label) const;
  // Where a run without observer goes after the statement with the label; null while two or
  // more COME FROMs name it.
  [[gnu::always_inline]] const Instruction* jump(std::uint32_t label) const noexcept {
    return jumps_[label];
  }

 private:
  static constexpr std::int32_t end = -1;
  void rename(std::uint32_t comeFrom, std::uint32_t label) noexcept;
  void repoint(std::uint32_t label) noexcept;

  // A doubly linked list through the COME FROM entries for each label.
  struct LabelEntry {
    std::int32_t first = end;
    std::uint32_t count = 0;
  };
  struct ComeFromEntry {
    std::uint32_t label = noLabel;
    std::int32_t previous = end;
    std::int32_t next = end;
  };
  const Image* image_ = nullptr;
  std::vector<LabelEntry> labels_;
  std::vector<ComeFromEntry> comeFroms_;
  std::vector<const Instruction*> jumps_;
};

}  // namespace tarn
