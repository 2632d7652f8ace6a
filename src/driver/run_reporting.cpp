#include "driver/run_reporting.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <new>
#include <optional>

#include "bigint/exception.h"

namespace tarn {

namespace {

constexpr int failureStatus = 1;

// Writes "Error: <message>\n" without allocating, since running out of memory is one of the
// failures reported here. The message may hold any byte, NUL included.
void writeErrorLine(int fd, std::string_view message) {
  static constexpr char prefix[] = "Error: ";
  iovec parts[] = {
      {const_cast<char*>(prefix), sizeof prefix - 1},
      {const_cast<char*>(message.data()), message.size()},
      {const_cast<char*>("\n"), 1},
  };
  iovec* next = parts;
  int remaining = 3;
  while (remaining > 0) {
    ssize_t written = ::writev(fd, next, remaining);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // The error stream itself is gone; the exit status still tells.
    }
    auto left = static_cast<std::size_t>(written);
    while (remaining > 0 && left >= next->iov_len) {
      left -= next->iov_len;
      ++next;
      --remaining;
    }
    if (remaining > 0) {
      next->iov_base = static_cast<char*>(next->iov_base) + left;
      next->iov_len -= left;
    }
  }
}

}  // namespace

int runReporting(const ProcessStreams& streams, Console& console,
                 const std::function<int(OutputStream& output)>& steps) {
  std::optional<OutputStream> output;
  auto fail = [&](std::string_view message) {
    // What the program wrote before the failure stays written, ahead of the error line.
    if (output) {
      try {
        output->flush();
      } catch (const Exception&) {
        // The failure being reported matters more than the output lost with it.
      }
    }
    writeErrorLine(streams.error, message);
    return failureStatus;
  };

  int status;
  try {
    output.emplace(streams.output);
    status = steps(*output);
    output->flush();
  } catch (const Exception& failure) {
    status = fail(failure.message());
  } catch (const std::bad_alloc&) {
    status = fail("out of memory");
  } catch (const std::exception& failure) {
    status = fail(failure.what());
  } catch (...) {
    status = fail("unknown failure");
  }
  console.close();
  return status;
}

}  // namespace tarn
