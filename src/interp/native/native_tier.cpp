#include "interp/native/native_tier.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "interp/native/native_access.h"
#include "interp/native/native_context.h"
#include "interp/native/native_program.h"
#include "interp/run.h"

namespace tarn {

namespace {
std::atomic<std::uint64_t> runsEntered{0};

// Slow statement parts a run may take before it goes back to the interpreter: enough for a
// loop's set-up to read long input, few enough that a program on long values loses nothing.
constexpr std::uint32_t slowPartBudget = 256;
}  // namespace

bool nativeTierEnabled() noexcept {
  const char* setting = std::getenv("TARN_JIT");
  return setting == nullptr || std::strcmp(setting, "0") != 0;
}

std::uint64_t nativeRunsEntered() noexcept {
  return runsEntered.load(std::memory_order_relaxed);
}

bool nativeTierTakes(const Image& image) noexcept {
  return nativeTierEnabled() && native::worthCompiling(image);
}

NativeOutcome runNative(Run& run) {
  using namespace native;
  if (!nativeTierEnabled()) return {NativeOutcome::Kind::declined, 0};
  const Image& image = run.image();
  const auto comeFroms = static_cast<std::uint32_t>(image.checkStarts.size());
  const std::size_t labels = image.labelEnds.size();
  // Memory short while preparing is one more reason to let the interpreter run.
  std::unique_ptr<NativeProgram> program;
  std::vector<std::uint32_t> named, naming, namingXor;
  std::vector<const void*> labelJumps;
  try {
    program = NativeProgram::compile(image);
    if (!program) return {NativeOutcome::Kind::declined, 0};
    named.resize(comeFroms);
    naming.resize(labels);
    namingXor.resize(labels);
    labelJumps.resize(labels);
  } catch (const std::bad_alloc&) {
    return {NativeOutcome::Kind::declined, 0};
  }

  LabelNaming& runNaming = NativeAccess::naming(run);
  for (std::uint32_t comeFrom = 0; comeFrom < comeFroms; ++comeFrom) {
    named[comeFrom] = runNaming.named(comeFrom);
    if (named[comeFrom] == noLabel) continue;
    ++naming[named[comeFrom]];
    namingXor[named[comeFrom]] ^= comeFrom;
  }
  NativeContext context{&run,
                        nullptr,
                        &program->slowParts(),
                        slowPartBudget,
                        named.data(),
                        naming.data(),
                        namingXor.data(),
                        labelJumps.data(),
                        program->afterLabel().data(),
                        program->leaveAtLabel().data(),
                        program->comeFromEntry().data()};
  for (std::uint32_t label = 0; label < labels; ++label) pointLabel(context, label);

  runsEntered.fetch_add(1, std::memory_order_relaxed);
  const std::int64_t exit = program->enter(context, NativeAccess::registers(run).data());
  // The run's naming takes over where native code leaves it.
  for (std::uint32_t comeFrom = 0; comeFrom < comeFroms; ++comeFrom)
    runNaming.name(comeFrom, named[comeFrom]);
  if (exit == exitFailed) std::rethrow_exception(context.failure);
  if (exit == exitHalted) return {NativeOutcome::Kind::halted, 0};
  return {NativeOutcome::Kind::resume, static_cast<std::size_t>(exit)};
}

}  // namespace tarn
