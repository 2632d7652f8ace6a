#pragma once

// The state native code works on while it runs, and the out-of-line calls it makes for what it
// does not do itself. The generated code reaches these fields by their offsets, so the struct
// stays standard-layout.
//
// Ownership: during a native run the slots are the variables' values, and `named`, `naming` and
// `namingXor` say which COME FROM names which label; the Variable objects and the program's label
// index are brought up to date from them before any code that reads those runs (the general
// paths' evaluations read the variables they need) and when the run leaves native code
// (writeBack). Renaming a label on every pass of a loop is the common case that keeps the index
// out of the loop.

#include <cstdint>
#include <exception>
#include <vector>

#include "interp/code.h"

namespace tarn {
class ComeFromStatement;
class Variable;
struct MachineRun;
}  // namespace tarn

namespace tarn::native {

// What a slot holds: no value yet, a value of 64 bits in `value`, or a longer value, which only
// the Variable holds (native code never computes with it).
enum class SlotKind : std::int64_t { missing = 0, small = 1, elsewhere = 2 };

struct Slot {
  std::int64_t value;
  SlotKind kind;
};

// A statement part done the general way when its values leave the native path: its expression's
// instructions as a lone expression (ending with Opcode::result), and what becomes of the value.
struct SlowPart {
  std::vector<Instruction> code;
  std::uint32_t target;              // the slot stored into, or `tells` for a TELL item
  std::vector<std::uint32_t> reads;  // the slots the expression reads
  static constexpr std::uint32_t tells = UINT32_MAX;
};

struct NativeContext {
  Slot* slots;
  std::int32_t* named;
  std::int64_t* spill;  // temporaries beyond those kept in registers
  MachineRun* run;
  const std::vector<Variable*>* variables;  // by slot
  std::exception_ptr failure;               // set by a call that failed
  // By COME FROM: the slots its label expression reads.
  const std::vector<std::vector<std::uint32_t>>* reads;
  const std::vector<SlowPart>* slowParts;
  // By label: where native code goes after the label's statement. The code after it while no
  // COME FROM names the label, the COME FROM's statement while one does, and back to the
  // interpreter (which fails there) while two or more do; kept by pointLabel.
  const void** labelJumps;
  const void* const* afterLabel;
  const void* const* leaveAtLabel;
  const void* const* comeFromEntry;
  // By label: how many COME FROMs name it, and the exclusive or of their numbers, which is the
  // one naming it while the count is 1.
  std::uint32_t* naming;
  std::uint32_t* namingXor;
};

// The calls native code makes. Each returns 0, or 1 after storing the failure in the context
// (native frames have no unwind tables, so no exception may pass through them).
extern "C" {
// Records that COME FROM `comeFrom` names `label` (or none).
int tarnNativeRename(NativeContext* context, std::uint32_t comeFrom, std::int32_t label) noexcept;
// The label expression of `comeFrom` gave `value`, which is no label.
int tarnNativeNoLabel(NativeContext* context, std::uint32_t comeFrom, std::int64_t value) noexcept;
// Checks `comeFrom` the general way: its label expression evaluated by the interpreter over the
// variables' values, whatever their sizes.
int tarnNativeSlowCheck(NativeContext* context, std::uint32_t comeFrom) noexcept;
// The label number of a 64-bit value, or none.
std::int32_t tarnNativeFindLabel(NativeContext* context, std::int64_t value) noexcept;
// Performs a statement part the general way (see SlowPart).
int tarnNativeSlowPart(NativeContext* context, std::uint32_t part) noexcept;
// TELL of a 64-bit value.
int tarnNativeTell(NativeContext* context, std::int64_t value) noexcept;
// ASK into the variable of `slot`.
int tarnNativeAsk(NativeContext* context, std::uint32_t slot) noexcept;
}

// Sets the label's entry of labelJumps from `naming` and `namingXor`.
void pointLabel(NativeContext& context, std::int32_t label) noexcept;

// Brings the Variable objects up to date from the slots, and the label index and the
// interpreter's jumps from `named`.
void writeBack(NativeContext& context) noexcept;

}  // namespace tarn::native
