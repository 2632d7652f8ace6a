#pragma once

// The native tier: a program's instructions turned into x86-64 machine code for runs that no one
// observes. It computes on 64-bit values in machine registers; whatever it does not do itself (a
// longer value, a variable without a value where that is a failure, a division by zero, two COME
// FROMs naming one label) makes it leave its code at the start of the statement part where that
// happens, with every value and every label named as the interpreter would have them there, and
// the interpreter goes on from that instruction. So every output byte, message and the point of
// every failure are the interpreter's.
//
// TARN_JIT=0 in the environment turns the tier off. Where it is not built, or code cannot be
// mapped, or the program is too large to be worth it, runNative declines and nothing else changes.

#include <cstddef>
#include <cstdint>

namespace tarn {

struct MachineRun;

struct NativeOutcome {
  enum class Kind { declined, halted, resume };
  Kind kind;
  std::size_t at;  // resume: the instruction the interpreter goes on with
};

// Runs the program's instructions from the first, after the check pass has run. Failures of the
// run leave it as the exceptions the interpreter raises.
NativeOutcome runNative(MachineRun& run);

// Whether this build has the tier and the environment leaves it on.
bool nativeTierEnabled() noexcept;

// How many runs of this process have entered native code: for tests that must know the tier
// took a program rather than declined it.
std::uint64_t nativeRunsEntered() noexcept;

}  // namespace tarn
