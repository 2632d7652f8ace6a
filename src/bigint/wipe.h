#pragma once

// Clearing of temporary digit arrays and texts before their memory is given back. A plain
// memset of memory that is about to be freed is a dead store the optimiser may drop; the empty
// asm statement that "reads" the memory afterwards keeps it.

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "bigint/digit.h"

namespace tarn {

inline void wipeBytes(void* memory, std::size_t bytes) noexcept {
  if (bytes == 0) return;
  std::memset(memory, 0, bytes);
#if defined(__GNUC__) || defined(__clang__)
  __asm__ __volatile__("" : : "r"(memory) : "memory");
#else
  volatile unsigned char* p = static_cast<volatile unsigned char*>(memory);
  for (std::size_t i = 0; i < bytes; ++i) p[i] = 0;
#endif
}

inline void wipe(std::string& text) noexcept {
  wipeBytes(text.data(), text.size());
}

template <class T>
inline void wipe(std::vector<T>& values) noexcept {
  wipeBytes(values.data(), values.size() * sizeof(T));
}

}  // namespace tarn

// The scratch arrays that are cleared this way.
#include "bigint/scratch.h"  // IWYU pragma: export
