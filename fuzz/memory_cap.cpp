// The replaceable global allocation functions, all of them, so that none of the sanitizer
// runtime's is linked alongside; they allocate with malloc, which the sanitizer still checks.

#include "memory_cap.h"

#include <cstdlib>
#include <new>

namespace tarn::fuzz {
namespace {

// Routes the global new operators through one allocate function, which charges each request
// against a budget while the cap is armed. The four variables here are the whole state: arm sets
// them, allocate spends the budget and records refusals, and disarm only stops the checking. The
// throwing forms turn a null result into std::bad_alloc, and the nothrow forms hand it back.
bool armed = false;
bool refusedOne = false;
std::size_t largest = 0;
std::size_t remaining = 0;

void* allocate(std::size_t size, std::size_t alignment) {
  if (armed) {
    // After arm(100, 150), a request for 100 leaves 50, one for 60 is refused without being
    // charged, and one for 50 still fits.
    if (size > largest || size > remaining) {
      refusedOne = true;
      return nullptr;
    }
    // Deletes never give bytes back, so the budget limits the total requested, not the memory in
    // use.
    remaining -= size;
  }
  // malloc(0) may return null, which would look like a failure, and operator new must return a
  // non-null pointer even for size 0.
  if (size == 0) size = 1;
  // malloc already guarantees this alignment; only stricter requests need posix_memalign.
  if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
  void* memory = nullptr;
  return ::posix_memalign(&memory, alignment, size) == 0 ? memory : nullptr;
}

void* allocateOrThrow(std::size_t size, std::size_t alignment) {
  void* memory = allocate(size, alignment);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

}  // namespace

void MemoryCap::arm(std::size_t largestAllocation, std::size_t totalAllocation) noexcept {
  largest = largestAllocation;
  remaining = totalAllocation;
  refusedOne = false;
  armed = true;
}
// refusedOne is left alone, so refused() can still be asked after disarming.
void MemoryCap::disarm() noexcept {
  armed = false;
}
bool MemoryCap::refused() noexcept {
  return refusedOne;
}

}  // namespace tarn::fuzz

using tarn::fuzz::allocate;
using tarn::fuzz::allocateOrThrow;
constexpr std::size_t plain = alignof(std::max_align_t);

void* operator new(std::size_t size) {
  return allocateOrThrow(size, plain);
}
void* operator new[](std::size_t size) {
  return allocateOrThrow(size, plain);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size, plain);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size, plain);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<std::size_t>(alignment));
}

// Memory from malloc and from posix_memalign is released by free alike, so every delete form can
// ignore its size and alignment.
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(memory);
}
