/*
 * Reports a failed TARN_CHECK on stderr, then ends the process.
 */
#include "bigint/check.h"

#include <cstdio>
#include <cstdlib>

namespace tarn {

void internalCheckFailed(const char* module, const char* condition, const char* file,
                         int line) noexcept {
  std::fprintf(stderr, "tarn: internal check failed in module %s: %s (%s:%d)\n", module, condition,
               file, line);
  // abort() need not flush streams, so a buffered report could be lost.
  std::fflush(stderr);
  std::abort();
}

}  // namespace tarn
