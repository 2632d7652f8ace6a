/*
 * Runs a program as a child process with controlled standard streams and supplies scratch
 * directories for tests. runProcess sets up the pipes or pseudo-terminal before forking, so parent
 * and child inherit the same ends, and each side then keeps just the ends it needs. One poll loop
 * feeds the input and collects both outputs until each descriptor is closed or the deadline
 * passes, after which the child is reaped and its status converted. Setup failures become
 * exceptions through check, while failures between fork and exec show up as exit statuses.
 */
#include "driver/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace tarn::test {

namespace {

// The message is built from errno, so this must directly follow the failing call.
void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

void makePipe(int fds[2]) {
  check(::pipe2(fds, O_CLOEXEC) == 0, "pipe");
}

// A pseudo-terminal: fds[0] the controller, read like a pipe; fds[1] the terminal the child
// writes to. Raw mode, so the bytes arrive as written (no line feed turned into CR LF).
void makeTerminal(int fds[2]) {
  fds[0] = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  check(fds[0] >= 0, "posix_openpt");
  check(::grantpt(fds[0]) == 0 && ::unlockpt(fds[0]) == 0, "unlockpt");
  // O_NOCTTY keeps the terminal from becoming the test process's controlling terminal.
  fds[1] = ::open(::ptsname(fds[0]), O_RDWR | O_NOCTTY | O_CLOEXEC);
  check(fds[1] >= 0, "open terminal");
  termios mode{};
  check(::tcgetattr(fds[1], &mode) == 0, "tcgetattr");
  ::cfmakeraw(&mode);
  check(::tcsetattr(fds[1], TCSANOW, &mode) == 0, "tcsetattr");
}

}  // namespace

RunResult runProcess(const std::string& program, const std::vector<std::string>& arguments,
                     const RunOptions& options) {
  // Writing to a child that has exited must give an error here, not end the test.
  std::signal(SIGPIPE, SIG_IGN);

  int in[2], out[2], err[2];
  makePipe(in);
  if (options.output == OutputTarget::terminal) {
    makeTerminal(out);
  } else {
    makePipe(out);
  }
  makePipe(err);
  // The pipe in `out` exists even for the device targets, but the child then writes to the device,
  // so reading out[0] gives end of file and result.out stays empty.
  int childOut = out[1];
  if (options.output == OutputTarget::devFull || options.output == OutputTarget::devNull) {
    childOut = ::open(options.output == OutputTarget::devFull ? "/dev/full" : "/dev/null",
                      O_WRONLY | O_CLOEXEC);
    check(childOut >= 0, "open output");
  } else if (options.output == OutputTarget::closedPipe) {
    ::close(out[0]);
    out[0] = -1;
  }

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  // Ignored signals stay ignored across fork and execv, so the child also starts with SIGPIPE
  // ignored. The dup2 copies lose O_CLOEXEC and survive execv, while the original pipe ends close
  // there.
  pid_t pid = ::fork();
  check(pid >= 0, "fork");
  if (pid == 0) {
    if (options.closeInput) {
      ::close(0);
    } else {
      ::dup2(in[0], 0);
    }
    ::dup2(childOut, 1);
    ::dup2(err[1], 2);
    if (!options.directory.empty() && ::chdir(options.directory.c_str()) != 0) ::_exit(126);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // Without a device, childOut is out[1], which is already closed. The parent must give up its
  // write ends, or reading would never reach end of file.
  if (childOut != out[1]) ::close(childOut);

  // Feed the input and drain both outputs together, so that no pipe fills up and blocks.
  RunResult result;
  std::size_t fed = 0;
  int inFd = in[1];
  if (options.input.empty()) {
    ::close(inFd);
    inFd = -1;
  }
  int outFd = out[0];
  int errFd = err[0];
  auto closeFd = [](int& fd) {
    ::close(fd);
    fd = -1;
  };
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
  while (inFd >= 0 || outFd >= 0 || errFd >= 0) {
    bool inputHeld = !options.inputAfterOutput.empty() &&
                     result.out.find(options.inputAfterOutput) == std::string::npos;
    // poll skips negative descriptors and leaves their revents at 0, so held-back input and closed
    // streams need no special case.
    pollfd fds[3] = {{inputHeld ? -1 : inFd, POLLOUT, 0}, {outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    // Recomputed on every pass, so interruptions do not extend the deadline. Less than a whole
    // millisecond truncates to 0 and counts as expired.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      ::kill(pid, SIGKILL);
      for (int* fd : {&inFd, &outFd, &errFd}) {
        if (*fd >= 0) closeFd(*fd);
      }
      break;
    }
    if (::poll(fds, 3, static_cast<int>(left.count())) < 0) {
      check(errno == EINTR, "poll");
      continue;
    }
    if (inFd >= 0 && fds[0].revents != 0) {
      ssize_t n = ::write(inFd, options.input.data() + fed, options.input.size() - fed);
      if (n > 0) fed += static_cast<std::size_t>(n);
      // A failed write, such as to a child that has exited, ends the feeding but not the run; a
      // partial one resumes at `fed`.
      if (n < 0 || fed == options.input.size()) closeFd(inFd);
    }
    int* readers[2] = {&outFd, &errFd};
    std::string* sinks[2] = {&result.out, &result.err};
    for (int i = 0; i < 2; ++i) {
      if (*readers[i] < 0 || fds[i + 1].revents == 0) continue;
      char chunk[65536];
      ssize_t n = ::read(*readers[i], chunk, sizeof chunk);
      if (n > 0) {
        sinks[i]->append(chunk, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {  // a terminal whose last writer has gone: EIO
        closeFd(*readers[i]);
      }
    }
    if (outFd >= 0 && options.closeOutputAfter > 0 &&
        result.out.size() >= options.closeOutputAfter) {
      closeFd(outFd);
    }
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) check(errno == EINTR, "waitpid");
  // A child killed at the deadline by SIGKILL (9) reports 128 + 9 = 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

TemporaryDirectory::TemporaryDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tarn-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so `pattern` then holds the real path.
  check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
  path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  // Passing an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TemporaryDirectory::write(const std::string& name, const std::string& contents) const {
  std::string file = path_ + "/" + name;
  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  stream.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (!stream) throw std::runtime_error("cannot write " + file);
  return file;
}

}  // namespace tarn::test
