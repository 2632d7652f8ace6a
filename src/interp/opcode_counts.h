#pragma once

// How often each opcode has taken each size path, for the test that holds every declared
// opcode to being performed on each of its paths. Counted only in builds with internal checks;
// in release builds countPath is empty and the counts stay zero.

#include <array>
#include <cstdint>

#include "bigint/check.h"
#include "interp/instruction.h"

namespace tarn {

// The paths of an operation: its 64-bit path, its 128-bit path, its Int path (which also finds
// a missing value); a control counts as `word` when performed.
enum class SizePath : std::uint8_t { word, wide, big };

using OpcodeCounts = std::array<std::array<std::uint64_t, 3>, opcodeCount>;

// The counts since the process started (shared by every run; tests run one thread).
OpcodeCounts& opcodeCounts() noexcept;

inline void countPath(Opcode op, SizePath path) noexcept {
  if constexpr (internalChecksEnabled) {
    ++opcodeCounts()[static_cast<std::size_t>(op)][static_cast<std::size_t>(path)];
  } else {
    static_cast<void>(op);
    static_cast<void>(path);
  }
}

}  // namespace tarn
