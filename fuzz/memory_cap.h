#pragma once

// A memory limit for the fuzzed program runs: while armed, an allocation larger than
// `largestAllocation` bytes, or one that would take the bytes allocated since arming past
// `totalAllocation`, throws std::bad_alloc, as a real shortage would. Programs that grow numbers
// without bound then end as "out of memory" in a bounded time instead of exhausting the
// fuzzer, and every allocation on the way is a place where the interpreter must cope with a
// failure.

#include <cstddef>

namespace tarn::fuzz {

struct MemoryCap {
  static void arm(std::size_t largestAllocation, std::size_t totalAllocation) noexcept;
  static void disarm() noexcept;
  // Whether an allocation was refused since the last arm().
  static bool refused() noexcept;
};

}  // namespace tarn::fuzz
