/*
 * Checks how program input, buffered output and the console work together: StandardIo is given an
 * input descriptor, an OutputStream, a Console and a BlankMode, and the tests watch what reaches
 * the file or pipe and when. Pending output must be flushed before a read or a console clear, and
 * an input that has ended must stay ended. A recording console takes the place of a real one.
 */
#include "driver/standard_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "bigint/exception.h"
#include "driver/output_file.h"

namespace tarn {
namespace {

// Records what the console was asked to do, and what the output held at that moment.
class RecordingConsole final : public Console {
 public:
  explicit RecordingConsole(const test::OutputFile& output) : output_(output) {}

  void open() override { events.push_back("open"); }
  // The snapshot shows whether buffered text had reached the file before this call; without a
  // flush first it would read home after [].
  void home() override { events.push_back("home after [" + output_.contents() + "]"); }
  void clearToEnd() override { events.push_back("clearToEnd"); }
  void close() noexcept override { events.push_back("close"); }

  std::vector<std::string> events;

 private:
  // Held by reference, so the file must be declared before the console and outlive it.
  const test::OutputFile& output_;
};

struct BlankCase {
  BlankMode mode;
  std::string expected;
};

TEST(StandardIo, BlankWritesTheBytesOfEachMode) {
  const BlankCase cases[] = {
      {{BlankMode::Kind::ansiClear}, "<\x1b[2J>"},
      {{BlankMode::Kind::formFeed}, "<\f>"},
      {{BlankMode::Kind::lineFeeds, 0}, "<>"},
      {{BlankMode::Kind::lineFeeds, 1}, "<\n>"},
      {{BlankMode::Kind::lineFeeds, 7}, "<\n\n\n\n\n\n\n>"},
      {{BlankMode::Kind::lineFeeds, 300000}, "<" + std::string(300000, '\n') + ">"},
  };
  for (const BlankCase& c : cases) {
    test::OutputFile file;
    OutputStream output(file.fd());
    RecordingConsole console(file);
    StandardIo io(-1, output, console, c.mode);
    // The angle brackets fix the place of the blank bytes: with a count of 7, seven line feeds
    // must stand between them.
    io.writeOutput("<", 1);
    io.performBlank();
    io.writeOutput(">", 1);
    output.flush();
    EXPECT_EQ(file.contents(), c.expected) << c.mode.lineFeedCount;
    // These modes write bytes to the stream and must leave the console alone.
    EXPECT_TRUE(console.events.empty());
  }
}

TEST(StandardIo, ConsoleBlankFlushesOutputFirstAndWritesNothing) {
  test::OutputFile file;
  OutputStream output(file.fd());
  RecordingConsole console(file);
  StandardIo io(-1, output, console, {BlankMode::Kind::console});
  io.writeOutput("before", 6);
  io.performBlank();
  io.writeOutput("after", 5);
  output.flush();
  EXPECT_EQ(console.events, (std::vector<std::string>{"home after [before]", "clearToEnd"}));
  EXPECT_EQ(file.contents(), "beforeafter");
}

TEST(StandardIo, ReadingFlushesPendingOutputFirst) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "line\n", 5), 5);
  ::close(fds[1]);

  test::OutputFile file;
  OutputStream output(file.fd());
  RecordingConsole console(file);
  StandardIo io(fds[0], output, console, {});
  io.writeOutput("prompt> ", 8);
  char buffer[16];
  // The call returns the 5 bytes that are there instead of waiting to fill all 16.
  ASSERT_EQ(io.readInput(buffer, sizeof buffer), 5u);
  EXPECT_EQ(std::string(buffer, 5), "line\n");
  // No flush is called in this test, so the prompt can be here only because readInput pushed it
  // out.
  EXPECT_EQ(file.contents(), "prompt> ");
  // The writing end is closed, so the drained pipe is at its end, and asking again gives the same
  // answer.
  EXPECT_EQ(io.readInput(buffer, sizeof buffer), 0u);
  EXPECT_EQ(io.readInput(buffer, sizeof buffer), 0u);
  ::close(fds[0]);
}

TEST(StandardIo, ClosedInputIsTheEnd) {
  test::OutputFile file;
  OutputStream output(file.fd());
  RecordingConsole console(file);
  int closed = ::open("/dev/null", O_RDONLY);
  ::close(closed);  // now a descriptor that reading fails on
  StandardIo io(closed, output, console, {});
  char buffer[4];
  EXPECT_EQ(io.readInput(buffer, sizeof buffer), 0u);
}

TEST(StandardIo, EndOfInputStaysEnded) {
  // A terminal can deliver more after an end of input; the program must not see it.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  test::OutputFile file;
  OutputStream output(file.fd());
  RecordingConsole console(file);
  StandardIo io(fds[0], output, console, {});
  ::close(fds[1]);
  char buffer[4];
  EXPECT_EQ(io.readInput(buffer, sizeof buffer), 0u);
  // The same descriptor now has data waiting.
  int refilled[2];
  ASSERT_EQ(::pipe(refilled), 0);
  ASSERT_EQ(::write(refilled[1], "x", 1), 1);
  // dup2 puts the refilled pipe under the descriptor number that io already holds, so a fresh read
  // would return x.
  ASSERT_EQ(::dup2(refilled[0], fds[0]), fds[0]);
  EXPECT_EQ(io.readInput(buffer, sizeof buffer), 0u);
  ::close(fds[0]);
  ::close(refilled[0]);
  ::close(refilled[1]);
}

TEST(StandardIo, NonBlockingInputWaitsForData) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // An empty non-blocking pipe makes read fail with EAGAIN, which must not be taken for the end of
  // input while the writer sleeps for 50 ms.
  ASSERT_EQ(::fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
  test::OutputFile file;
  OutputStream output(file.fd());
  RecordingConsole console(file);
  StandardIo io(fds[0], output, console, {});
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(::write(fds[1], "late", 4), 4);
  });
  char buffer[8];
  EXPECT_EQ(io.readInput(buffer, sizeof buffer), 4u);
  writer.join();
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(StandardIo, FailedOutputIsReportedByTheWriteThatSeesIt) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  std::signal(SIGPIPE, SIG_IGN);
  test::OutputFile unused;
  OutputStream output(fds[1]);
  RecordingConsole console(unused);
  // Four million bytes exceed the stream's buffer, so the failure has to come from performBlank
  // itself, without a flush.
  StandardIo io(-1, output, console, {BlankMode::Kind::lineFeeds, 4000000});
  try {
    io.performBlank();
    ADD_FAILURE() << "four million line feeds went into a closed pipe";
  } catch (const Exception& e) {
    EXPECT_EQ(e.message(), "unable to write to stream");
  }
  ::close(fds[1]);
}

}  // namespace
}  // namespace tarn
