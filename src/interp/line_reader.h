#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "interp/io.h"

namespace tarn {

// Input lines for ASK, read in blocks through ProgramIo. A line ends at LF, CR, a byte 0xFF or
// the end of input; the ending byte is consumed and not part of the line, and CR LF counts as
// one ending. After CR the next byte has to be looked at, which may mean reading another block
// (and, on a terminal, waiting for it). Once the input has ended every line is empty.
class LineReader {
 public:
  explicit LineReader(ProgramIo& io, std::size_t blockSize = 64 * 1024);

  // Replaces `line` with the next line's bytes.
  void readLine(std::string& line);

 private:
  // Refills the buffer when it is used up; false at the end of input.
  bool fill();

  ProgramIo& io_;
  std::vector<char> buffer_;
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
};

}  // namespace tarn
