// The debug adapter's message handling: the fuzz bytes up to the first separator (NUL 0xFF NUL)
// are a Tarn source, written to a file of the harness's; the rest is a sequence of message
// bodies, one a line, in which "$P" stands for that file's path. Each body goes to the session
// as the adapter's reader would hand it over; the program runs on its own thread meanwhile, and
// the session is shut down at the end. Every body must get an answer without a crash, and the
// run must end when asked to.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "driver/dap/dap_session.h"
#include "memory_cap.h"

namespace tarn::fuzz {
namespace {

constexpr std::string_view inputSeparator{"\0\xFF\0", 3};
constexpr std::size_t largestAllocation = 1 << 20;
constexpr std::size_t totalAllocation = 1 << 26;

const std::string& sourcePath() {
  static const std::string path = "/tmp/tarn-dap-fuzz-" + std::to_string(::getpid()) + ".tn";
  return path;
}

void writeSource(std::string_view source) {
  std::FILE* file = std::fopen(sourcePath().c_str(), "wb");
  if (!file) std::abort();
  std::fwrite(source.data(), 1, source.size(), file);
  std::fclose(file);
}

std::string withPath(std::string_view body) {
  std::string text(body);
  for (std::size_t at = text.find("$P"); at != std::string::npos; at = text.find("$P", at))
    text.replace(at, 2, sourcePath());
  return text;
}

}  // namespace
}  // namespace tarn::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarn::fuzz;
  static const int sink = ::open("/dev/null", O_WRONLY);
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t split = bytes.find(inputSeparator);
  writeSource(bytes.substr(0, split));
  std::string_view messages = split == std::string_view::npos
                                  ? std::string_view()
                                  : bytes.substr(split + inputSeparator.size());
  MemoryCap::arm(largestAllocation, totalAllocation);
  {
    auto session = std::make_unique<tarn::DapSession>(sink);
    while (!messages.empty() && !session->finished()) {
      const std::size_t end = messages.find('\n');
      session->handle(withPath(messages.substr(0, end)));
      messages = end == std::string_view::npos ? std::string_view() : messages.substr(end + 1);
    }
    // A run that would not stop between statements within the time is a finding.
    if (!session->shutDown(10.0)) {
      std::fprintf(stderr, "the run did not end when asked to\n");
      std::abort();
    }
  }
  MemoryCap::disarm();
  return 0;
}
