#include "interp/native/native_tier.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "interp/label_index.h"
#include "interp/machine.h"
#include "interp/native/native_context.h"
#include "interp/native/native_program.h"
#include "interp/variable.h"

namespace tarn {

bool nativeTierEnabled() noexcept {
  const char* setting = std::getenv("TARN_JIT");
  return setting == nullptr || std::strcmp(setting, "0") != 0;
}

namespace {
std::atomic<std::uint64_t> runsEntered{0};
}  // namespace

std::uint64_t nativeRunsEntered() noexcept {
  return runsEntered.load(std::memory_order_relaxed);
}

NativeOutcome runNative(MachineRun& run) {
  using namespace native;
  if (run.observer != nullptr || !nativeTierEnabled()) return {NativeOutcome::Kind::declined, 0};
  const std::unique_ptr<NativeProgram> program = NativeProgram::compile(run);
  if (!program) return {NativeOutcome::Kind::declined, 0};

  const std::vector<Variable*>& variables = program->variables();
  std::vector<Slot> slots(variables.size());
  for (std::size_t i = 0; i < variables.size(); ++i) {
    const Variable& variable = *variables[i];
    slots[i] = !variable.hasValue() ? Slot{0, SlotKind::missing}
               : variable.isSmall() ? Slot{variable.smallValue(), SlotKind::small}
                                    : Slot{0, SlotKind::elsewhere};
  }
  std::vector<std::int32_t> named(run.comeFroms.size());
  for (std::uint32_t comeFrom = 0; comeFrom < named.size(); ++comeFrom)
    named[comeFrom] = run.labels.named(comeFrom);
  std::vector<std::int64_t> spill(program->spillCount());
  const std::size_t labels = run.labels.labels().size();
  std::vector<const void*> labelJumps(labels);
  std::vector<std::uint32_t> naming(labels), namingXor(labels);
  for (std::uint32_t comeFrom = 0; comeFrom < named.size(); ++comeFrom) {
    if (named[comeFrom] == LabelIndex::none) continue;
    ++naming[static_cast<std::uint32_t>(named[comeFrom])];
    namingXor[static_cast<std::uint32_t>(named[comeFrom])] ^= comeFrom;
  }
  NativeContext context{slots.data(),
                        named.data(),
                        spill.data(),
                        &run,
                        &variables,
                        nullptr,
                        &program->reads(),
                        &program->slowParts(),
                        labelJumps.data(),
                        program->afterLabel().data(),
                        program->leaveAtLabel().data(),
                        program->comeFromEntry().data(),
                        naming.data(),
                        namingXor.data()};
  for (std::size_t label = 0; label < labelJumps.size(); ++label)
    pointLabel(context, static_cast<std::int32_t>(label));

  runsEntered.fetch_add(1, std::memory_order_relaxed);
  const std::int64_t exit = program->enter(context);
  writeBack(context);
  if (exit == exitFailed) std::rethrow_exception(context.failure);
  if (exit == exitHalted) return {NativeOutcome::Kind::halted, 0};
  return {NativeOutcome::Kind::resume, static_cast<std::size_t>(exit)};
}

}  // namespace tarn
