#include "driver/command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bigint/exception.h"

namespace tarn {
namespace {

using Kind = BlankMode::Kind;

// An output descriptor that is not a character device, as when output goes to a file.
class RegularFileOutput {
 public:
  RegularFileOutput() : file_(std::tmpfile()) {}
  ~RegularFileOutput() { std::fclose(file_); }
  int fd() const { return ::fileno(file_); }

 private:
  std::FILE* file_;
};

std::optional<Invocation> parse(std::vector<std::string_view> arguments, int outputFd = -1) {
  if (outputFd < 0) {
    static RegularFileOutput file;
    outputFd = file.fd();
  }
  return parseCommandLine(arguments, outputFd);
}

struct AcceptedCase {
  std::vector<std::string_view> arguments;
  std::string fileName;
  BlankMode mode;
};

TEST(CommandLine, AcceptedArgumentLists) {
  const AcceptedCase cases[] = {
      {{"prog"}, "prog", {Kind::ansiClear}},
      // One argument is a file name whatever it looks like.
      {{"-a"}, "-a", {Kind::ansiClear}},
      {{"-5"}, "-5", {Kind::ansiClear}},
      {{""}, "", {Kind::ansiClear}},
      // Either position takes the option; the first one wins when both look like options.
      {{"-5", "prog"}, "prog", {Kind::lineFeeds, 5}},
      {{"prog", "-5"}, "prog", {Kind::lineFeeds, 5}},
      {{"-a", "-r"}, "-r", {Kind::ansiClear}},
      {{"-r", "-a"}, "-a", {Kind::formFeed}},
      // Only the letter after "-" counts.
      {{"-abc", "prog"}, "prog", {Kind::ansiClear}},
      {{"-r0", "prog"}, "prog", {Kind::formFeed}},
      {{"-rx", "prog"}, "prog", {Kind::formFeed}},
      {{"-0", "prog"}, "prog", {Kind::lineFeeds, 0}},
      {{"-007", "prog"}, "prog", {Kind::lineFeeds, 7}},
      {{"-4294967295", "prog"}, "prog", {Kind::lineFeeds, 4294967295u}},
      {{"-000000000004294967295", "prog"}, "prog", {Kind::lineFeeds, 4294967295u}},
      // An empty first argument is no option, so the second decides.
      {{"", "-r"}, "", {Kind::formFeed}},
      // An empty file name after an option is still a file name.
      {{"-r", ""}, "", {Kind::formFeed}},
  };
  for (const AcceptedCase& c : cases) {
    std::string shown;
    for (std::string_view a : c.arguments) shown += "[" + std::string(a) + "]";
    std::optional<Invocation> invocation = parse(c.arguments);
    ASSERT_TRUE(invocation.has_value()) << shown;
    EXPECT_EQ(invocation->fileName, c.fileName) << shown;
    EXPECT_EQ(invocation->blankMode, c.mode) << shown;
  }
}

TEST(CommandLine, UsageCases) {
  const std::vector<std::vector<std::string_view>> cases = {
      {},
      {"a", "b"},
      {"a", "b", "c"},
      {"-a", "b", "c"},
      {"-x", "prog"},
      {"-3x", "prog"},
      {"-D", "prog"},  // option letters are lower case only
      {"-A", "prog"},
      {"--5", "prog"},
      {"-", "prog"},  // a count with no digits
      {"prog", "-"},
      {"-5 ", "prog"},
      {"-+5", "prog"},
      {"-99999999999x", "prog"},  // not a number at all, so no overflow either
      {"", ""},
      {"", "prog"},
      {"prog", ""},
  };
  for (const auto& arguments : cases) {
    std::string shown;
    for (std::string_view a : arguments) shown += "[" + std::string(a) + "]";
    EXPECT_FALSE(parse(arguments).has_value()) << shown;
  }
}

TEST(CommandLine, OverflowRepeatsTheDigitsAsWritten) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"-4294967296", "Error: overflow 4294967296"},
      {"-04294967296", "Error: overflow 04294967296"},
      {"-99999999999999999999999999", "Error: overflow 99999999999999999999999999"},
  };
  for (const auto& [option, message] : cases) {
    try {
      parse({option, "prog"});
      ADD_FAILURE() << option << " was accepted";
    } catch (const Exception& e) {
      EXPECT_EQ(e.message(), message);
    }
  }
}

TEST(CommandLine, ConsoleNeedsACharacterDevice) {
  try {
    parse({"-d", "prog"});
    ADD_FAILURE() << "-d accepted with output to a file";
  } catch (const Exception& e) {
    EXPECT_EQ(e.message(), "Disp API cannot be used when output is redirected");
  }

  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  EXPECT_THROW(parse({"prog", "-d"}, pipeFds[1]), Exception);
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);

  int devNull = ::open("/dev/null", O_WRONLY);
  ASSERT_GE(devNull, 0);
  std::optional<Invocation> invocation = parse({"-dx", "prog"}, devNull);
  ::close(devNull);
  ASSERT_TRUE(invocation.has_value());
  EXPECT_EQ(invocation->blankMode.kind, Kind::console);
}

TEST(CommandLine, ASingleDashDIsAFileNameAndTestsNothing) {
  std::optional<Invocation> invocation = parse({"-d"});
  ASSERT_TRUE(invocation.has_value());
  EXPECT_EQ(invocation->fileName, "-d");
  EXPECT_EQ(invocation->blankMode.kind, Kind::ansiClear);
}

}  // namespace
}  // namespace tarn
