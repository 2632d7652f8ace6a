#pragma once

// Storage for a program's statements, expression nodes and arrays of them: bump-allocated in
// chunks that are given back all at once, the nodes destroyed in reverse order of creation. A
// node class declares `destroyedWithArena` true when its destructor does nothing, so that it
// need not be listed.
//
// With one ::operator new a node, freeing the nodes of a 10000-block source took 15% of parsing
// and checking it, most of it the allocator consolidating its free lists again and again.

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "bigint/check.h"

namespace tarn {

class NodeArena {
 public:
  NodeArena() = default;
  NodeArena(const NodeArena&) = delete;
  NodeArena& operator=(const NodeArena&) = delete;
  ~NodeArena() { release(); }

  // Destroys every node and gives its memory back; the arena is then empty.
  void release() noexcept {
    for (auto node = nodes_.rbegin(); node != nodes_.rend(); ++node) node->destroy(node->node);
    for (void* chunk : chunks_) ::operator delete(chunk);
    std::vector<Listed>().swap(nodes_);
    std::vector<void*>().swap(chunks_);
    used_ = 0;
  }

  template <class T, class... A>
  T& make(A&&... arguments) {
    static_assert(alignof(T) <= alignof(std::max_align_t));
    // A node whose destruction does nothing is not listed: the list was a tenth of the memory
    // of a large program.
    if constexpr (T::destroyedWithArena) {
      return *new (allocate(sizeof(T), alignof(T))) T(std::forward<A>(arguments)...);
    } else {
      // Room in the list first, so that a node once constructed is always destroyed.
      nodes_.push_back({nullptr, nullptr});
      T* node;
      try {
        node = new (allocate(sizeof(T), alignof(T))) T(std::forward<A>(arguments)...);
      } catch (...) {
        nodes_.pop_back();
        throw;
      }
      nodes_.pop_back();
      list(*node);  // into the room made above
      return *node;
    }
  }

  // `first`, and then a T built from the arguments, in one piece: the T starts sizeof(P) bytes
  // after the P, so that it can find the P from its own address. P is built first and
  // destroyed after the T, as with two calls of make.
  template <class P, class T, class... A>
  T& makeAfter(P&& first, A&&... arguments) {
    static_assert(alignof(P) <= alignof(std::max_align_t) && alignof(T) <= alignof(P) &&
                  sizeof(P) % alignof(T) == 0);
    // Room in the list first, so that what is constructed is always destroyed.
    nodes_.push_back({nullptr, nullptr});
    nodes_.push_back({nullptr, nullptr});
    P* prefix;
    T* node;
    try {
      auto* room = static_cast<std::byte*>(allocate(sizeof(P) + sizeof(T), alignof(P)));
      prefix = new (room) P(std::forward<P>(first));
      try {
        node = new (room + sizeof(P)) T(std::forward<A>(arguments)...);
      } catch (...) {
        destroyIfNeeded(*prefix);
        throw;
      }
    } catch (...) {
      nodes_.pop_back();
      nodes_.pop_back();
      throw;
    }
    // Into the room made above; the T after the P, so that it is destroyed first.
    nodes_.pop_back();
    nodes_.pop_back();
    list(*prefix);
    list(*node);
    return *node;
  }

  // A pointer cell right after the piece allocated last, in the same chunk: every piece leaves
  // room for two cells behind it, so that the node built in it can take one for each of its
  // links (see NodeLink).
  void* cell() noexcept {
    std::size_t offset = (used_ + alignof(void*) - 1) & ~(alignof(void*) - 1);
    TARN_CHECK("interp", !chunks_.empty() && offset + sizeof(void*) <= chunkBytes);
    void* at = static_cast<std::byte*>(chunks_.back()) + offset;
    used_ = offset + sizeof(void*);
    return at;
  }

  // The start of the chunk that holds the piece allocated last, when it was not a large one
  // (large pieces are those over a quarter of a chunk).
  const void* lastChunk() const noexcept { return chunks_.back(); }

  // A copy of the values, which must need no destruction, in the arena.
  template <class T>
  std::span<const T> copy(std::span<const T> values) {
    static_assert(std::is_trivially_destructible_v<T> && std::is_trivially_copyable_v<T>);
    if (values.empty()) return {};
    void* room = allocate(values.size_bytes(), alignof(T));
    std::memcpy(room, values.data(), values.size_bytes());
    return {static_cast<const T*>(room), values.size()};
  }

 private:
  // Large enough that chunks are few, small enough not to weigh on a one-line program.
  static constexpr std::size_t chunkBytes = 16384;
  // What the cells of a node's two links can take after it, alignment included (see cell).
  static constexpr std::size_t cellRoom = 2 * sizeof(void*) + alignof(void*);

  // Lists `node` for destruction when it holds something to destroy. Called only where the
  // list has room, so it never allocates.
  template <class T>
  void list(T& node) noexcept {
    if constexpr (!T::destroyedWithArena) {
      if (node.needsDestruction()) {
        nodes_.push_back({&node, [](void* built) { static_cast<T*>(built)->~T(); }});
      }
    }
  }
  template <class T>
  static void destroyIfNeeded(T& node) noexcept {
    if constexpr (!T::destroyedWithArena) node.~T();
  }

  // Room for one more chunk in the list, so that adding it cannot fail once it is allocated;
  // grown by doubling (an exact reserve each time copied the list for every chunk).
  void roomForChunk() {
    if (chunks_.size() == chunks_.capacity()) chunks_.reserve(2 * chunks_.size() + 8);
  }

  void* allocate(std::size_t size, std::size_t alignment) {
    if (size > chunkBytes / 4) {
      // A large piece gets a chunk of its own, before the current one, which stays in use.
      roomForChunk();
      void* piece = ::operator new(size);
      if (chunks_.empty()) {
        chunks_.push_back(piece);
        used_ = chunkBytes;  // nothing else fits in it
      } else {
        chunks_.insert(chunks_.end() - 1, piece);
      }
      return piece;
    }
    std::size_t offset = (used_ + alignment - 1) & ~(alignment - 1);
    if (chunks_.empty() || offset + size + cellRoom > chunkBytes) {
      roomForChunk();
      chunks_.push_back(::operator new(chunkBytes));
      offset = 0;
    }
    used_ = offset + size;
    return static_cast<std::byte*>(chunks_.back()) + offset;
  }

  std::vector<void*> chunks_;
  std::size_t used_ = 0;  // bytes taken in the last chunk
  // The nodes to destroy, each with the destructor of its own type (nodes have no virtual one).
  struct Listed {
    void* node;
    void (*destroy)(void*);
  };
  std::vector<Listed> nodes_;
};

}  // namespace tarn
