#pragma once

// Internal consistency checks of the integer library. A failed check is a programming error that
// no input can cause, so it aborts with a report naming the module. The checks exist in checked
// and sanitizer builds (TARN_INTERNAL_CHECKS) and compile to nothing in release builds: the
// condition is not evaluated, only type-checked.

namespace tarn {

[[noreturn]] void internalCheckFailed(const char* module, const char* condition, const char* file,
                                      int line) noexcept;

#if defined(TARN_INTERNAL_CHECKS)
inline constexpr bool internalChecksEnabled = true;
#define TARN_CHECK(module, condition)                                      \
  do {                                                                     \
    if (!(condition)) [[unlikely]]                                         \
      ::tarn::internalCheckFailed(module, #condition, __FILE__, __LINE__); \
  } while (false)
#else
inline constexpr bool internalChecksEnabled = false;
#define TARN_CHECK(module, condition) \
  do {                                \
    (void)sizeof(!(condition));       \
  } while (false)
#endif

}  // namespace tarn
