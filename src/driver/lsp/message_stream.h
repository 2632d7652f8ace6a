#pragma once

// The framing of the language server protocol: each message is a header block of lines
// "Name: value" ended by an empty line, of which Content-Length gives the size in bytes of the
// JSON body that follows. Lines end with CR LF; a bare LF is accepted too.
//
// The reader never trusts the client: a header block without a usable Content-Length, a header
// line longer than any real one, and a body larger than the server takes are each reported as a
// problem and skipped, and reading goes on with the next header block. Memory stays bounded by
// the largest body accepted.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarn {

class MessageReader {
 public:
  static constexpr std::size_t maxHeaderLine = 8 * 1024;
  static constexpr std::size_t maxBody = 256 * 1024 * 1024;

  explicit MessageReader(int fd) : fd_(fd) {}

  struct Message {
    std::string body;     // the JSON text, when the frame was sound
    std::string problem;  // otherwise what was wrong with it
  };
  // The next message, or none at the end of the input.
  std::optional<Message> next();

 private:
  // One header line without its line end; none at the end of the input. A line too long is
  // skipped to its end and returned as `tooLong`.
  std::optional<std::string> readLine(bool& tooLong);
  bool fill();
  // Reads `count` bytes into `body` (or drops them when `body` is null); false at the end.
  bool readBody(std::size_t count, std::string* body);

  int fd_;
  std::string buffer_;
  std::size_t position_ = 0;
  bool ended_ = false;
};

// Writes one framed message. Returns false when the output is gone (the client has closed it).
bool writeMessage(int fd, std::string_view body);

}  // namespace tarn
