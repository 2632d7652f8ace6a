#pragma once

// The compiled form of an expression, and the one evaluator of expressions.
//
// An expression is compiled once into three-address instructions over temporaries: each
// instruction applies one operation to two operands and writes a temporary. An operand is a
// temporary, a variable or a constant of 64 bits, and the operand modes are part of the opcode
// (add with a variable and a constant is its own instruction, add of two temporaries another),
// so the evaluator never asks what shape an expression has. The opcodes are generated from one
// rule, every operation times every pair of modes (see TARN_CODE_OPCODES).
//
// Instructions compute on 128-bit machine integers while every operand and result fits, and
// on Int otherwise (a variable's value beyond 128 bits, an overflowing result); both paths are
// in each instruction, so values of any size go through the same code.
//
// Order of evaluation: the language evaluates the right operand of + - * first and the left
// one of // and MOD first, and reports the first variable without a value in that order. The
// instructions are emitted in that order, and an operand folded into its instruction is read
// there, in the operation's order; a variable evaluated before a sibling that does work of its
// own is loaded into a temporary first, so every read and every failure happens in the
// language's order.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bigint/int.h"
#include "interp/binary_operation.h"
#include "interp/value.h"

namespace tarn {

class Expression;
class Variable;

// Where an operand is found: a temporary (T), a variable (V) or a constant in the instruction
// (C).
enum class OperandMode : std::uint8_t { T, V, C };

// Every opcode: X(name, operation, left mode, right mode) for the binary operations,
// U(name, kind, mode) for the one-operand instructions (sgn, load, loadBig).
#define TARN_CODE_BINARY_MODES(X, name, operation) \
  X(name##TT, operation, T, T)                     \
  X(name##TV, operation, T, V)                     \
  X(name##TC, operation, T, C)                     \
  X(name##VT, operation, V, T)                     \
  X(name##VV, operation, V, V)                     \
  X(name##VC, operation, V, C)                     \
  X(name##CT, operation, C, T)                     \
  X(name##CV, operation, C, V)                     \
  X(name##CC, operation, C, C)
#define TARN_CODE_OPCODES(X, U)                       \
  TARN_CODE_BINARY_MODES(X, add, add)                 \
  TARN_CODE_BINARY_MODES(X, subtract, subtract)       \
  TARN_CODE_BINARY_MODES(X, multiply, multiply)       \
  TARN_CODE_BINARY_MODES(X, floorDivide, floorDivide) \
  TARN_CODE_BINARY_MODES(X, modulo, modulo)           \
  U(sgnT, sgn, T)                                     \
  U(sgnV, sgn, V)                                     \
  U(sgnC, sgn, C)                                     \
  U(loadV, load, V)                                   \
  U(loadC, load, C)                                   \
  U(loadBig, loadBig, C)

// The instructions that are not expressions, which a program's instructions add around its
// expressions (see Program::seal): S(name).
//   assign       stores temporary 0 in `left.target`, then checks the COME FROMs that read it
//   ask          reads an input line into `left.target`, then checks as assign does
//   tell         writes temporary 0 as TELL does
//   tellV, tellC writes the variable `left.variable` or the constant `left.constant`: a TELL item
//                that is a lone variable or constant, in one instruction instead of two
//   statementEnd ends statement `result`: the observer's step, then the COME FROM lookup for
//                its label (number `left.constant`, none when unlabelled); for a labelled
//                statement, `right.jump` holds the answer of that lookup while a run without
//                observer goes on: the instruction after it while no COME FROM names the
//                label, the statement of the one that does, null when two or more do. The
//                machine keeps it up to date as COME FROMs name other labels, so that the jump
//                after a labelled statement is one load from the instruction itself.
//   checkEnd     ends the label expression of COME FROM `result` (value in temporary 0): the
//                label it names is recorded, then the next COME FROM to check runs
//   checkAll     checks every COME FROM, then goes on with `left.constant` (the check pass)
//   halt         ends a program's run
//   result       ends a lone expression's evaluation with temporary 0 as the value
//   selectV      names the label of a sign-valued variable's value from the sign table after it
//                (see the selecting twins below), or, when the table has no label for it or
//                the variable has no value, goes on with the instruction after the table
//   signTable    holds the labels of the three signs for the selecting instruction before it;
//                never performed
#define TARN_CODE_STATEMENT_OPCODES(S) \
  S(assign)                            \
  S(ask)                               \
  S(tell)                              \
  S(tellV)                             \
  S(tellC)                             \
  S(statementEnd)                      \
  S(checkEnd)                          \
  S(checkAll)                          \
  S(halt)                              \
  S(result)                            \
  S(selectV)                           \
  S(signTable)

// Each binary opcode has an assigning twin, name##Assign, which a CALL's last operation becomes:
// it stores its result straight in the variable of the assign instruction that follows it (and
// starts that instruction's checks), skipping it, so that a CALL of one operation costs one
// dispatch. When the result needs a wider path, it goes through temporary 0 and the assign
// instruction after all.
#define TARN_CODE_NO_UNARY(name, kind, mode)

enum class Opcode : std::uint16_t {
#define TARN_BINARY_NAME(name, operation, left, right) name,
#define TARN_UNARY_NAME(name, kind, mode) name,
#define TARN_STATEMENT_NAME(name) name,
#define TARN_ASSIGNING_NAME(name, operation, left, right) name##Assign,
#define TARN_SIGN_NAME(name, operation, left, right) name##Sgn,
#define TARN_CHECKING_NAME(name, operation, left, right) name##Check,
#define TARN_SIGN_ASSIGNING_NAME(name, operation, left, right) name##SgnAssign,
#define TARN_SELECTING_NAME(name, operation, left, right) name##Select,
#define TARN_SIGN_SELECTING_NAME(name, operation, left, right) name##SgnSelect,
  TARN_CODE_OPCODES(TARN_BINARY_NAME, TARN_UNARY_NAME) TARN_CODE_STATEMENT_OPCODES(
      TARN_STATEMENT_NAME) TARN_CODE_OPCODES(TARN_ASSIGNING_NAME, TARN_CODE_NO_UNARY)
      TARN_CODE_OPCODES(TARN_SIGN_NAME, TARN_CODE_NO_UNARY)
          TARN_CODE_OPCODES(TARN_CHECKING_NAME, TARN_CODE_NO_UNARY)
              TARN_CODE_OPCODES(TARN_SIGN_ASSIGNING_NAME, TARN_CODE_NO_UNARY)
                  TARN_CODE_OPCODES(TARN_SELECTING_NAME, TARN_CODE_NO_UNARY)
                      TARN_CODE_OPCODES(TARN_SIGN_SELECTING_NAME, TARN_CODE_NO_UNARY) sgnTSelect,
  sgnVSelect,
#undef TARN_SIGN_SELECTING_NAME
#undef TARN_SELECTING_NAME
#undef TARN_SIGN_ASSIGNING_NAME
#undef TARN_CHECKING_NAME
#undef TARN_BINARY_NAME
#undef TARN_UNARY_NAME
#undef TARN_STATEMENT_NAME
#undef TARN_ASSIGNING_NAME
#undef TARN_SIGN_NAME
};

// The assigning twin of a binary opcode or of its sign twin (name##SgnAssign), or `op` itself
// for any other.
Opcode assigningTwin(Opcode op) noexcept;

// Each binary opcode also has a checking twin, name##Check, which the last operation of a COME
// FROM's label expression becomes: it looks its result up among the labels and records the
// label named, as the checkEnd instruction after it would, so that the check an assignment
// starts costs one dispatch less and its value never goes through a temporary. A result that
// needs a wider path goes through temporary 0 and the checkEnd after all.
Opcode checkingTwin(Opcode op) noexcept;

// Each binary opcode also has a sign twin, name##Sgn, which gives the sign of its result: the
// instruction an SGN of an operation's result is folded into, by the same rule for every
// operation and operand mode.

struct Instruction;

union Operand {
  std::uint32_t temp;        // T
  const Variable* variable;  // V
  std::int64_t constant;     // C; for loadBig, see bigConstant
  const Int* bigConstant;    // loadBig: a constant beyond 64 bits
  Variable* target;          // assign, ask
  const Instruction* jump;   // statementEnd: where a run without observer goes next (below)
  std::int32_t labels[2];    // signTable: label numbers by sign (-1, 0 in left; +1 in right)
};

struct Instruction {
  Opcode op;
  std::uint32_t result;  // the temporary written (statement instructions: see above)
  Operand left;          // for one-operand instructions the only operand
  Operand right;
};

// The label a signTable instruction holds for a sign (-1, 0 or 1).
inline std::int32_t signLabel(const Instruction& table, std::int64_t sign) noexcept {
  return sign < 0 ? table.left.labels[0] : sign == 0 ? table.left.labels[1] : table.right.labels[0];
}

// Selecting twins: a COME FROM's label expression of the form `c op s`, where s is
// sign-valued (SGN of something, a product of such, or a variable that every assignment gives
// a sign) and c a constant, or s alone, has at most three values, known before the run. Each
// is looked up among the labels once, when the program is compiled, into a signTable
// instruction; the instruction that computes s then becomes its selecting twin (name##Select
// for an operation whose value is the sign, name##SgnSelect for a sign twin, sgnTSelect and
// sgnVSelect for SGN of a temporary or a variable, selectV for the variable itself), which
// names the table's label for the sign it finds, so that a check costs one dispatch and no
// search. The original instructions stay after the table: when the table has no label for
// the sign (the value names no label, or a zero divisor), or the operands need a wider path,
// the selecting instruction leaves s where they read it and goes on with them, and they fail
// as they always did.
//
// Folds the label expression at code[from, end), as compileExpression left it (its last
// operation not yet its checking twin), into that form when it has it. `labelOf` gives the
// label number of a value or -1; `signValued` tells whether every value a variable is given is
// a sign.
void foldSignSelect(std::vector<Instruction>& code, std::size_t from,
                    const std::function<std::int32_t(const Int&)>& labelOf,
                    const std::function<bool(const Variable&)>& signValued);
// Whether every value of the expression is -1, 0 or 1, as seen from its root alone (SGN, such a
// constant, or a product of two of those): what an assignment must give a variable for the
// variable to count as sign-valued.
bool isSignValued(const Expression& root) noexcept;

// Appends the instructions that compute `root` into temporary 0 to `code`, and raises
// `temporaries` to the number they use. The tree must outlive the instructions (variables and
// big constants are referenced). Works without recursion for trees of any depth.
void compileExpression(const Expression& root, std::vector<Instruction>& code,
                       std::uint32_t& temporaries);

// A lone compiled expression, for evaluating expressions outside a program's run.
class Code {
 public:
  explicit Code(const Expression& root);

  // Evaluates into `result` and returns nullptr, or returns the first variable without a value
  // in evaluation order (result is then unspecified). Throws IntException "Divide by zero".
  const Variable* evaluate(Value& result) const;
  // The same, with a missing value reported as UninitialisedVariableException.
  Int evaluateOrThrow() const;

  // The distinct variables the code reads, in order of first reading.
  std::vector<const Variable*> variables() const;
  // Whether the code reads the variable only for its sign, as the operand of SGN: its value
  // then stays the same while the variable's sign does.
  bool readsOnlySign(const Variable& variable) const;
  // The instructions, ending with Opcode::result.
  const std::vector<Instruction>& instructions() const noexcept { return instructions_; }
  std::uint32_t temporaries() const noexcept { return temporaries_; }

 private:
  std::vector<Instruction> instructions_;
  std::uint32_t temporaries_ = 0;
};

}  // namespace tarn
