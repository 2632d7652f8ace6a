#include "driver/trace/trace_command_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bigint/exception.h"

namespace tarn {
namespace {

// The command line as text: "file|mode|limit|q|v", "help", or "usage".
std::string invocationOf(const std::vector<std::string_view>& arguments, int outputFd) {
  const std::optional<TraceInvocation> invocation = parseTraceCommandLine(arguments, outputFd);
  if (!invocation) return "usage";
  if (invocation->help) return "help";
  static constexpr const char* kinds[] = {"ansi", "console", "formfeed", "lf"};
  std::string text =
      invocation->fileName + "|" + kinds[static_cast<int>(invocation->blankMode.kind)];
  if (invocation->blankMode.kind == BlankMode::Kind::lineFeeds) {
    text += std::to_string(invocation->blankMode.lineFeedCount);
  }
  text += "|" + (invocation->stepLimit ? std::to_string(*invocation->stepLimit) : "-");
  return text + (invocation->jumpsOnly ? "|q" : "|") + (invocation->values ? "|v" : "|");
}

TEST(TraceCommandLineTest, OptionsAndTheFileNameInAnyOrder) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string invocation;
  };
  const Case cases[] = {
      {{"prog"}, "prog|ansi|-||"},
      {{"-a"}, "-a|ansi|-||"},  // a lone argument is the file name, whatever it looks like
      {{"-q", "prog"}, "prog|ansi|-|q|"},
      {{"prog", "-q"}, "prog|ansi|-|q|"},  // before or after the file name, as tarn allows
      {{"prog", "-5"}, "prog|lf5|-||"},
      {{"-v", "prog", "-s", "3"}, "prog|ansi|3||v"},
      {{"-s", "1", "prog"}, "prog|ansi|1||"},
      {{"-s", "18446744073709551615", "-q", "prog"}, "prog|ansi|18446744073709551615|q|"},
      {{"-r", "-s", "007", "prog"}, "prog|formfeed|7||"},
      {{"-q", "-3", "prog"}, "prog|lf3|-|q|"},
      {{"-abc", "prog"}, "prog|ansi|-||"},  // BLANK options read as tarn reads them
      {{"-0", "-s", "2", "-q", "-v", "x.tn"}, "x.tn|lf0|2|q|v"},
      // Every argument an option: the last is the file name, as `tarn -a -r` reads -r.tn.
      {{"-q"}, "-q|ansi|-||"},
      {{"-a", "-r"}, "-r|ansi|-||"},
      {{"-q", "-s", "2", "-x"}, "-x|ansi|2|q|"},
      // --help anywhere, whatever else is there.
      {{"--help"}, "help"},
      {{"prog", "-x", "--help"}, "help"},
      // The usage text.
      {{}, "usage"},
      {{"prog", "other"}, "usage"},
      {{"-s", "prog"}, "usage"},  // -s takes the next argument, leaving no file name
      {{"-s", "5"}, "usage"},
      {{"prog", "-s"}, "usage"},
      {{"-s", "0", "prog"}, "usage"},
      {{"-s", "-1", "prog"}, "usage"},
      {{"-s", "5x", "prog"}, "usage"},
      {{"-s", "18446744073709551616", "prog"}, "usage"},
      {{"-s", "1", "-s", "2", "prog"}, "usage"},
      {{"-s5", "prog"}, "usage"},
      {{"-q", "-q", "prog"}, "usage"},
      {{"-v", "prog", "-v"}, "usage"},
      {{"-quiet", "prog"}, "usage"},
      {{"-a", "-r", "prog"}, "usage"},  // one BLANK option, as for tarn
      {{"-x", "prog"}, "usage"},
      {{"-", "prog"}, "usage"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (std::string_view argument : c.arguments) shown += std::string(argument) + " ";
    EXPECT_EQ(invocationOf(c.arguments, STDOUT_FILENO), c.invocation) << shown;
  }
}

TEST(TraceCommandLineTest, BlankOptionFailuresAreTarns) {
  const std::vector<std::string_view> overflow{"-4294967296", "prog"};
  try {
    parseTraceCommandLine(overflow, STDOUT_FILENO);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.message(), "Error: overflow 4294967296");
  }
  // A pipe: output that is redirected, not a terminal.
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const std::vector<std::string_view> console{"-d", "prog"};
  try {
    parseTraceCommandLine(console, pipeFds[1]);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.message(), "Disp API cannot be used when output is redirected");
  }
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
}

}  // namespace
}  // namespace tarn
