#pragma once

// Large scratch blocks kept between the huge products, so that a run of them (a Newton
// iteration, a power by squaring) works in memory it has already touched instead of taking
// fresh pages, and their faults, on every call. A block is cleared when it is given back, as
// every scratch array of the library is, and the pool keeps at most a few of them, within a
// byte cap; blocks beyond it go back to the system.

#include <cstddef>

namespace tarn {

class PooledBlock {
 public:
  // At least `bytes` of memory aligned to 64 bytes, contents unspecified.
  explicit PooledBlock(std::size_t bytes);
  ~PooledBlock();
  PooledBlock(const PooledBlock&) = delete;
  PooledBlock& operator=(const PooledBlock&) = delete;

  void* data() const noexcept { return data_; }
  template <class T>
  T* as() const noexcept {
    return static_cast<T*>(data_);
  }

 private:
  std::size_t used_;  // the bytes asked for: the part to clear
  void* data_;
  std::size_t bytes_;
};

}  // namespace tarn
