/*
 * Splits a byte stream into framed messages and writes them. next() gathers header lines through
 * readLine(), then takes or skips the body through readBody(); both draw on one buffer that fill()
 * refills, where position_ marks the first unread byte. Bytes read beyond one message stay
 * buffered for the next call, so one reader must serve the descriptor throughout.
 */
#include "driver/lsp/message_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <new>

namespace tarn {

namespace {

constexpr std::size_t chunkSize = 64 * 1024;

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters of `b` as `a` has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A write may take only part of the bytes, so the loop goes on from where it stopped.
bool writeAll(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    ssize_t written = ::write(fd, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

bool MessageReader::fill() {
  if (ended_) return false;
  // Dropping the consumed bytes keeps the buffer from growing with the whole input, but shifts
  // every offset a caller holds.
  if (position_ > 0) {
    buffer_.erase(0, position_);
    position_ = 0;
  }
  const std::size_t old = buffer_.size();
  buffer_.resize(old + chunkSize);
  for (;;) {
    ssize_t got = ::read(fd_, buffer_.data() + old, chunkSize);
    if (got < 0 && errno == EINTR) continue;
    // A read error other than EINTR counts as the end of the input, and ended_ makes that final.
    if (got <= 0) {
      buffer_.resize(old);
      ended_ = true;
      return false;
    }
    buffer_.resize(old + static_cast<std::size_t>(got));
    return true;
  }
}

std::optional<std::string> MessageReader::readLine(bool& tooLong) {
  tooLong = false;
  std::size_t searched = position_;
  for (;;) {
    const std::size_t end = buffer_.find('\n', searched);
    if (end != std::string::npos) {
      std::string line = buffer_.substr(position_, end - position_);
      position_ = end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // By now the line holds at most the tail of what was dropped, which must not pass for a
      // header.
      if (tooLong) line.clear();
      return line;
    }
    if (buffer_.size() - position_ > maxHeaderLine) {
      // Keep nothing of a line no header has: drop what is buffered and look on for its end.
      tooLong = true;
      position_ = buffer_.size();
    }
    // Only new bytes are searched next time. With 150 bytes buffered and position_ at 100, the
    // search resumes at 50 after the move.
    searched = buffer_.size();
    const std::size_t before = position_;
    if (!fill()) {
      // An unfinished last line is still returned once; the call after it finds nothing left and
      // reports the end.
      if (buffer_.size() == position_ && !tooLong) return std::nullopt;
      std::string rest = tooLong ? std::string() : buffer_.substr(position_);
      position_ = buffer_.size();
      return rest;
    }
    searched -= before;  // fill() moved the unread bytes to the front
  }
}

bool MessageReader::readBody(std::size_t count, std::string* body) {
  while (count > 0) {
    if (position_ == buffer_.size() && !fill()) return false;
    // Never takes more than the body's share, since the bytes after it belong to the next header.
    const std::size_t part = std::min(count, buffer_.size() - position_);
    if (body) body->append(buffer_, position_, part);
    position_ += part;
    count -= part;
  }
  return true;
}

std::optional<MessageReader::Message> MessageReader::next() {
  std::optional<std::size_t> length;
  std::string problem;
  bool sawHeader = false;
  for (;;) {
    bool tooLong = false;
    std::optional<std::string> line = readLine(tooLong);
    if (!line) {
      // The end of the input is a clean one only between messages.
      if (!sawHeader) return std::nullopt;
      return Message{"", "the input ended inside a message header"};
    }
    if (tooLong) {
      problem = "a header line longer than " + std::to_string(maxHeaderLine) + " bytes";
      // Counts as a header, so that the next blank line ends this block instead of being passed
      // over.
      sawHeader = true;
      continue;
    }
    if (line->empty()) {
      if (!sawHeader) continue;  // blank lines between messages
      break;
    }
    sawHeader = true;
    const std::size_t colon = line->find(':');
    if (colon == std::string::npos) {
      problem = "a header line without a colon";
      continue;
    }
    if (!equalsIgnoringCase(trim(std::string_view(*line).substr(0, colon)), "Content-Length")) {
      continue;  // Content-Type and whatever else may come: nothing to act on
    }
    const std::string_view value = trim(std::string_view(*line).substr(colon + 1));
    std::size_t parsed = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    // Refuses a sign, a number too large for size_t and trailing text, as in "12x". An earlier
    // valid length stays in force, so the body can still be skipped.
    if (error != std::errc() || end != value.data() + value.size() || value.empty()) {
      problem = "a Content-Length that is not a number";
      continue;
    }
    length = parsed;
  }
  if (!length) {
    return Message{"", problem.empty() ? "a message header without Content-Length" : problem};
  }
  // From here on the body is read or skipped whatever is wrong with the header: its length is
  // known, and leaving it unread would make its bytes the next header.
  if (problem.empty() && *length > maxBody) {
    problem = "a message of " + std::to_string(*length) + " bytes, more than the " +
              std::to_string(maxBody) + " taken";
  }
  Message message;
  if (problem.empty()) {
    try {
      // Reserving before any of the body is read means a failure here leaves it whole in the
      // stream, to be skipped below.
      message.body.reserve(*length);
    } catch (const std::bad_alloc&) {
      problem = "out of memory for a message of " + std::to_string(*length) + " bytes";
    }
  }
  if (!problem.empty()) {
    readBody(*length, nullptr);
    return Message{"", problem};
  }
  if (!readBody(*length, &message.body)) {
    return Message{"", "the input ended inside a message body"};
  }
  return message;
}

bool writeMessage(int fd, std::string_view body) {
  // The length is in bytes, not characters, which is what size() gives.
  const std::string header = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  return writeAll(fd, header.data(), header.size()) && writeAll(fd, body.data(), body.size());
}

}  // namespace tarn
