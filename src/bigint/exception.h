#pragma once

#include <exception>
#include <string>
#include <utility>

namespace tarn {

// The root of every failure the system reports. The message is all a user ever sees: the driver
// prints it as "Error: <message>". Messages are byte strings and may hold any byte, NUL included,
// so callers read message(), not what().
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}

  const std::string& message() const noexcept { return message_; }
  const std::string& toString() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// Every failure of the integer library that a program's data can cause.
class IntException : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace tarn
