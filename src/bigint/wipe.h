#pragma once

// What the integer library clears, and how. The policy, held by every file of the library:
//   * Every digit array and every text the library makes for its own use while it computes
//     (scratch, magnitudes, radix digit values, digit texts it copies into a result) is cleared
//     before its memory is given back, on every way out, exceptions included. Scratch and
//     MagnitudeView clear themselves; vectors of that kind are WipedVector (WipingAllocator
//     clears each block it gives back, the blocks a vector leaves behind as it grows included);
//     plain texts and vectors that cross an interface are cleared by a WipeOnExit guard.
//   * A value's own digits are cleared when its last holder lets it go (Int::Storage::destroy),
//     before the block is kept for the next value or given back to the allocator.
//   * What the library hands to its caller (values, returned texts, digitRange) is the caller's.
// Clearing never changes a result; it only keeps digits of numbers out of freed memory.
//
// A plain memset of memory that is about to be freed is a dead store the optimiser may drop;
// the empty asm statement that "reads" the memory afterwards keeps it.

#include <cstddef>
#include <cstring>
#include <memory>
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

template <class Char, class Traits, class Allocator>
inline void wipe(std::basic_string<Char, Traits, Allocator>& text) noexcept {
  wipeBytes(text.data(), text.size() * sizeof(Char));
}

template <class T, class Allocator>
inline void wipe(std::vector<T, Allocator>& values) noexcept {
  wipeBytes(values.data(), values.size() * sizeof(T));
}

// std::allocator that clears each block before giving it back.
template <class T>
struct WipingAllocator {
  using value_type = T;
  WipingAllocator() noexcept = default;
  template <class U>
  WipingAllocator(const WipingAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
  void deallocate(T* p, std::size_t n) noexcept {
    wipeBytes(p, n * sizeof(T));
    std::allocator<T>().deallocate(p, n);
  }
  template <class U>
  bool operator==(const WipingAllocator<U>&) const noexcept {
    return true;
  }
};

template <class T>
using WipedVector = std::vector<T, WipingAllocator<T>>;
// A text that grows: the blocks it leaves behind are cleared too (its final contents by a guard).
using WipedText = std::basic_string<char, std::char_traits<char>, WipingAllocator<char>>;

// Clears a string or vector when the scope ends, however it ends.
template <class Container>
class WipeOnExit {
 public:
  explicit WipeOnExit(Container& container) noexcept : container_(container) {}
  ~WipeOnExit() { wipe(container_); }
  WipeOnExit(const WipeOnExit&) = delete;
  WipeOnExit& operator=(const WipeOnExit&) = delete;

 private:
  Container& container_;
};

}  // namespace tarn

// The scratch arrays that are cleared this way.
#include "bigint/scratch.h"  // IWYU pragma: export
