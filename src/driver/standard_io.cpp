#include "driver/standard_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace tarn {

std::size_t StandardIo::readInput(char* buffer, std::size_t capacity) {
  if (inputEnded_ || capacity == 0) return 0;
  output_.flush();
  for (;;) {
    ssize_t got = ::read(inputFd_, buffer, capacity);
    if (got > 0) return static_cast<std::size_t>(got);
    if (got < 0 && errno == EINTR) continue;
    // A descriptor inherited in non-blocking mode: wait for input rather than end it.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{inputFd_, POLLIN, 0};
      if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
    }
    // A closed or broken input is just the end of it: ASK then reads empty lines.
    inputEnded_ = true;
    return 0;
  }
}

void StandardIo::writeOutput(const char* bytes, std::size_t count) {
  output_.write(bytes, count);
  if (output_.toTerminal()) output_.flush();
}

void StandardIo::performBlank() {
  switch (blankMode_.kind) {
    case BlankMode::Kind::ansiClear:
      output_.write("\x1b[2J", 4);
      break;
    case BlankMode::Kind::formFeed:
      output_.write("\f", 1);
      break;
    case BlankMode::Kind::lineFeeds:
      output_.writeRepeated('\n', blankMode_.lineFeedCount);
      break;
    case BlankMode::Kind::console:
      // The console writes to the terminal directly; what the program wrote before the BLANK
      // must reach the screen first or the clear would erase too little.
      output_.flush();
      console_.home();
      console_.clearToEnd();
      return;
  }
  if (output_.toTerminal()) output_.flush();
}

}  // namespace tarn
