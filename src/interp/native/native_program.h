#pragma once

// An image's statements compiled to machine code (see native_tier.h), with the tables the code
// reads while it runs.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "interp/native/code_buffer.h"
#include "interp/native/native_context.h"

namespace tarn {
struct Image;
}  // namespace tarn

namespace tarn::native {

// Past these the tier declines: a program that large is mostly straight-line code, which gains
// nothing from compiling (compiling takes about as long as interpreting a statement once: 0.35 us
// an instruction), and the generated code must stay well inside its buffer.
inline constexpr std::size_t instructionLimit = std::size_t{1} << 12;
inline constexpr std::size_t codeSizeLimit = std::size_t{1} << 28;

// What native code returns when it leaves: halted, failed (the failure is in the context), or a
// non-negative instruction index at which the interpreter goes on.
inline constexpr std::int64_t exitHalted = -1;
inline constexpr std::int64_t exitFailed = -2;

// Whether compile() can take the image, from its size and shape alone.
bool worthCompiling(const Image& image) noexcept;

class NativeProgram {
 public:
  // The image's statements compiled, or null when the tier declines them. The image must
  // outlive the result.
  static std::unique_ptr<NativeProgram> compile(const Image& image);

  const std::vector<SlowPart>& slowParts() const noexcept { return slowParts_; }
  std::size_t codeSize() const noexcept { return codeSize_; }
  const std::vector<const void*>& afterLabel() const noexcept { return afterLabel_; }
  const std::vector<const void*>& leaveAtLabel() const noexcept { return leaveAtLabel_; }
  const std::vector<const void*>& comeFromEntry() const noexcept { return comeFromEntry_; }

  // Runs the code over `registers` (the run's register file).
  std::int64_t enter(NativeContext& context, void* registers) const noexcept {
    return entry_(&context, registers);
  }

 private:
  friend class Generator;
  using Entry = std::int64_t (*)(NativeContext*, void*);

  CodeBuffer buffer_;
  Entry entry_ = nullptr;
  std::size_t codeSize_ = 0;
  std::vector<SlowPart> slowParts_;
  // Label numbers by value - labelFrom_, when the 64-bit labels lie close enough together.
  std::vector<std::uint32_t> labelTable_;
  std::int64_t labelFrom_ = 0;
  // By label: the code after its statement, and the way back to the interpreter at its
  // statementEnd; by COME FROM: the code of its statement. A run's jump table is made of these
  // (see NativeContext::labelJumps).
  std::vector<const void*> afterLabel_;
  std::vector<const void*> leaveAtLabel_;
  std::vector<const void*> comeFromEntry_;
};

}  // namespace tarn::native
