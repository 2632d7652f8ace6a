#pragma once

// Memory for generated machine code. It is mapped writable, filled, then turned executable and
// read-only in one step; it is never writable and executable at the same time. Where the system
// refuses either step (no memory, a policy against executable mappings), the buffer says so and
// the caller runs without native code.

#include <cstddef>
#include <cstdint>

namespace tarn::native {

class CodeBuffer {
 public:
  CodeBuffer() noexcept = default;
  CodeBuffer(const CodeBuffer&) = delete;
  CodeBuffer& operator=(const CodeBuffer&) = delete;
  ~CodeBuffer();

  // Maps `size` bytes, rounded up to whole pages, readable and writable. False when the mapping
  // fails.
  bool map(std::size_t size) noexcept;
  // The writable bytes, until seal(); null before map() or after a failure.
  std::uint8_t* writable() noexcept { return executable_ ? nullptr : base_; }
  std::size_t size() const noexcept { return size_; }
  // Makes the bytes read-only and executable. False when the system refuses; the buffer is then
  // released and must not be run.
  bool seal() noexcept;
  // The start of the code, once sealed.
  const std::uint8_t* code() const noexcept { return executable_ ? base_ : nullptr; }

 private:
  void release() noexcept;

  std::uint8_t* base_ = nullptr;
  std::size_t size_ = 0;
  bool executable_ = false;
};

}  // namespace tarn::native
