#pragma once

// Storage for a program's expression nodes: bump-allocated in chunks that are given back all at
// once, the nodes destroyed in reverse order of creation. A node class declares
// `destroyedWithArena` true when its destructor does nothing, so that it need not be listed.
//
// With one ::operator new a node, freeing the nodes of a 10000-block source took 15% of parsing
// and checking it, most of it the allocator consolidating its free lists again and again.

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "interp/expression.h"

namespace tarn {

class NodeArena {
 public:
  NodeArena() = default;
  NodeArena(const NodeArena&) = delete;
  NodeArena& operator=(const NodeArena&) = delete;
  ~NodeArena() {
    for (auto node = nodes_.rbegin(); node != nodes_.rend(); ++node) (*node)->~Expression();
    for (void* chunk : chunks_) ::operator delete(chunk);
  }

  template <class T, class... A>
  T& make(A&&... arguments) {
    static_assert(sizeof(T) <= chunkBytes && alignof(T) <= alignof(std::max_align_t));
    // A node whose destruction does nothing is not listed: the list was a tenth of the memory
    // of a large program.
    if constexpr (T::destroyedWithArena) {
      return *new (allocate(sizeof(T), alignof(T))) T(std::forward<A>(arguments)...);
    } else {
      // Room in the list first, so that a node once constructed is always destroyed.
      nodes_.push_back(nullptr);
      T* node;
      try {
        node = new (allocate(sizeof(T), alignof(T))) T(std::forward<A>(arguments)...);
      } catch (...) {
        nodes_.pop_back();
        throw;
      }
      // A node can also say, once built, that it holds nothing to destroy.
      if (!node->needsDestruction()) {
        nodes_.pop_back();
      } else {
        nodes_.back() = node;
      }
      return *node;
    }
  }

 private:
  // Large enough that chunks are few, small enough not to weigh on a one-line program.
  static constexpr std::size_t chunkBytes = 16384;

  void* allocate(std::size_t size, std::size_t alignment) {
    std::size_t offset = (used_ + alignment - 1) & ~(alignment - 1);
    if (chunks_.empty() || offset + size > chunkBytes) {
      chunks_.reserve(chunks_.size() + 1);
      chunks_.push_back(::operator new(chunkBytes));
      offset = 0;
    }
    used_ = offset + size;
    return static_cast<std::byte*>(chunks_.back()) + offset;
  }

  std::vector<void*> chunks_;
  std::size_t used_ = 0;  // bytes taken in the last chunk
  std::vector<Expression*> nodes_;
};

}  // namespace tarn
