/*
 * Takes one page mapping through its states: map() obtains it, seal() switches its protection, and
 * release() unmaps it and resets the fields, so the destructor, a repeated map() and a failed
 * seal() share one way back to empty.
 */
#include "interp/native/code_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

namespace tarn::native {

CodeBuffer::~CodeBuffer() {
  release();
}

bool CodeBuffer::map(std::size_t size) noexcept {
  release();
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  if (size == 0 || size > (std::size_t{1} << 40)) return false;
  // Rounds up to whole pages: with 4096-byte pages, 5000 becomes 8192.
  const std::size_t rounded = (size + page - 1) / page * page;
  void* mapped = mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return false;
  base_ = static_cast<std::uint8_t*>(mapped);
  size_ = rounded;
  return true;
}

bool CodeBuffer::seal() noexcept {
  if (base_ == nullptr || executable_) return false;
  if (mprotect(base_, size_, PROT_READ | PROT_EXEC) != 0) {
    release();
    return false;
  }
  executable_ = true;
  return true;
}

void CodeBuffer::release() noexcept {
  if (base_ != nullptr) munmap(base_, size_);
  base_ = nullptr;
  size_ = 0;
  executable_ = false;
}

}  // namespace tarn::native
