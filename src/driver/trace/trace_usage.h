#pragma once

#include <string_view>

namespace tarn {

// tarn-trace's usage text, ending with a line feed; shown with the exit status usageStatus, or 0
// when --help asked for it.
std::string_view traceUsageText();

}  // namespace tarn
