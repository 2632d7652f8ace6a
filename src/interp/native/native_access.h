#pragma once

// The parts of a Run that the native tier works on: its registers, its naming and its I/O. The
// one door into them, so that the run's state keeps its one owner.

#include "interp/run.h"

namespace tarn {

struct NativeAccess {
  static RegisterFile& registers(Run& run) noexcept { return run.registers_; }
  static LabelNaming& naming(Run& run) noexcept { return run.naming_; }
  static ExecutionContext& context(Run& run) noexcept { return run.context_; }
};

}  // namespace tarn
