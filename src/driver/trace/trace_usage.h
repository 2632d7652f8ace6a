#pragma once

#include <string_view>

namespace tarn {

// tarn-trace's usage text, ending with a line feed; shown with the exit status usageStatus.
std::string_view traceUsageText();

}  // namespace tarn
