/*
 * Passes the program's bytes between the run and the client, gathering output in pending_ until a
 * piece is large or old enough and counting the bytes each way.
 */
#include "driver/debugger/debug_io.h"

#include <algorithm>
#include <cstring>

namespace tarn {

std::size_t DebugIo::readInput(char* buffer, std::size_t capacity) {
  // A prompt written just before shows before the program waits.
  flush();
  std::size_t count = 0;
  if (input_) {
    count = std::min(capacity, input_->size() - inputAt_);
    std::memcpy(buffer, input_->data() + inputAt_, count);
    inputAt_ += count;
  } else {
    count = console_(buffer, capacity);
  }
  inputBytes_ += count;
  return count;
}

void DebugIo::writeOutput(const char* bytes, std::size_t count) {
  pending_.append(bytes, count);
  outputBytes_ += count;
  if (pending_.size() >= pieceBytes) {
    flush();
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  // No timer stands behind this: the age is looked at only on a write, so the last bytes wait for
  // the next write, read or flush.
  if (now - lastFlush_ >= pieceTime) flush();
}

void DebugIo::flush() {
  lastFlush_ = std::chrono::steady_clock::now();
  if (pending_.empty()) return;
  events_.output(OutputKind::program, pending_);
  pending_.clear();
}

}  // namespace tarn
