// The console's lifetime around a run: opened only after a successful parse, closed on every
// way out and after the error line.

#include "driver/driver.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "driver/output_file.h"
#include "driver/process.h"

namespace tarn {
namespace {

class RecordingConsole final : public Console {
 public:
  explicit RecordingConsole(const test::OutputFile& errors) : errors_(errors) {}

  void open() override { events.push_back("open"); }
  void home() override { events.push_back("home"); }
  void clearToEnd() override { events.push_back("clearToEnd"); }
  void close() noexcept override { events.push_back("close after [" + errors_.contents() + "]"); }

  std::vector<std::string> events;

 private:
  const test::OutputFile& errors_;
};

struct LifetimeCase {
  std::string source;  // empty: no file at all
  std::vector<std::string_view> arguments;
  int status;
  std::vector<std::string> events;
};

TEST(Driver, ConsoleLifetime) {
  test::TemporaryDirectory directory;
  const std::string program = directory.path() + "/program.tn";
  const std::string missing = directory.path() + "/missing";
  const LifetimeCase cases[] = {
      {"TELL BLANK BLANK",
       {"-d", program},
       0,
       {"open", "home", "clearToEnd", "home", "clearToEnd", "close after []"}},
      {"TELL BLANK x",
       {"-d", program},
       1,
       {"open", "home", "clearToEnd", "close after [Error: Variable x not initialised\n]"}},
      // A syntax error or an unreadable file: never opened, but closed all the same.
      {"TELL", {"-d", program}, 1, {}},
      {"",
       {"-d", missing},
       1,
       {"close after [Error: " + directory.path() + "/missing.tn: No such file or directory\n]"}},
      {"", {"-x", "prog"}, 113, {"close after []"}},
      // Other modes never open it.
      {"TELL BLANK", {"-r", program}, 0, {"close after []"}},
  };
  for (const LifetimeCase& c : cases) {
    if (!c.source.empty()) directory.write("program.tn", c.source);
    test::OutputFile errors;
    int output = ::open("/dev/null", O_WRONLY);  // a character device, so -d is accepted
    ASSERT_GE(output, 0);
    RecordingConsole console(errors);
    int status = runDriver(c.arguments, ProcessStreams{-1, output, errors.fd()}, console);
    ::close(output);
    EXPECT_EQ(status, c.status) << c.source;
    if (c.events.empty()) {
      // The parser's message is not fixed here; only that it came before the close.
      ASSERT_EQ(console.events.size(), 1u) << c.source;
      EXPECT_TRUE(console.events[0].starts_with("close after [Error: ")) << console.events[0];
    } else {
      EXPECT_EQ(console.events, c.events) << c.source;
    }
  }
}

}  // namespace
}  // namespace tarn
