#pragma once

// A compiled program: what compile() makes of a Program, and what a Run performs. Immutable;
// any number of Runs may perform one image, each with its own registers and state.
//
// Instructions, in order: every statement's (a labelled statement's ending with statementEnd,
// every statement's when compiled for an observer), then halt, then checkAll (the check pass,
// which goes on at that halt), then each COME FROM's label expression, which ends by naming a
// label (a check or select tail, or select).
//
// Registers: the program's variables first, register i holding Variable::index() i; then the
// constants too long for an instruction, set when a run starts; then the temporaries.

#include <cstdint>
#include <vector>

#include "bigint/int.h"
#include "interp/instruction.h"

namespace tarn {

class Program;

// The labels of a label expression whose value depends only on a few signs (see
// signSelection in label_analysis.h): entry i holds the label for the combination i of the
// signs of its registers, the sum of (sign_r + 1) * 3^r.
struct SelectTable {
  std::uint32_t firstRegister;  // in Image::selectRegisters
  std::uint32_t registerCount;
  std::uint32_t firstEntry;  // in Image::selectLabels and Image::selectValues
};

struct Image {
  const Program* program = nullptr;  // null for a lone expression
  bool observed = false;

  std::vector<Instruction> code;

  std::uint32_t variableCount = 0;
  std::uint32_t registerCount = 0;
  // The constant registers' values, from register variableCount on.
  std::vector<Int> constants;

  std::vector<SelectTable> selectTables;
  std::vector<std::uint32_t> selectRegisters;
  // By entry: the label number, or noLabel, and the value (for the failure naming it).
  std::vector<std::uint32_t> selectLabels;
  std::vector<Int> selectValues;

  // By variable: the COME FROMs whose label expression reads it, in source order, at
  // readers[readerStarts[v], readerStarts[v + 1]); and whether all of them read it only for
  // its sign.
  std::vector<std::uint32_t> readerStarts;
  std::vector<std::uint32_t> readers;
  std::vector<bool> readOnlyForSign;

  // By COME FROM: where its label expression's instructions begin, and where its statement is
  // (where control goes when it takes control).
  std::vector<std::uint32_t> checkStarts;
  std::vector<std::uint32_t> comeFromTargets;
  // By label number: where the statementEnd of its statement is.
  std::vector<std::uint32_t> labelEnds;
  std::uint32_t checkAllAt = 0;
  // By statement, when observed: where its instructions begin.
  std::vector<std::uint32_t> statementStarts;

  // A lone expression's value is left in this register when its instructions halt.
  std::uint32_t resultRegister = 0;
};

}  // namespace tarn
