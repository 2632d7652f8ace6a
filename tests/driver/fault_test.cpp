// Hostile surroundings for the tarn executable: a reader that leaves, a source it may not read,
// a source too big for any buffer, a BLANK of four billion line feeds and a memory limit. Each
// case checks the whole outcome: the output written before the fault, the one error line and
// the status.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "driver/process.h"

namespace tarn {
namespace {

using test::RunOptions;
using test::RunResult;

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Runs a shell command line with the tarn executable as $0, in `directory`.
RunResult shell(const std::string& directory, const std::string& commandLine) {
  RunOptions options;
  options.directory = directory;
  options.timeoutSeconds = 60;
  return test::runProcess("/bin/bash", {"-c", commandLine, TARN_EXECUTABLE}, options);
}

struct Usage {
  int status = -1;
  double seconds = 0;
  long peakKilobytes = 0;
};

// Runs tarn with standard output on /dev/null and reports its peak resident set, which only the
// parent that waits for the child can see.
Usage runToNull(const std::string& directory, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  std::string program = TARN_EXECUTABLE;
  argv.push_back(program.data());
  std::vector<std::string> copies = arguments;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_WRONLY);
    if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0 || ::chdir(directory.c_str()) != 0) _exit(127);
    ::alarm(120);  // a hang fails the test instead of stalling it
    ::execv(program.c_str(), argv.data());
    _exit(127);
  }
  Usage usage;
  if (pid < 0) return usage;
  int status = 0;
  rusage resources{};
  while (::wait4(pid, &status, 0, &resources) < 0 && errno == EINTR) {
  }
  usage.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  usage.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  usage.peakKilobytes = resources.ru_maxrss;
  return usage;
}

class Faults : public ::testing::Test {
 protected:
  const std::string& directory() const { return directory_.path(); }
  std::string source(const std::string& name, const std::string& text) {
    return directory_.write(name, text);
  }

 private:
  test::TemporaryDirectory directory_;
};

TEST_F(Faults, ReaderThatLeavesAfterOneByte) {
  // A real pipeline: `head` exits after the first byte and the next write fails.
  source("forever.tn", "COME FROM 1 1 TELL \"yes\" NEXT");
  RunResult result =
      shell(directory(), "set -o pipefail; \"$0\" forever 2>err | head -c 1; echo \" $?\"");
  EXPECT_EQ(result.out, "y 1\n");
  EXPECT_EQ(readFile(directory() + "/err"), "Error: unable to write to stream\n");
  EXPECT_EQ(result.status, 0);
}

TEST_F(Faults, StandardStreamsThatCannotBeUsed) {
  source("hello.tn", "TELL \"hello\" NEXT");
  source("echo.tn", "ASK a TELL \"[\" a \"]\" NEXT");
  struct Case {
    const char* commandLine;
    const char* out;
    const char* err;
    int status;
  } cases[] = {
      // No standard output at all, and one that is open for reading only.
      {"\"$0\" hello >&-", "", "Error: unable to write to stream\n", 1},
      {"\"$0\" hello 1</dev/null", "", "Error: unable to write to stream\n", 1},
      // Input that fails to read is the end of input.
      {"\"$0\" echo </", "[]\n", "", 0},
      // Without standard error the status still tells.
      {"\"$0\" missing 2>&-", "", "", 1},
  };
  for (const Case& c : cases) {
    RunResult result = shell(directory(), c.commandLine);
    EXPECT_EQ(result.out, c.out) << c.commandLine;
    EXPECT_EQ(result.err, c.err) << c.commandLine;
    EXPECT_EQ(result.status, c.status) << c.commandLine;
  }
}

TEST_F(Faults, SourceWithoutReadPermission) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the super-user";
  std::string locked = source("locked.tn", "TELL \"never\" NEXT");
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  RunOptions options;
  options.directory = directory();
  RunResult result = test::runProcess(TARN_EXECUTABLE, {"locked"}, options);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "Error: locked.tn: Permission denied\n");
  EXPECT_EQ(result.status, 1);
}

TEST_F(Faults, HundredMegabyteSource) {
  // Generated here, not kept in the repository. The statement that tells the cases apart is at
  // the very end, so the whole file has to be read and scanned.
  const std::string filler(100 << 20, ' ');
  struct Case {
    const char* name;
    std::string ending;
    std::string out;
    std::string err;
    int status;
  } cases[] = {
      {"runs", "TELL \"end\" NEXT", "start\nend\n", "", 0},
      {"fails", "TELL 1 +", "", "Error: Expected operand, but found end of program\n", 1},
  };
  for (const Case& c : cases) {
    std::string text = c.status == 0 ? "TELL \"start\" NEXT" : "NOTE start";
    text += filler;
    text += "\n\t\r";
    text += c.ending;
    source(std::string(c.name) + ".tn", text);
    RunOptions options;
    options.directory = directory();
    options.timeoutSeconds = 60;
    RunResult result = test::runProcess(TARN_EXECUTABLE, {c.name}, options);
    EXPECT_FALSE(result.timedOut) << c.name;
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_EQ(result.err, c.err) << c.name;
    EXPECT_EQ(result.status, c.status) << c.name;
  }
}

TEST_F(Faults, LargestBlankCountIsWrittenWithoutBuildingIt) {
  // 4294967295 line feeds per BLANK: written as they go, never held as one string.
  source("blank.tn", "TELL \"a\" BLANK \"b\" NEXT");
  Usage usage = runToNull(directory(), {"-4294967295", "blank"});
  EXPECT_EQ(usage.status, 0);
  EXPECT_LT(usage.seconds, 60.0);
  EXPECT_LT(usage.peakKilobytes, 256 * 1024) << "peak resident set in KiB";
}

TEST_F(Faults, EnormousNumbersUnderAMemoryLimit) {
#ifdef TARN_UNDER_ADDRESS_SANITIZER
  GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address space limit";
#endif
  // Squaring for ever, and a line of input that never ends, both in 32 MiB of address space.
  source("square.tn", "TELL \"squaring\" NEXT CALL 2 x COME FROM 1 1 CALL x * x x");
  source("endless.tn", "TELL \"reading\" NEXT ASK x TELL \"never\"");
  struct Case {
    const char* commandLine;
    const char* out;
  } cases[] = {
      {"ulimit -v 32768 && exec \"$0\" square", "squaring\n"},
      {"ulimit -v 32768 && exec \"$0\" endless </dev/zero", "reading\n"},
  };
  for (const Case& c : cases) {
    RunResult result = shell(directory(), c.commandLine);
    EXPECT_FALSE(result.timedOut) << c.commandLine;
    EXPECT_EQ(result.out, c.out) << c.commandLine;
    EXPECT_EQ(result.err, "Error: out of memory\n") << c.commandLine;
    EXPECT_EQ(result.status, 1) << c.commandLine;
  }
}

}  // namespace
}  // namespace tarn
