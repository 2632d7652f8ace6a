#pragma once

#include <string>
#include <string_view>

namespace tarn {

// The name with the default extension "tn" added when it has none. The extension is what follows
// the last "." of the final path component; an empty one (a name ending in ".") counts as none.
std::string withDefaultExtension(std::string_view fileName);

// The whole file as bytes. Throws Exception "<name>: <system's description>" when it cannot be
// read, a directory included.
std::string readSourceFile(const std::string& fileName);

}  // namespace tarn
