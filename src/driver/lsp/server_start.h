#pragma once

// The command line and standard streams of a protocol server that talks on standard input and
// output: --stdio is accepted (editors pass it) and changes nothing, --help and --version are
// answered, anything else is a usage error.

#include <optional>
#include <string_view>

namespace tarn {

// Reads the options and readies the streams. Returns the status to end the process with at once,
// or none when the server is to start. `name` is the program's name, as its usage and version
// lines show it; `summary` is the usage text's first line, with its line end.
std::optional<int> startServer(int argc, char** argv, std::string_view name,
                               std::string_view summary);

}  // namespace tarn
