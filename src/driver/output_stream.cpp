/*
 * Gathers small writes in a fixed buffer and hands them to the descriptor when it is full or
 * flush() is called. Bytes leave in the order they were written, and used_ never exceeds
 * bufferSize.
 */
#include "driver/output_stream.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "bigint/exception.h"

namespace tarn {

OutputStream::OutputStream(int fd)
    : fd_(fd), toTerminal_(::isatty(fd) == 1), buffer_(new char[bufferSize]) {}

void OutputStream::write(const char* bytes, std::size_t count) {
  // Subtracting from the size, rather than adding to `count`, cannot overflow.
  if (count <= bufferSize - used_) [[likely]] {
    std::memcpy(buffer_.get() + used_, bytes, count);
    used_ += count;
    return;
  }
  // Earlier bytes must go out first, or a large block would overtake them.
  flush();
  // What does not fit goes straight out: copying it through the buffer gains nothing.
  if (count >= bufferSize) {
    writeAll(bytes, count);
  } else {
    std::memcpy(buffer_.get(), bytes, count);
    used_ = count;
  }
}

void OutputStream::writeRepeated(char byte, std::size_t count) {
  while (count > 0) {
    if (used_ == bufferSize) flush();
    // From an empty buffer, 100000 copies go as 65536, a flush, then 34464 left pending.
    std::size_t part = std::min(count, bufferSize - used_);
    std::memset(buffer_.get() + used_, byte, part);
    used_ += part;
    count -= part;
  }
}

void OutputStream::flush() {
  std::size_t pending = used_;
  // Reset before writing, so that a throw leaves nothing pending.
  used_ = 0;
  writeAll(buffer_.get(), pending);
}

void OutputStream::writeAll(const char* bytes, std::size_t count) {
  while (count > 0) {
    ssize_t written = ::write(fd_, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      // A descriptor inherited in non-blocking mode: wait until it takes more.
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd ready{fd_, POLLOUT, 0};
        // Waits without a time limit; an interrupted wait just tries the write again.
        if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
      }
      throw Exception("unable to write to stream");
    }
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
}

}  // namespace tarn
