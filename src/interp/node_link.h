#pragma once

// A link from a node in a program's arena to another node or a variable, in 32 bits instead of
// a pointer's 64: expression nodes and statements are mostly links, and a large program holds
// millions of them.
//
// The link holds the distance from itself to its target, which lies within 4 GiB of it in
// practice: the program's nodes and variables come from the same heap, in the order the source
// is read. A target further away (another heap, the stack, a program of tens of gigabytes) is
// reached through a pointer cell that the arena places next to the node (NodeArena::cell), so
// every link works whatever the distance. The low bit of the stored value tells the two apart;
// a target at a distance that is not a multiple of 4 (nodes, variables and cells are aligned to
// at least 4) goes through a cell as well.
//
// A link is built in place, in its node, and never copied or moved: the distance is from its own
// address.

#include <cstdint>

#include "bigint/check.h"
#include "interp/node_arena.h"

namespace tarn {

template <class T>
class NodeLink {
 public:
  NodeLink(T& target, NodeArena& arena) {
    const std::intptr_t direct = distanceTo(&target);
    if (fits(direct)) {
      stored_ = static_cast<std::int32_t>(direct / 2);
      return;
    }
    T** cell = static_cast<T**>(arena.cell());
    *cell = &target;
    const std::intptr_t indirect = distanceTo(cell);
    TARN_CHECK("interp", fits(indirect));
    stored_ = static_cast<std::int32_t>(indirect / 2) | 1;
  }
  NodeLink(const NodeLink&) = delete;
  NodeLink& operator=(const NodeLink&) = delete;

  T& get() const noexcept {
    const auto at = reinterpret_cast<std::uintptr_t>(this) +
                    static_cast<std::uintptr_t>(static_cast<std::intptr_t>(stored_ & ~1) * 2);
    if (stored_ & 1) [[unlikely]]
      return **reinterpret_cast<T* const*>(at);
    return *reinterpret_cast<T*>(at);
  }

 private:
  std::intptr_t distanceTo(const void* target) const noexcept {
    return static_cast<std::intptr_t>(reinterpret_cast<std::uintptr_t>(target) -
                                      reinterpret_cast<std::uintptr_t>(this));
  }
  // Whether half the distance fits, with its low bit clear (the distance is a multiple of 4).
  static bool fits(std::intptr_t distance) noexcept {
    return distance % 4 == 0 && distance / 2 >= INT32_MIN && distance / 2 <= INT32_MAX;
  }

  std::int32_t stored_;
};

}  // namespace tarn
