#pragma once

#include <string_view>

namespace tarn {

// The text shown for a command line that does not fit, ending with a line feed.
std::string_view usageText();

// The exit status that goes with the usage text.
inline constexpr int usageStatus = 113;

}  // namespace tarn
