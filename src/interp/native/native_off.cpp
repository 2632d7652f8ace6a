#include "interp/native/native_tier.h"

// The build for a system without the native tier: every run is the interpreter's.

namespace tarn {

NativeOutcome runNative(Run&) {
  return {NativeOutcome::Kind::declined, 0};
}

bool nativeTierTakes(const Image&) noexcept {
  return false;
}

bool nativeTierEnabled() noexcept {
  return false;
}

std::uint64_t nativeRunsEntered() noexcept {
  return 0;
}

}  // namespace tarn
