#pragma once

// The native tier: an image's statements turned into x86-64 machine code for runs that no one
// observes. It computes on 64-bit values in machine registers; what it does not do itself goes
// the general way, so every output byte, message and the point of every failure are the
// interpreter's:
//   * a statement part (a CALL, one TELL item) whose values leave 64 bits, or that reads a
//     variable without a value, is done by evaluating its expression over the run's values,
//     and a check by evaluating its label expression; a run that keeps doing so (long values)
//     goes back to the interpreter;
//   * a division by a zero constant, or two COME FROMs naming one label, leaves native code at
//     the start of that part, with every value and every named label as the interpreter would
//     have them there, and the interpreter goes on from that instruction.
//
// TARN_JIT=0 in the environment turns the tier off. Where it is not built, or code cannot be
// mapped, or the program is too large to be worth it, runNative declines and nothing else changes.

#include <cstddef>
#include <cstdint>

namespace tarn {

class Run;
struct Image;

struct NativeOutcome {
  enum class Kind { declined, halted, resume };
  Kind kind;
  std::size_t at;  // resume: the instruction the interpreter goes on with
};

// Performs the run's statements from the first, after its check pass. Failures of the run leave
// it as the exceptions the interpreter raises.
NativeOutcome runNative(Run& run);

// Whether a run of the image would be taken by the tier (rather than declined at once): then
// the program's tree must stay, since the general paths evaluate it.
bool nativeTierTakes(const Image& image) noexcept;

// Whether this build has the tier and the environment leaves it on.
bool nativeTierEnabled() noexcept;

// How many runs of this process have entered native code: for tests that must know the tier
// took a program rather than declined it.
std::uint64_t nativeRunsEntered() noexcept;

}  // namespace tarn
