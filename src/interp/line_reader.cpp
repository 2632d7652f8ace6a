#include "interp/line_reader.h"

namespace tarn {

LineReader::LineReader(ProgramIo& io, std::size_t blockSize) : io_(io), buffer_(blockSize) {}

bool LineReader::fill() {
  if (position_ < end_) return true;
  if (ended_) return false;
  std::size_t count = io_.readInput(buffer_.data(), buffer_.size());
  if (count == 0) {
    ended_ = true;  // each later line is empty, without asking the input again
    return false;
  }
  position_ = 0;
  end_ = count;
  return true;
}

void LineReader::readLine(std::string& line) {
  line.clear();
  while (fill()) {
    const char* start = buffer_.data() + position_;
    const char* stop = buffer_.data() + end_;
    const char* ending = start;
    while (ending != stop && *ending != '\n' && *ending != '\r' && *ending != '\xFF') ++ending;
    line.append(start, ending);
    position_ = static_cast<std::size_t>(ending - buffer_.data());
    if (ending == stop) continue;  // the line goes on in the next block
    ++position_;
    if (*ending == '\r' && fill() && buffer_[position_] == '\n') ++position_;
    return;
  }
}

}  // namespace tarn
