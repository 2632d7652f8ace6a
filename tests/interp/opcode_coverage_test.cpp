// Every declared opcode is emitted by the compiler for some program, and performed on each of
// its size paths: the 64-bit path, the 128-bit path and the Int path for operations that read
// a register, the 64-bit path alone for the others and for the controls. The corpus is built
// here shape by shape: one small program for each operation, operand modes, tail and size.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "interp/apply.h"
#include "interp/compile.h"
#include "interp/exceptions.h"
#include "interp/opcode_counts.h"
#include "memory_io.h"
#include "program_builder.h"

namespace tarn::test {
namespace {

Int power(std::uint32_t exponent) {
  Int result(1);
  for (std::uint32_t i = 0; i < exponent; ++i) result = result.multiply(Int(2));
  return result;
}

// A value of x that puts an operation on the path of that size; y is always 3.
Int valueOfSize(SizePath path) {
  switch (path) {
    case SizePath::word:
      return Int(7);
    case SizePath::wide:
      return power(64).add(Int(7));
    case SizePath::big:
      break;
  }
  return power(200).add(Int(7));
}

struct Corpus {
  std::set<Opcode> emitted;

  // Runs the program, after noting the opcodes of both of its images.
  void run(ProgramBuilder& b, const std::string& input = {}) {
    Program& program = b.finish();
    for (const bool observed : {false, true}) {
      for (const Instruction& instruction : compile(program, observed).code)
        emitted.insert(instruction.op);
    }
    MemoryIo io(input);
    try {
      program.run(io);
    } catch (const Exception&) {
      // failDivide's program ends with its failure.
    }
  }

  // One program for the operation with those modes, tail and size of x.
  void shape(Operation operation, Mode left, Mode right, Tail tail, SizePath size) {
    ProgramBuilder b;
    const Int x = valueOfSize(size);
    const Int three(3);
    for (int label = 99; label <= 101; ++label) b.note(label);
    auto operand = [&](Mode mode, const Int& value, const char* name) -> const Expression& {
      if (mode == Mode::C) return b.program().make<NumberExpression>(value);
      return b.var(name);
    };
    const bool binary = isBinary(operation);
    const Expression& first = operand(left, left == Mode::C ? three : x, "x");
    const Expression* expression = &first;
    // The register operand holds x, or, when both are registers, the right one holds 3.
    const bool rightIsX = left == Mode::C;
    if (binary) {
      const Expression& second = operand(right, three, rightIsX ? "x" : "y");
      expression = &b.op(first, symbolOf(binaryOf(operation)), second);
    } else if (operation == Operation::sgn) {
      expression = &b.sgn(first);
    }
    // The value the expression has, for a label to name.
    Int value = left == Mode::C ? three : x;
    if (binary) value = apply(binaryOf(operation), value, rightIsX ? x : three);
    if (operation == Operation::sgn) value = Int(value.signum());
    const bool signed_ = tail == Tail::sign || tail == Tail::signStore || tail == Tail::signSelect;
    const Expression& result =
        signed_ && operation != Operation::sgn ? b.sgn(*expression) : *expression;
    if (tail == Tail::check) b.labelledNote(value);
    b.call({}, b.program().make<NumberExpression>(x), "x");
    b.call({}, b.num(3), "y");
    switch (tail) {
      case Tail::plain:
        b.call({}, result, "w");
        break;
      case Tail::end:
        // A label that a COME FROM may name (z comes from input), but does not while the
        // statement runs.
        b.call(50, result, "w");
        b.ask({}, "z");
        b.comeFrom({}, b.op(b.var("z"), "+", b.num(50)));
        break;
      case Tail::sign:
        b.tell({}, {&result});
        break;
      case Tail::store:
      case Tail::signStore:
        b.comeFrom({}, b.op(b.num(100), "+", b.sgn(b.var("v"))));
        b.call({}, result, "v");
        break;
      case Tail::check:
      case Tail::signSelect:
        b.comeFrom({}, tail == Tail::check ? result : b.op(b.num(100), "+", result));
        break;
    }
    run(b);
  }
};

TEST(OpcodeCoverage, EveryOpcodeIsEmittedAndPerformedOnEachSizePath) {
  if (!internalChecksEnabled) GTEST_SKIP() << "opcodes are counted only with internal checks";
  opcodeCounts() = {};
  Corpus corpus;
  for (std::size_t i = 0; i < opcodeCount; ++i) {
    const OpcodeFacts& facts = opcodeFacts[i];
    if (!facts.isOperation) continue;
    for (const SizePath size : {SizePath::word, SizePath::wide, SizePath::big}) {
      corpus.shape(facts.operation, facts.left, facts.right, facts.tail, size);
    }
  }
  // The controls the shapes above do not reach.
  {
    ProgramBuilder b;  // ask, tellConstant, select
    b.note(11);
    b.note(12);
    b.ask({}, "a");
    b.tell({}, {&b.num(65)});
    b.comeFrom({}, b.op(b.op(b.num(10), "+", b.sgn(b.var("a"))), "+", b.sgn(b.var("b"))));
    b.call({}, b.num(1), "b");
    b.call({}, b.num(0), "b");
    corpus.run(b, "x\n");
  }
  {
    ProgramBuilder b;  // a label given twice, which only a program built in memory can have
    b.note(5);
    b.note(5);
    corpus.run(b);
  }
  {
    ProgramBuilder b;
    b.tell({}, {&b.op(b.num(1), "//", b.num(0))});
    corpus.run(b);
  }
  for (std::size_t i = 0; i < opcodeCount; ++i) {
    const OpcodeFacts& facts = opcodeFacts[i];
    const auto op = static_cast<Opcode>(i);
    EXPECT_TRUE(corpus.emitted.count(op)) << facts.name << " never emitted";
    const bool readsRegister =
        facts.isOperation && (facts.left == Mode::R || facts.right == Mode::R);
    for (const SizePath path : {SizePath::word, SizePath::wide, SizePath::big}) {
      if (path != SizePath::word && !readsRegister) continue;
      EXPECT_GT(opcodeCounts()[i][static_cast<std::size_t>(path)], 0u)
          << facts.name << " never performed on path " << static_cast<int>(path);
    }
  }
}

}  // namespace
}  // namespace tarn::test
