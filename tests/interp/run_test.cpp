// A run's state is its own: the program and its image stay as they were, so fresh runs of one
// image start alike, a copy of a run goes on alike, and Program::run goes on from the values
// its last run left.

#include "interp/run.h"

#include <gtest/gtest.h>

#include <string>

#include "frontend/parse_program.h"
#include "interp/compile.h"
#include "memory_io.h"

namespace tarn::test {
namespace {

// Prints ABC while z has no value; once z is 5, the COME FROM takes control after label 5.
constexpr const char* source = "5 TELL 65\nTELL 66\nCOME FROM z\nTELL 67\nCALL 5 z\n";

std::string perform(tarn::Run& run, MemoryIo& io) {
  run.perform();
  return io.output;
}

TEST(Run, FreshRunsOfOneImageGiveTheSameOutput) {
  const auto program = parseProgram(source);
  const Image image = compile(*program, false);
  for (int i = 0; i < 2; ++i) {
    MemoryIo io;
    tarn::Run run(image, io);
    EXPECT_EQ(perform(run, io), "ABC");
    EXPECT_EQ(run.value(*program->variables()[0]), Int(5));
  }
}

TEST(Run, ProgramRunGoesOnFromTheValuesItsLastRunLeft) {
  const auto program = parseProgram(source);
  MemoryIo first, second, observed;
  program->run(first);
  program->run(second);
  EXPECT_EQ(first.output, "ABC");
  EXPECT_EQ(second.output, "AC");
  // With an observer the program compiles another image; the values still carry over.
  struct Quiet : RunObserver {
    void statementPerformed(const Statement&) override { ++steps; }
    void comeFromTaken(const Statement&, const ComeFromStatement&) override {}
    int steps = 0;
  } observer;
  program->run(observed, &observer);
  EXPECT_EQ(observed.output, "AC");
  EXPECT_EQ(observer.steps, 4);
}

TEST(Run, ACopyGoesOnFromWhereTheOriginalWas) {
  const auto program = parseProgram(source);
  const Image image = compile(*program, false);
  MemoryIo io;
  tarn::Run run(image, io);
  EXPECT_EQ(perform(run, io), "ABC");
  tarn::Run copy(run);
  EXPECT_EQ(perform(copy, io), "ABCAC");
  // The original is as it was: setting a value in the copy does not reach it.
  copy.setValue(*program->variables()[0], Int(7));
  EXPECT_EQ(run.value(*program->variables()[0]), Int(5));
  EXPECT_EQ(copy.evaluate(program->comeFroms()[0]->labelExpression()), Int(7));
}

}  // namespace
}  // namespace tarn::test
