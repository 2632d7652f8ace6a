/*
 * Completes a source file's name and loads its bytes. The two functions are independent:
 * readSourceFile opens exactly the name it is given, so the caller applies withDefaultExtension
 * first if it wants the extension. System errors become an Exception that carries the name and the
 * system's description.
 */
#include "driver/source_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "bigint/exception.h"

namespace tarn {

namespace {

[[noreturn]] void throwUnreadable(const std::string& fileName, int error) {
  throw Exception(fileName + ": " + std::strerror(error));
}

// Closes the descriptor on every way out of the read.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { ::close(fd_); }
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::string withDefaultExtension(std::string_view fileName) {
  // Only '/' separates directories here; there are no drive prefixes.
  std::size_t componentStart = fileName.rfind('/');
  componentStart = componentStart == std::string_view::npos ? 0 : componentStart + 1;
  std::size_t dot = fileName.rfind('.');
  std::string result(fileName);
  // A dot before componentStart belongs to a directory: in "a.b/prog" the dot is at 1 and the
  // component starts at 4, so the result is "a.b/prog.tn".
  if (dot == std::string_view::npos || dot < componentStart) {
    result += ".tn";
  } else if (dot + 1 == fileName.size()) {
    result += "tn";
  }
  return result;
}

std::string readSourceFile(const std::string& fileName) {
  int fd;
  do {
    fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throwUnreadable(fileName, errno);
  FileDescriptor file(fd);

  std::string text;
  struct stat status {};
  // The size only saves reallocations. The loop below reads until end of file, so pipes and files
  // whose size changes are read through as well.
  if (::fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
    text.reserve(static_cast<std::size_t>(status.st_size));
  }
  char chunk[65536];
  for (;;) {
    ssize_t got = ::read(file.get(), chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      // errno is passed by value, before closing the descriptor during unwinding can change it.
      throwUnreadable(fileName, errno);
    }
    if (got == 0) return text;
    text.append(chunk, static_cast<std::size_t>(got));
  }
}

}  // namespace tarn
