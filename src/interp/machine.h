#pragma once

// The machine that performs instructions (code.h): the one evaluator of expressions and the run
// loop of programs, in one dispatch loop. A program's statements, their expressions and the
// label expressions of its COME FROMs are one array of instructions (see Program::seal), so a
// statement, the assignment it makes and the COME FROM checks that the assignment starts cost
// one indirect jump an instruction and no calls.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "interp/code.h"
#include "interp/statement_list.h"

namespace tarn {

class ComeFromStatement;
class ExecutionContext;
class LabelIndex;
class RunObserver;
class Statement;
class Value;
class Variable;

// What a program's run gives the machine beyond its instructions.
struct MachineRun {
  // Writable: the machine keeps each labelled statementEnd's jump (see code.h) up to date.
  Instruction* code;
  std::uint32_t temporaries;
  LabelIndex& labels;
  // By COME FROM number: where its label expression's instructions begin, and where its
  // statement's (its statementEnd) are.
  const std::vector<std::uint32_t>& comeFromChecks;
  const std::vector<std::uint32_t>& comeFromTargets;
  // By label number: where the statementEnd of its statement is.
  const std::vector<std::uint32_t>& labelEnds;
  const std::vector<ComeFromStatement*>& comeFroms;
  const StatementList& statements;
  ExecutionContext& context;
  RunObserver* observer;
  // Where a failure arose, filled as it propagates: the instruction being performed (for a
  // label expression's failure, the assign or ask that started the check), and the COME FROM
  // whose label expression failed, if one did.
  std::size_t failingAt = 0;
  const ComeFromStatement* culprit = nullptr;
};

// Performs the program's instructions from `start` until halt.
template <bool observed>
void runMachine(MachineRun& run, std::size_t start);

// Evaluates a lone expression's instructions (ending with Opcode::result) into `result`, or
// returns the first variable without a value.
const Variable* evaluateAlone(const Instruction* code, std::uint32_t temporaries, Value& result);

}  // namespace tarn
