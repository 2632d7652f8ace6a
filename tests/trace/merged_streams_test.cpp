// tarn-trace with its standard output and standard error on one pipe, as on a terminal or with
// 2>&1: each trace line must come after the output of the statements before it and before the
// output of the statements after it, and on a line of its own.

#include <gtest/gtest.h>

#include <string>

#include "driver/process.h"

namespace tarn {
namespace {

TEST(MergedStreamsTest, TraceAndOutputInterleaveInTheOrderTheyHappen) {
  struct Case {
    std::string source;
    std::string input;
    std::string arguments;
    std::string merged;
  };
  const Case cases[] = {
      {"10 TELL \"a\" NEXT\nTELL \"b\"\nCOME FROM 10\nTELL \"c\" BLANK \"d\" NEXT\n", "", "-r",
       "a\n1:1 10 TELL \"a\" NEXT\n  -> COME FROM 10 at 3:1\n3:1 COME FROM 10\nc\fd\n"
       "4:1 TELL \"c\" BLANK \"d\" NEXT\n"},
      // The prompt is written before ASK waits, after the trace of the TELL that wrote it; the
      // trace line after it starts on a new line, which the program's own output does not get.
      {"TELL \"?\"\nASK x\nTELL x NEXT\n", "z\n", "-q", "?z\n"},
      {"TELL \"?\"\nASK x\nTELL x NEXT\n", "z\n", "-a",
       "?\n1:1 TELL \"?\"\n2:1 ASK x\nz\n3:1 TELL x NEXT\n"},
      // Each constant is spelt as its source spells it, even where two spellings share a value.
      {"TELL \"A\" 65 QUOTE 34 \"A\"\n", "", "-a", "AA\"\"A\n1:1 TELL \"A\" 65 QUOTE 34 \"A\"\n"},
      // Line feeds as BLANK end the line; the console mode is not used on a pipe.
      {"TELL \"x\" BLANK\n", "", "-2", "x\n\n1:1 TELL \"x\" BLANK\n"},
      // A stop and a failure come after the output before them.
      {"10 TELL 65\nCOME FROM 10 + 0\n20 COME FROM 20\n", "", "-s 3",
       "A\n1:1 10 TELL 65\n  -> COME FROM (10 + 0) at 2:1\n2:1 COME FROM (10 + 0)\n"
       "3:1 20 COME FROM 20\ntarn-trace: stopped after 3 statements\n"},
      {"10 TELL 65\n20 COME FROM 10\n", "", "-q -s 1",
       "A\ntarn-trace: stopped after 1 statements\n"},
      {"TELL 65\nTELL 1 // 0\n", "", "-a",
       "A\n1:1 TELL 65\n2:1 TELL (1 // 0)  <- fails here\nError: Divide by zero\n"},
  };
  for (const Case& c : cases) {
    test::TemporaryDirectory directory;
    directory.write("prog.tn", c.source);
    test::RunOptions options;
    options.directory = directory.path();
    options.input = c.input;
    const test::RunResult result = test::runProcess(
        "/bin/sh", {"-c", "exec \"$0\" " + c.arguments + " prog 2>&1", TARN_TRACE_EXECUTABLE},
        options);
    EXPECT_EQ(result.out, c.merged) << c.source;
    EXPECT_EQ(result.err, "") << c.source;
  }
}

}  // namespace
}  // namespace tarn
