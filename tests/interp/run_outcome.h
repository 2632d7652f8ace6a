#pragma once

// How a test's run went, as one string that tests compare: the output, then "|" and how the run
// ended: "end", "Error: " and the failure's message, or "limit" when the output limit stopped it.

#include <string>
#include <utility>

#include "bigint/exception.h"
#include "interp/memory_io.h"

namespace tarn::test {

// `run` performs the program against `io`; a parse inside it that fails counts as its error.
template <class Run>
std::string runOutcome(MemoryIo& io, Run&& run) {
  std::string end;
  try {
    std::forward<Run>(run)();
    end = "end";
  } catch (const Exception& failure) {
    end = "Error: " + failure.message();
  } catch (const OutputLimitReached&) {
    end = "limit";
  }
  return io.output + "|" + end;
}

}  // namespace tarn::test
