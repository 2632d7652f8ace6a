#pragma once

#include <cstdint>

#include "interp/image.h"

namespace tarn {

class Expression;
class Program;

// The image of a sealed program, for runs with an observer (`observed`: every statement ends
// with statementEnd, so that the observer sees each) or without. The program must outlive it.
//
// An expression is compiled in the language's order of evaluation: + - * evaluate their right
// operand first, // and MOD their left one, and the first failure in that order is the one
// reported. An operand is read where its instruction runs; a variable evaluated before a
// sibling that does work of its own is first moved to a temporary, so that a missing value is
// reported before the sibling's failures. An operation on two constants is folded; one that
// divides by zero becomes failDivide at its place.
Image compile(const Program& program, bool observed);

// The image of a lone expression over registers laid out as a program's with `variableCount`
// variables: instructions that leave its value in resultRegister and halt.
Image compileExpression(const Expression& expression, std::uint32_t variableCount);

}  // namespace tarn
