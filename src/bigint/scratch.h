#pragma once

// Scratch arrays of the digit routines: storage for one call's intermediate values, cleared
// before it is given back (on every way out, exceptions included), so that no intermediate of a
// computation outlives it in freed memory. Up to Local elements live inside the object, so short
// operands never reach the heap; longer arrays come from the heap. `zeroed` hands the array out
// zero; otherwise its contents are unspecified until written. Arrays of a megabyte and more come
// from the scratch pool (scratch_pool.h), which keeps such blocks for the next call instead of
// giving them back to the system, whose fresh pages cost a fault each on first touch.

#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

#include "bigint/digit.h"
#include "bigint/lowlevel.h"
#include "bigint/scratch_pool.h"
#include "bigint/wipe.h"

namespace tarn {

// Arrays at least this long (in bytes) come from the scratch pool.
inline constexpr std::size_t pooledBytes = std::size_t{1} << 20;

template <class T, std::size_t Local = 0>
class Scratch {
 public:
  Scratch() noexcept = default;
  explicit Scratch(std::size_t n, bool zeroed = false) : size_(n) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (n <= Local) {
      data_ = local_;
      if (zeroed) clearFront(n);
    } else if (n * sizeof(T) >= pooledBytes) {
      pooled_ = std::make_unique<PooledBlock>(n * sizeof(T));
      data_ = pooled_->as<T>();
      if (zeroed) std::memset(static_cast<void*>(data_), 0, n * sizeof(T));
    } else if (zeroed) {
      heap_ = std::make_unique<T[]>(n);  // value-initialised: zero
      data_ = heap_.get();
    } else {
      heap_ = std::make_unique_for_overwrite<T[]>(n);
      data_ = heap_.get();
    }
  }
  // Moves hand the heap array over; only arrays without an inline part move.
  Scratch(Scratch&& other) noexcept requires(Local == 0)
      : size_(std::exchange(other.size_, 0)),
        data_(std::exchange(other.data_, nullptr)),
        heap_(std::move(other.heap_)),
        pooled_(std::move(other.pooled_)) {}
  Scratch& operator=(Scratch&& other) noexcept requires(Local == 0) {
    if (this != &other) {
      release();
      size_ = std::exchange(other.size_, 0);
      data_ = std::exchange(other.data_, nullptr);
      heap_ = std::move(other.heap_);
      pooled_ = std::move(other.pooled_);
    }
    return *this;
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() { release(); }

  T* data() noexcept { return data_; }
  const T* data() const noexcept { return data_; }
  T& operator[](std::size_t i) noexcept { return data_[i]; }
  const T& operator[](std::size_t i) const noexcept { return data_[i]; }
  std::size_t size() const noexcept { return size_; }
  // Forgets the elements from `length` on, clearing them now (the memory stays allocated).
  void shrink(std::size_t length) noexcept {
    if (length >= size_) return;
    wipeBytes(data_ + length, (size_ - length) * sizeof(T));
    size_ = length;
  }

 private:
  void clearFront(std::size_t n) noexcept {
    // Digits through zeroDigits rather than an inline loop or memset: for these short arrays
    // GCC would inline "rep stos", whose start-up costs more than the whole clearing.
    if constexpr (std::is_same_v<T, Digit>) {
      lowlevel::zeroDigits(local_, n);
    } else {
      for (std::size_t i = 0; i < n; ++i) local_[i] = T{};
    }
  }
  void release() noexcept {
    if (data_ == nullptr) return;
    if (data_ == local_) {
      clearFront(size_);
      // The clearing of an object about to die is a dead store the optimiser may drop; the
      // empty asm statement that reads the memory keeps it.
#if defined(__GNUC__) || defined(__clang__)
      __asm__ __volatile__("" : : "r"(local_) : "memory");
#endif
    } else if (pooled_) {
      pooled_.reset();  // the pool clears the block
    } else {
      wipeBytes(data_, size_ * sizeof(T));
    }
  }

  std::size_t size_ = 0;
  T* data_ = nullptr;
  std::unique_ptr<T[]> heap_;
  std::unique_ptr<PooledBlock> pooled_;
  T local_[Local == 0 ? 1 : Local];
};

// The digit array most callers want.
using ScratchDigits = Scratch<Digit>;

}  // namespace tarn
