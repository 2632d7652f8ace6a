#include "driver/output_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "bigint/exception.h"
#include "driver/output_file.h"

namespace tarn {
namespace {

TEST(OutputStream, KeepsOrderAcrossSmallAndLargeWrites) {
  test::OutputFile file;
  OutputStream stream(file.fd());
  std::string expected;
  auto write = [&](const std::string& bytes) {
    stream.write(bytes.data(), bytes.size());
    expected += bytes;
  };
  write("ab");
  // Nothing reaches the descriptor until the buffer fills or is flushed.
  EXPECT_EQ(file.contents(), "");
  write(std::string(OutputStream::bufferSize - 3, 'x'));
  write("cd");                                                // crosses the end of the buffer
  write(std::string(3 * OutputStream::bufferSize + 5, 'y'));  // larger than the buffer
  write(std::string("\0\xff\n", 3));
  stream.writeRepeated('\n', 2 * OutputStream::bufferSize + 7);
  expected += std::string(2 * OutputStream::bufferSize + 7, '\n');
  write("end");
  stream.flush();
  EXPECT_EQ(file.contents(), expected);
}

TEST(OutputStream, WriteRepeatedOfZeroWritesNothing) {
  test::OutputFile file;
  OutputStream stream(file.fd());
  stream.writeRepeated('\n', 0);
  stream.flush();
  EXPECT_EQ(file.contents(), "");
}

TEST(OutputStream, FailedWriteThrowsOnceAndDropsThePendingBytes) {
  int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  OutputStream stream(full);
  stream.write("abc", 3);
  try {
    stream.flush();
    ADD_FAILURE() << "flush to /dev/full succeeded";
  } catch (const Exception& e) {
    EXPECT_EQ(e.message(), "unable to write to stream");
  }
  // The lost bytes are not retried, so a final flush has nothing left to fail on.
  EXPECT_NO_THROW(stream.flush());
  // A write too large for the buffer fails at once.
  std::string big(OutputStream::bufferSize + 1, 'z');
  EXPECT_THROW(stream.write(big.data(), big.size()), Exception);
  ::close(full);
}

TEST(OutputStream, ClosedPipeIsAWriteFailure) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  std::signal(SIGPIPE, SIG_IGN);
  OutputStream stream(fds[1]);
  stream.write("x", 1);
  EXPECT_THROW(stream.flush(), Exception);
  ::close(fds[1]);
}

TEST(OutputStream, NonBlockingDescriptorWaitsInsteadOfFailing) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::fcntl(fds[1], F_SETFL, O_NONBLOCK), 0);
  std::string received;
  // Far more than a pipe holds, so writing must wait for the reader several times.
  std::thread reader([&] {
    char chunk[4096];
    for (ssize_t n; (n = ::read(fds[0], chunk, sizeof chunk)) > 0;) {
      received.append(chunk, static_cast<std::size_t>(n));
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  });
  {
    OutputStream stream(fds[1]);
    stream.writeRepeated('q', 1 << 20);
    stream.flush();
  }
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  EXPECT_EQ(received, std::string(1 << 20, 'q'));
}

}  // namespace
}  // namespace tarn
