// Whole programs: a run may end normally or with one of tarn's exceptions, the messages the user
// would see; the harness stops runs that go on too long, write too much or use too much memory.
// Anything else is a finding. A run that ends within its budgets is run again without an
// observer, by the loop users run, which must write the same bytes and end the same way.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "program_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [source, input] = tarn::fuzz::splitProgramBytes(data, size);
  const std::optional<tarn::fuzz::Outcome> observed =
      tarn::fuzz::runWithinBudgets(source, input, true);
  if (!observed) return 0;
  // Ended within the budgets: the unobserved run takes the same steps.
  const std::optional<tarn::fuzz::Outcome> unobserved =
      tarn::fuzz::runWithinBudgets(source, input, false);
  if (!unobserved) return 0;
  if (unobserved->output != observed->output || unobserved->end != observed->end) {
    std::fprintf(stderr, "the run without observer differs: \"%s\" against \"%s\"\n",
                 unobserved->end.c_str(), observed->end.c_str());
    std::abort();
  }
  return 0;
}
