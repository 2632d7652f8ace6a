// The native tier against the interpreter: the same source run by both must write the same bytes
// and end the same way, for loops whose values cross 64 and 128 bits, whose labels move on every
// pass, and that fail half way through.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/parse_program.h"
#include "interp/exceptions.h"
#include "interp/memory_io.h"
#include "interp/native/native_tier.h"
#include "interp/program.h"
#include "interp/run_outcome.h"

namespace tarn::test {
namespace {

// Runs the source once with the tier as the environment sets it: output, then how the run ended.
std::string outcome(const std::string& source, const std::string& input = {}) {
  MemoryIo io(input);
  io.outputLimit = 4000;
  return runOutcome(io, [&] { parseProgram(source)->run(io); });
}

struct Tiers {
  std::string native;
  std::string interpreter;
  bool entered;  // whether the native run entered machine code
};

Tiers bothTiers(const std::string& source, const std::string& input = {}) {
  Tiers tiers;
  unsetenv("TARN_JIT");
  const std::uint64_t before = nativeRunsEntered();
  tiers.native = outcome(source, input);
  tiers.entered = nativeRunsEntered() != before;
  setenv("TARN_JIT", "0", 1);
  tiers.interpreter = outcome(source, input);
  unsetenv("TARN_JIT");
  return tiers;
}

// A random program: a loop of `passes` passes over a body of assignments, TELLs and COME FROMs
// whose label expressions take several shapes (signs, MOD of the counter, floor divisions, a
// variable holding labels, raw values that may name no label). Every labelled statement but the
// loop's end writes a byte that is never zero, and the loop's end comes right after such a
// write, so every cycle writes and the output limit ends the program that would not end itself.
class ProgramMaker {
 public:
  explicit ProgramMaker(std::uint64_t seed) : seed_(seed) {}

  std::string make() {
    std::string source;
    const char* const names[] = {"a", "b", "c"};
    for (const char* name : names) {
      if (next(5) != 0) source += "CALL " + constant() + " " + name + "\n";
    }
    source += "CALL " + std::to_string(4 + next(12)) + " n\nCALL 0 k\n0 TELL 33\n";
    source += "COME FROM 11 * SGN(n - k)\n";
    const std::uint32_t count = 3 + next(8);
    for (std::uint32_t i = 0; i < count; ++i) {
      switch (next(6)) {
        case 0:
        case 1:
          source += "CALL " + expression(0) + " " + names[next(3)] + "\n";
          break;
        case 2:
          source += "CALL " + std::to_string(20 + 10 * next(2)) + " + k MOD 3 z\n";
          break;
        case 3:
          source += "TELL " + expression(1) + "\n";
          break;
        default:
          source += "COME FROM " + labelExpression() + "\n";
          break;
      }
    }
    for (int group : {20, 30}) {
      for (int label = group; label < group + 3; ++label) {
        source += std::to_string(label) + " TELL 65 + (" + expression(2) + ") MOD 26\n";
        if (next(2) == 0) source += "CALL " + expression(1) + " " + names[next(3)] + "\n";
      }
    }
    source += "TELL 46\n11 CALL k + 1 k\n";
    return source;
  }

 private:
  std::uint32_t next(std::uint32_t bound) {
    seed_ = seed_ * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::uint32_t>(seed_ >> 33) % bound;
  }

  // Constants near the edges of the machine paths, and small ones.
  std::string constant() {
    static const char* const edges[] = {
        "9223372036854775807",                      // 2^63 - 1
        "9223372036854775808",                      // 2^63
        "4611686018427387904",                      // 2^62
        "170141183460469231731687303715884105727",  // 2^127 - 1
        "85070591730234615865843651857942052864",   // 2^126
        "4294967296",                               // 2^32
        "3037000499",                               // about the square root of 2^63
    };
    if (next(3) == 0) return edges[next(7)];
    return std::to_string(next(10));
  }

  std::string operand(int depth) {
    switch (next(depth > 1 ? 2 : 4)) {
      case 0:
        return constant();
      case 1:
        return std::string(1, "abck"[next(4)]);
      case 2:
        return "SGN(" + expression(depth + 1) + ")";
      default:
        return "(" + expression(depth + 1) + ")";
    }
  }

  std::string expression(int depth) {
    static const char* const operations[] = {" + ", " - ", " * ", " // ", " MOD "};
    const char* operation = operations[next(5)];
    // Products by constants or the counter only, so that values grow by bounded steps.
    if (operation[1] == '*')
      return operand(depth + 1) + operation + (next(2) == 0 ? constant() : "k");
    return operand(depth + 1) + operation + operand(depth + 1);
  }

  std::string labelExpression() {
    const std::string base = std::to_string(21 + 10 * next(2));
    switch (next(6)) {
      case 0:
        return base + " + SGN(" + expression(1) + ")";
      case 1:
        return base + " - 1 + k MOD 3";
      case 2:
        return base + " + SGN(k - " + std::to_string(next(8)) + ") * SGN(" + expression(1) + ")";
      case 3:
        return "z";
      case 4:
        return base + " + (" + expression(1) + ") // 9223372036854775808";
      default:
        return expression(1);  // mostly no label: a failure at the check that computes it
    }
  }

  std::uint64_t seed_;
};

TEST(NativeTier, MatchesTheInterpreterOnRandomLoops) {
  if (!nativeTierEnabled()) GTEST_SKIP() << "built without the native tier";
  int entered = 0;
  for (std::uint64_t seed = 1; seed <= 400; ++seed) {
    const std::string source = ProgramMaker(seed).make();
    const Tiers tiers = bothTiers(source);
    EXPECT_EQ(tiers.native, tiers.interpreter) << source;
    entered += tiers.entered;
  }
  // Most programs pass their check pass; those all run natively.
  EXPECT_GT(entered, 100);
}

// Each row a loop shape whose values or labels leave the 64-bit path at some pass.
TEST(NativeTier, MatchesTheInterpreterWhereValuesLeaveTheMachinePath) {
  const char* const cases[] = {
      // A sum crossing 2^63, then 2^127, in a counting loop.
      "CALL 9223372036854775000 s\nCALL 0 i\nCOME FROM 20 + SGN(40 - i)\n"
      "CALL s + 4611686018427387904 * i s\nTELL 65\n21 CALL i + 1 i\nTELL s\n20 NOTE spare\n",
      "CALL 170141183460469231731687303715884105000 s\nCALL 0 i\nCOME FROM 20 + SGN(5 - i)\n"
      "CALL s + 300 s\nTELL s MOD 256\n21 CALL i + 1 i\n20 NOTE spare\nTELL s\n",
      // A label expression whose value crosses 2^63 while the loop runs.
      "CALL 9223372036854775800 x\nCOME FROM 21 - (x - 9223372036854775800) // 20\n"
      "TELL 66\n21 CALL x + 3 x\n20 NOTE spare\nTELL x // 1000000000000000000\n",
      // Floor division and MOD of negative values, the least 64-bit value divided by -1.
      "CALL 0 - 9223372036854775807 - 1 x\nCALL 0 - 1 m\nTELL 65 + x // m MOD 7\n"
      "CALL 0 - 17 y\nCOME FROM 21 + SGN(y)\nTELL 65 + y MOD 5 + y // 7 MOD 3\n"
      "20 CALL y + 3 y\n21 NOTE spare\n22 NOTE spare\n",
      // A division by zero half way through a loop, and a missing variable.
      "CALL 5 i\nCOME FROM 20 + SGN(i)\nTELL 64 + 10 // (i - 2)\n21 CALL i - 1 i\n20 NOTE spare\n",
      "CALL 3 i\nCOME FROM 20 + SGN(i)\nTELL 64 + i\nCALL i - 1 i\n21 CALL 1 + SGN(i - 1) * u q\n"
      "20 NOTE spare\n",
      // A label that names nothing on the third pass; then two COME FROMs on one label.
      "CALL 3 i\n20 NOTE spare\n21 NOTE spare\nCOME FROM 20 + 3 // i\nTELL 64 + i\n22 CALL i - 1 "
      "i\n",
      "CALL 0 n\n30 NOTE spare\nCOME FROM u + 30\n31 TELL 65 + n\nCOME FROM 31 - n\nCALL n + 1 n\n"
      "CALL n * 0 u\n32 CALL 1 - n u\n",
      // Labels moving every pass through a variable holding them, and input read in the loop.
      "CALL 10 z\n8 NOTE spare\nCOME FROM z\nASK v\nTELL v\nCALL 8 + 3 * SGN(v) z\n11 NOTE "
      "spare\n10 NOTE spare\n",
  };
  for (const char* source : cases) {
    const Tiers tiers = bothTiers(source, "first line\nsecond\n\n");
    EXPECT_EQ(tiers.native, tiers.interpreter) << source;
  }
}

// Floor division and MOD by constants, which native code does by multiplication or shifts, on
// dividends at the edges of each divisor and of the 64-bit range, of both signs.
TEST(NativeTier, ConstantDivisorsAgreeWithTheInterpreter) {
  const std::vector<std::string> divisors = {
      "1", "2", "3", "7", "10", "64", "1000000007", "4611686018427387905", "9223372036854775807"};
  const std::vector<std::string> dividends = {"0",
                                              "1",
                                              "2",
                                              "6",
                                              "7",
                                              "9",
                                              "10",
                                              "11",
                                              "999999999999",
                                              "4611686018427387904",
                                              "9223372036854775806",
                                              "9223372036854775807"};
  std::string source = "1 NOTE spare\nCOME FROM 1\n";
  for (const std::string& x : dividends) {
    for (const char* sign : {"", "0 - "}) {
      source += "CALL " + std::string(sign) + x + " x\n";
      for (const std::string& d : divisors)
        source += "TELL 256 + x // " + d + " 256 + x MOD " + d + " NEXT\n";
    }
  }
  source += "CALL 0 - 9223372036854775807 - 1 x\n";
  for (const std::string& d : divisors)
    source += "TELL 256 + x // " + d + " 256 + x MOD " + d + " NEXT\n";
  const Tiers tiers = bothTiers(source);
  EXPECT_EQ(tiers.native, tiers.interpreter);
  EXPECT_EQ(tiers.entered, nativeTierEnabled());
}

// A program too large for the tier runs in the interpreter with the same result; a program with
// very many COME FROMs is still taken.
TEST(NativeTier, LargeProgramsDeclineOrRunAlike) {
  std::string straight = "COME FROM 1\n";
  for (int i = 0; i < 20000; ++i) straight += "CALL x + 1 x\n";
  straight = "CALL 0 x\n" + straight + "1 TELL x MOD 256\n";
  const Tiers big = bothTiers(straight);
  EXPECT_EQ(big.native, big.interpreter);
  EXPECT_FALSE(big.entered);

  // Every one of them checked at each assignment; all name 7, which fails once 7 has run. One
  // thousand are taken, twenty thousand declined.
  for (const int count : {1000, 20000}) {
    std::string many = "CALL 0 x\n";
    for (int i = 0; i < count; ++i) many += "COME FROM 7 + 0 * (x + " + std::to_string(i) + ")\n";
    many += "CALL x + 1 x\nTELL 65 + x\n7 NOTE spare\n";
    const Tiers comeFroms = bothTiers(many);
    EXPECT_EQ(comeFroms.native, comeFroms.interpreter);
    EXPECT_EQ(comeFroms.native, "B|Error: Duplicate COME FROM statements referencing label 7");
    EXPECT_EQ(comeFroms.entered, nativeTierEnabled() && count == 1000) << count;
  }
}

// TARN_JIT=0 keeps every run in the interpreter.
TEST(NativeTier, OffSwitch) {
  const std::string loop =
      "20 NOTE spare\nCALL 0 i\nCOME FROM 21 - i // 3\nTELL 65 + i\n21 CALL i + 1 i\n";
  const Tiers tiers = bothTiers(loop);
  EXPECT_EQ(tiers.native, "ABC|end");
  EXPECT_EQ(tiers.interpreter, "ABC|end");
  EXPECT_EQ(tiers.entered, nativeTierEnabled());
  setenv("TARN_JIT", "0", 1);
  EXPECT_FALSE(nativeTierEnabled());
  unsetenv("TARN_JIT");
}

}  // namespace
}  // namespace tarn::test
