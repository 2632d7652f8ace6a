#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Defined in sanitizer builds, whose shadow memory does not fit under an address space limit:
// tests that run tarn under `ulimit -v` skip themselves there.
#if defined(__SANITIZE_ADDRESS__)
#define TARN_UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARN_UNDER_ADDRESS_SANITIZER 1
#endif
#endif

namespace tarn::test {

// Where the child's standard output goes.
enum class OutputTarget {
  pipe,        // captured into RunResult::out
  devFull,     // every write fails with ENOSPC
  devNull,     // a character device that is not a terminal
  closedPipe,  // a pipe whose reader is already gone: every write fails with EPIPE
  terminal,    // a pseudo-terminal in raw mode, captured into RunResult::out
};

struct RunOptions {
  std::string input;        // the child's standard input, then end of input
  bool closeInput = false;  // start the child with standard input closed instead
  OutputTarget output = OutputTarget::pipe;
  std::string directory;  // working directory; empty means the current one
  // Holds the input back until standard output contains this text (a prompt).
  std::string inputAfterOutput;
  // Closes the reading end of standard output once this many bytes have arrived (0: never).
  std::size_t closeOutputAfter = 0;
  // Kills a child that runs longer than this.
  int timeoutSeconds = 30;
};

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or 128 + signal number for a child killed by a signal
  bool timedOut = false;
};

// Runs `program` with `arguments` (not including argv[0]) and waits for it.
RunResult runProcess(const std::string& program, const std::vector<std::string>& arguments,
                     const RunOptions& options = {});

// A fresh directory under the temporary directory, removed with everything in it when the
// object goes.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  ~TemporaryDirectory();

  const std::string& path() const { return path_; }
  // Creates (or replaces) a file in the directory and returns its path.
  std::string write(const std::string& name, const std::string& contents) const;

 private:
  std::string path_;
};

}  // namespace tarn::test
