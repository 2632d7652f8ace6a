// tarn on a real terminal: tmux runs it in a detached pane and the pane's text shows what reached
// the screen: what the console BLANK mode's clear left there, and output that must show while
// the program is still running.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "driver/process.h"

namespace tarn {
namespace {

bool haveTmux() {
  return test::runProcess("/bin/sh", {"-c", "command -v tmux"}).status == 0;
}

class ConsoleInTmux : public ::testing::TestWithParam<const char*> {};

std::string readFile(const std::string& path) {
  std::ifstream stream(path, std::ios::binary);
  std::stringstream text;
  text << stream.rdbuf();
  return text.str();
}

TEST_P(ConsoleInTmux, BlankClearsTheScreenAndHomesTheCursor) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  test::TemporaryDirectory directory;
  directory.write("clear.tn",
                  "TELL \"line one\" NEXT \"line two\" NEXT \"line three\" BLANK "
                  "\"after clear\" NEXT");
  const std::string statusFile = directory.path() + "/status";
  const std::string socket = "tarn-console-test-" + std::to_string(::getpid());
  // The pane's shell records the exit status and then stays, so the screen can be captured.
  const std::string command = "cd '" + directory.path() + "' && TERM=" + GetParam() + " '" +
                              TARN_EXECUTABLE + "' -d clear; echo $? > '" + statusFile +
                              ".tmp'; mv '" + statusFile + ".tmp' '" + statusFile + "'; sleep 60";
  test::RunResult started = test::runProcess(
      "/bin/sh",
      {"-c", "TERM=xterm tmux -L " + socket + " -f /dev/null new-session -d -x 80 -y 24 \"$0\"",
       command});
  ASSERT_EQ(started.status, 0) << started.err;

  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (access(statusFile.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::string status = readFile(statusFile);
  test::RunResult pane =
      test::runProcess("/bin/sh", {"-c", "tmux -L " + socket + " capture-pane -p"});
  test::runProcess("/bin/sh", {"-c", "tmux -L " + socket + " kill-server"});

  EXPECT_EQ(status, "0\n");
  ASSERT_EQ(pane.status, 0) << pane.err;
  // Only what followed the clear is left, and it starts at the top left corner.
  EXPECT_TRUE(pane.out.starts_with("after clear\n")) << pane.out;
  EXPECT_EQ(pane.out.find("line"), std::string::npos) << pane.out;
}

// A terminal with a terminfo entry, and one without, which gets the ANSI sequences.
INSTANTIATE_TEST_SUITE_P(Terminals, ConsoleInTmux, ::testing::Values("screen", "no-such-term"));

class OutputInTmux : public ::testing::TestWithParam<const char*> {};

// A program that writes a line and then never ends: its line is on the screen while it runs,
// not held back in the output buffer until an exit that never comes.
TEST_P(OutputInTmux, WhatATellWritesShowsBeforeTheProgramEnds) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  test::TemporaryDirectory directory;
  directory.write("busy.tn",
                  "TELL \"started\" NEXT \"no line end yet\" "
                  "1 COME FROM 1");
  const std::string socket = "tarn-output-test-" + std::to_string(::getpid());
  const std::string command = "cd '" + directory.path() + "' && '" + GetParam() +
                              "' busy 2>/dev/null; echo ended; sleep 60";
  test::RunResult started = test::runProcess(
      "/bin/sh",
      {"-c", "TERM=xterm tmux -L " + socket + " -f /dev/null new-session -d -x 80 -y 24 \"$0\"",
       command});
  ASSERT_EQ(started.status, 0) << started.err;

  test::RunResult pane;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pane = test::runProcess("/bin/sh", {"-c", "tmux -L " + socket + " capture-pane -p"});
  } while (pane.out.find("no line end yet") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline);
  test::runProcess("/bin/sh", {"-c", "tmux -L " + socket + " kill-server"});

  ASSERT_EQ(pane.status, 0) << pane.err;
  EXPECT_TRUE(pane.out.starts_with("started\nno line end yet")) << pane.out;
  EXPECT_EQ(pane.out.find("ended"), std::string::npos) << "the program was meant to run on";
}

// tarn, and tarn-trace with its trace sent elsewhere.
INSTANTIATE_TEST_SUITE_P(Commands, OutputInTmux,
                         ::testing::Values(TARN_EXECUTABLE, TARN_TRACE_EXECUTABLE));

}  // namespace
}  // namespace tarn
