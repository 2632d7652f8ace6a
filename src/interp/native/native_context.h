#pragma once

// The state native code works on while it runs, and the out-of-line calls it makes for what it
// does not do itself. The generated code reaches these fields by their offsets, so the struct
// stays standard-layout.
//
// Native code reads and writes the run's register file itself, so the run's values are always
// the registers'. Which COME FROM names which label is kept here while native code runs
// (`named`, `naming`, `namingXor`, `labelJumps`) and handed to the run's LabelNaming when it
// leaves (finishNative): a loop whose labels move on every pass then renames without touching
// the run's lists.

#include <cstdint>
#include <exception>
#include <vector>

namespace tarn {
class Run;
class Statement;
class Expression;
}  // namespace tarn

namespace tarn::native {

// A statement part done the general way when its values leave the native path: the CALL's
// expression stored into `target`, or a TELL item written.
struct SlowPart {
  const Expression* expression;
  std::uint32_t target;  // a variable register, or `tells`
  static constexpr std::uint32_t tells = UINT32_MAX;
};

struct NativeContext {
  Run* run;
  std::exception_ptr failure;  // set by a call that failed
  const std::vector<SlowPart>* slowParts;
  // Slow parts left before the run goes back to the interpreter for good: a program that works
  // on long values spends its time in the general paths, which the interpreter takes faster.
  std::uint32_t slowBudget;
  // By COME FROM: the label it names, or noLabel.
  std::uint32_t* named;
  // By label: how many COME FROMs name it, and the exclusive or of their numbers, which is the
  // one naming it while the count is 1.
  std::uint32_t* naming;
  std::uint32_t* namingXor;
  // By label: where native code goes after the label's statement: the code after it while no
  // COME FROM names the label, the COME FROM's statement while one does, and back to the
  // interpreter (which fails there) while two or more do; kept by pointLabel.
  const void** labelJumps;
  const void* const* afterLabel;
  const void* const* leaveAtLabel;
  const void* const* comeFromEntry;
};

// The calls native code makes. Each returns 0, or 1 after storing the failure in the context
// (native frames have no unwind tables, so no exception may pass through them).
extern "C" {
// Records that COME FROM `comeFrom` names `label` (or noLabel).
int tarnNativeRename(NativeContext* context, std::uint32_t comeFrom, std::uint32_t label) noexcept;
// The label expression of `comeFrom` gave `value`, which is no label.
int tarnNativeNoLabel(NativeContext* context, std::uint32_t comeFrom, std::int64_t value) noexcept;
// Checks `comeFrom` the general way: its label expression evaluated over the run's values,
// whatever their sizes.
int tarnNativeSlowCheck(NativeContext* context, std::uint32_t comeFrom) noexcept;
// The label number of a 64-bit value, or noLabel.
std::uint32_t tarnNativeFindLabel(NativeContext* context, std::int64_t value) noexcept;
// Performs a statement part the general way (see SlowPart); 2, doing nothing, once the slow
// budget is spent.
int tarnNativeSlowPart(NativeContext* context, std::uint32_t part) noexcept;
// TELL of a 64-bit value.
int tarnNativeTell(NativeContext* context, std::int64_t value) noexcept;
// ASK into variable register `target`.
int tarnNativeAsk(NativeContext* context, std::uint32_t target) noexcept;
}

// Sets the label's entry of labelJumps from `naming` and `namingXor`.
void pointLabel(NativeContext& context, std::uint32_t label) noexcept;

}  // namespace tarn::native
