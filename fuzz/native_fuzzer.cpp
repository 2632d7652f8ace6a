// The native tier against the interpreter: a program whose observed run ends within the
// harness's budgets is run again twice without an observer, with the native tier on and off;
// the two must write the same bytes and end the same way. Runs the harness stops are left
// alone; any difference is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "program_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tarn::fuzz::Outcome;
  const auto [source, input] = tarn::fuzz::splitProgramBytes(data, size);
  if (!tarn::fuzz::runWithinBudgets(source, input, true)) return 0;
  unsetenv("TARN_JIT");
  const std::optional<Outcome> native = tarn::fuzz::runWithinBudgets(source, input, false);
  setenv("TARN_JIT", "0", 1);
  const std::optional<Outcome> interpreter = tarn::fuzz::runWithinBudgets(source, input, false);
  unsetenv("TARN_JIT");
  if (!native || !interpreter) return 0;
  if (native->output != interpreter->output || native->end != interpreter->end) {
    std::fprintf(stderr,
                 "the tiers differ:\n  native: %zu bytes, %s\n  interpreter: %zu bytes, %s\n",
                 native->output.size(), native->end.c_str(), interpreter->output.size(),
                 interpreter->end.c_str());
    std::abort();
  }
  return 0;
}
