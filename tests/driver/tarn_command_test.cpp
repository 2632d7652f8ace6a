// The tarn executable as a user meets it: arguments, files, streams and exit statuses.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "driver/process.h"

namespace tarn {
namespace {

using test::OutputTarget;
using test::RunOptions;
using test::RunResult;

const std::string usage =
    "tarn: Tarn 1.0 interpreter\n"
    "Usage: tarn [-adr#] filename\n"
    "\n"
    "Options to control handling of BLANK:\n"
    "  -a  ANSI escape sequence\n"
    "  -d  Disp API\n"
    "  -r  Raw formfeed character\n"
    "  -#  Number of newlines\n";

// Brackets keep empty arguments visible in failure messages: an empty argument followed by dir is
// shown as [][dir].
std::string join(const std::vector<std::string>& arguments) {
  std::string shown;
  for (const std::string& a : arguments) shown += "[" + a + "]";
  return shown;
}

class TarnCommand : public ::testing::Test {
 protected:
  // The working directory is overwritten here, so one set by the caller is lost. A timeout is
  // reported, but the result is still returned for further checks.
  RunResult tarn(const std::vector<std::string>& arguments, RunOptions options = {}) {
    options.directory = directory_.path();
    RunResult result = test::runProcess(TARN_EXECUTABLE, arguments, options);
    EXPECT_FALSE(result.timedOut) << join(arguments);
    return result;
  }
  const std::string& directory() const { return directory_.path(); }
  void source(const std::string& name, const std::string& text) { directory_.write(name, text); }
  // ASSERT macros need a void function, and a failure here returns from this helper only, not from
  // the test that called it.
  void subdirectory(const std::string& name) {
    ASSERT_EQ(::mkdir((directory_.path() + "/" + name).c_str(), 0755), 0);
  }

  void expectRun(const std::vector<std::string>& arguments, const std::string& out,
                 const std::string& err, int status, RunOptions options = {}) {
    RunResult result = tarn(arguments, std::move(options));
    EXPECT_EQ(result.out, out) << join(arguments);
    EXPECT_EQ(result.err, err) << join(arguments);
    EXPECT_EQ(result.status, status) << join(arguments);
  }

 private:
  test::TemporaryDirectory directory_;
};

TEST_F(TarnCommand, UsageTextAndStatus) {
  source("prog.tn", "TELL \"ran\"");
  // A directory where the source would be: reading it would be an error, so none of these may
  // get as far as reading a file.
  subdirectory("dir.tn");
  // No arguments, two file names, an unknown letter, a lone or doubled dash and an empty name are
  // all misuse. Option letters are case-sensitive, so -D is refused. The form is judged before the
  // size: -99999999999x gives the usage text, not an overflow.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"prog", "dir"},
      {"-a", "prog", "dir"},
      {"-x", "dir"},
      {"-3x", "dir"},
      {"-D", "dir"},
      {"--5", "dir"},
      {"-", "dir"},
      {"-99999999999x", "dir"},
      {"", "dir"},
      {"dir", ""},
  };
  for (const auto& arguments : cases) expectRun(arguments, usage, "", 113);
}

TEST_F(TarnCommand, OptionFailuresAreReportedBeforeTheFileIsRead) {
  subdirectory("dir.tn");
  // 4294967296 is 2^32, one more than the largest 32-bit count. The message repeats the digits as
  // typed, leading zero included, and the option is also found after the file name.
  expectRun({"-4294967296", "dir"}, "", "Error: Error: overflow 4294967296\n", 1);
  expectRun({"dir", "-04294967296"}, "", "Error: Error: overflow 04294967296\n", 1);
  expectRun({"-d", "dir"}, "", "Error: Disp API cannot be used when output is redirected\n", 1);
  RunOptions toFile;
  toFile.output = OutputTarget::devFull;  // a character device, but not a terminal
  expectRun({"-4294967296", "dir"}, "", "Error: Error: overflow 4294967296\n", 1, toFile);
}

TEST_F(TarnCommand, UnreadableSourceNamesTheFileWithItsExtension) {
  subdirectory("dir.tn");
  // A lone -a is a file name, not an option, so it is looked up as -a.tn.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"prog"}, "Error: prog.tn: No such file or directory\n"},
      {{"prog."}, "Error: prog.tn: No such file or directory\n"},
      {{"prog.txt"}, "Error: prog.txt: No such file or directory\n"},
      {{"-r", "sub/prog"}, "Error: sub/prog.tn: No such file or directory\n"},
      {{"-a"}, "Error: -a.tn: No such file or directory\n"},
      {{"dir"}, "Error: dir.tn: Is a directory\n"},
  };
  for (const auto& [arguments, err] : cases) expectRun(arguments, "", err, 1);
}

TEST_F(TarnCommand, FileNameRules) {
  source("prog.tn", "TELL \"prog.tn\" NEXT");
  source("prog.txt", "TELL \"prog.txt\" NEXT");
  source("-a.tn", "TELL \"-a.tn\" BLANK NEXT");
  source("-r.tn", "TELL \"-r.tn\" BLANK NEXT");
  // With two arguments an option in first place wins: -a -r runs -r.tn with the ANSI blank, and -r
  // -a runs -a.tn with a form feed. In prog -5 the first is no option, so the second is taken as
  // one.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"prog"}, "prog.tn\n"},      {{"prog."}, "prog.tn\n"},      {{"prog.tn"}, "prog.tn\n"},
      {{"prog.txt"}, "prog.txt\n"}, {{"-a"}, "-a.tn\x1b[2J\n"},    {{"-a", "-r"}, "-r.tn\x1b[2J\n"},
      {{"-r", "-a"}, "-a.tn\f\n"},  {{"prog", "-5"}, "prog.tn\n"},
  };
  for (const auto& [arguments, out] : cases) expectRun(arguments, out, "", 0);
}

TEST_F(TarnCommand, BlankModesByteForByte) {
  // The 12 in TELL is a character code, the form feed, and must be handled as BLANK is, hence the
  // same bytes twice.
  source("blank.tn", "TELL \"<\" BLANK \"|\" 12 \">\"");
  auto twice = [](const std::string& blank) { return "<" + blank + "|" + blank + ">"; };
  // After -a or -r further characters are ignored, so -abc equals -a and -r0 is not a count of
  // zero. Digits are read as decimal: -007 gives seven line feeds, -0 none.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"blank"}, twice("\x1b[2J")},
      {{"-a", "blank"}, twice("\x1b[2J")},
      {{"-abc", "blank"}, twice("\x1b[2J")},
      {{"-r", "blank"}, twice("\f")},
      {{"-r0", "blank"}, twice("\f")},
      {{"-0", "blank"}, twice("")},
      {{"-1", "blank"}, twice("\n")},
      {{"-007", "blank"}, twice("\n\n\n\n\n\n\n")},
      {{"blank", "-3"}, twice("\n\n\n")},
      {{"-100000", "blank"}, twice(std::string(100000, '\n'))},
  };
  for (const auto& [arguments, out] : cases) expectRun(arguments, out, "", 0);
}

TEST_F(TarnCommand, ProgramsWithoutStatementsRunNothing) {
  source("empty.tn", "");
  source("space.tn", " \n\t\r\n");
  source("note.tn", "NOTE nothing to do");
  for (const char* name : {"empty", "space", "note"}) expectRun({name}, "", "", 0);
}

TEST_F(TarnCommand, OutputBeforeAFailureSurvivesIt) {
  source("fail.tn", "TELL \"partial\" NEXT TELL \"more\" x");
  // The items before x are written as TELL reaches them, so more appears although its statement
  // fails.
  expectRun({"fail"}, "partial\nmore", "Error: Variable x not initialised\n", 1);
  // More than the output buffer holds, so some of it is written long before the failure.
  source("big.tn", "TELL 10 BLANK \"end\" y");
  // TELL 10 writes one line feed and BLANK 200000, which makes 200001.
  expectRun({"-200000", "big"}, std::string(200001, '\n') + "end",
            "Error: Variable y not initialised\n", 1);
}

TEST_F(TarnCommand, SyntaxErrorsStopBeforeAnythingRuns) {
  source("bad.tn", "TELL \"never shown\" NEXT TELL");
  RunResult result = tarn({"bad"});
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(result.err.starts_with("Error: ")) << result.err;
  EXPECT_TRUE(result.err.ends_with("\n")) << result.err;
  // The first line feed is the last byte, so the error is exactly one line. With empty text both
  // sides would be npos and match, a case the prefix check above catches.
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
  EXPECT_EQ(result.status, 1);
}

// The length of 5 given for the source text takes in the NUL after the space; without it the
// source would be just ASK and a space.
TEST_F(TarnCommand, ErrorMessagesKeepEveryByte) {
  // The offending token is a NUL byte; the message quotes it.
  source("nul.tn", std::string("ASK \0", 5));
  RunResult result = tarn({"nul"});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.err.starts_with("Error: ")) << result.err;
  EXPECT_NE(result.err.find('\0'), std::string::npos) << result.err;
  EXPECT_TRUE(result.err.ends_with("\n"));
}

TEST_F(TarnCommand, InputLinesAndTheEndOfInput) {
  source("echo.tn", "ASK a ASK b ASK c TELL a \"|\" b \"|\" c \"|\"");
  RunOptions options;
  // CR LF and a bare LF both end a line, and the last line counts without either. With no input
  // left, or none open, ASK gives an empty text, so just the three bars remain.
  options.input = "one\r\ntwo\nthree";
  expectRun({"echo"}, "one|two|three|", "", 0, options);
  expectRun({"echo"}, "|||", "", 0);
  RunOptions closed;
  closed.closeInput = true;
  expectRun({"echo"}, "|||", "", 0, closed);
}

TEST_F(TarnCommand, PromptIsShownBeforeTheProgramWaits) {
  // The input is held back until the prompt has arrived: a prompt left in a buffer would make
  // both sides wait until the timeout.
  source("ask.tn", "TELL \"name? \" ASK n TELL \"hello \" n NEXT");
  RunOptions options;
  options.input = "Tarn\n";
  options.inputAfterOutput = "name? ";
  options.timeoutSeconds = 10;
  expectRun({"ask"}, "name? hello Tarn\n", "", 0, options);
}

TEST_F(TarnCommand, FailedOutputIsReported) {
  source("hello.tn", "TELL \"hello\" NEXT");
  // Loops for ever, writing as it goes; only a failed write can end it.
  source("forever.tn", "COME FROM 1 1 TELL \"yes\" NEXT");
  const std::string err = "Error: unable to write to stream\n";
  for (OutputTarget target : {OutputTarget::devFull, OutputTarget::closedPipe}) {
    RunOptions options;
    options.output = target;
    // hello ends by itself and forever does not, so the failure must be noticed at the end as well
    // as during the run.
    expectRun({"hello"}, "", err, 1, options);
    expectRun({"forever"}, "", err, 1, options);
    expectRun({"-r", "forever"}, "", err, 1, options);
    // Even the usage text counts: its loss is reported too.
    expectRun({}, "", err, 1, options);
  }
  // A reader that goes away part way, as `head` does.
  RunOptions head;
  // runProcess closes the pipe after the read that reaches 100000 bytes, and one read can bring up
  // to 65536, so more may have been captured.
  head.closeOutputAfter = 100000;
  RunResult result = tarn({"forever"}, head);
  EXPECT_GE(result.out.size(), 100000u);
  EXPECT_TRUE(result.out.starts_with("yes\nyes\n"));
  EXPECT_EQ(result.err, err);
  EXPECT_EQ(result.status, 1);
}

TEST_F(TarnCommand, RunningOutOfMemoryIsReported) {
#ifdef TARN_UNDER_ADDRESS_SANITIZER
  GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address space limit";
#endif
  // A sparse source of 4 GiB read under a 1 GiB address space limit.
  source("huge.tn", "");
  // off_t keeps the shift from overflowing an int: 4 << 30 is 4294967296.
  ASSERT_EQ(::truncate((directory() + "/huge.tn").c_str(), off_t{4} << 30), 0);
  RunOptions options;
  options.directory = directory();
  // The shell takes the limit in KiB, 1048576 of them being 1 GiB, and exec replaces the shell by
  // tarn, so the limit and the exit status are tarn's own. $0 is the argument after the command
  // string.
  RunResult result = test::runProcess(
      "/bin/sh", {"-c", "ulimit -v 1048576 && exec \"$0\" huge", TARN_EXECUTABLE}, options);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "Error: out of memory\n");
  EXPECT_EQ(result.status, 1);
}

TEST_F(TarnCommand, ConsoleModeWithACharacterDeviceWritesNoProgramBytesForBlank) {
  // On a terminal without a terminfo entry the console clears with ESC "[H" ESC "[J"; the bytes
  // a BLANK stands for in the other modes (ESC "[2J", a form feed) never appear.
  source("clear.tn", "TELL \"a\" BLANK \"b\" NEXT");
  RunOptions onTerminal;
  onTerminal.output = OutputTarget::terminal;
  onTerminal.directory = directory();
  RunResult result = test::runProcess(
      "/usr/bin/env", {"TERM=no-such-term", TARN_EXECUTABLE, "-d", "clear"}, onTerminal);
  EXPECT_EQ(result.out, "a\x1b[H\x1b[Jb\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  // Any character device is accepted, one that is no terminal too; the file is read after it.
  RunOptions toNull;
  toNull.output = OutputTarget::devNull;
  expectRun({"-d", "missing"}, "", "Error: missing.tn: No such file or directory\n", 1, toNull);
}

}  // namespace
}  // namespace tarn
