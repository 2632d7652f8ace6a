#pragma once

// What the native tier needs to know of an opcode, derived from the instruction declarations in
// code.h and nowhere else: every opcode the X-macro lists declare gets its form here by the same
// expansion the machine's handler table uses, so a new operation, operand mode or fused family
// reaches the native code generator without a hand-written case.

#include <cstdint>

#include "interp/binary_operation.h"
#include "interp/code.h"

namespace tarn::native {

// How an instruction ends, after its operation: the tails of the fused families.
//   plain       writes the result temporary
//   sign        writes the sign of the result
//   assign      stores the result in the variable of the assign instruction after it, which it
//               skips, and starts that variable's checks
//   signAssign  the sign, stored as assign does
//   check       names the label of the result for the COME FROM being checked (ends a check)
//   select      writes the result and steps over the sign table after it
//   signSelect  writes the sign and steps over the sign table after it
enum class Tail : std::uint8_t { plain, sign, assign, signAssign, check, select, signSelect };

// The kind of an instruction as the generator sees it.
enum class FormKind : std::uint8_t {
  binary,     // operation on two operands, then the tail
  sgn,        // the sign of one operand (tail plain or select)
  load,       // one operand into the result temporary
  loadBig,    // a constant beyond 64 bits: never on the native path
  statement,  // any other instruction (assign, tell, statementEnd, selectV, ...), by its opcode
};

struct InstructionForm {
  FormKind kind;
  Tail tail;
  BinaryOperation operation;
  OperandMode left;
  OperandMode right;  // binary only
};

constexpr InstructionForm formOf(Opcode op) noexcept {
  using enum OperandMode;
  constexpr auto add = BinaryOperation::add;
  constexpr auto subtract = BinaryOperation::subtract;
  constexpr auto multiply = BinaryOperation::multiply;
  constexpr auto floorDivide = BinaryOperation::floorDivide;
  constexpr auto modulo = BinaryOperation::modulo;
  (void)add, (void)subtract, (void)multiply, (void)floorDivide, (void)modulo;
  constexpr auto sgn = FormKind::sgn;
  constexpr auto load = FormKind::load;
  constexpr auto loadBig = FormKind::loadBig;
  (void)sgn, (void)load, (void)loadBig;
  switch (op) {
#define TARN_NATIVE_FORM(name, operation, leftMode, rightMode, suffix, tail) \
  case Opcode::name##suffix:                                                 \
    return {FormKind::binary, Tail::tail, operation, leftMode, rightMode};
#define TARN_NATIVE_PLAIN(name, operation, l, r) TARN_NATIVE_FORM(name, operation, l, r, , plain)
#define TARN_NATIVE_SIGN(name, operation, l, r) TARN_NATIVE_FORM(name, operation, l, r, Sgn, sign)
#define TARN_NATIVE_ASSIGN(name, operation, l, r) \
  TARN_NATIVE_FORM(name, operation, l, r, Assign, assign)
#define TARN_NATIVE_SIGN_ASSIGN(name, operation, l, r) \
  TARN_NATIVE_FORM(name, operation, l, r, SgnAssign, signAssign)
#define TARN_NATIVE_CHECK(name, operation, l, r) \
  TARN_NATIVE_FORM(name, operation, l, r, Check, check)
#define TARN_NATIVE_SELECT(name, operation, l, r) \
  TARN_NATIVE_FORM(name, operation, l, r, Select, select)
#define TARN_NATIVE_SIGN_SELECT(name, operation, l, r) \
  TARN_NATIVE_FORM(name, operation, l, r, SgnSelect, signSelect)
#define TARN_NATIVE_UNARY(name, kind, mode) \
  case Opcode::name:                        \
    return {kind, Tail::plain, BinaryOperation::add, mode, mode};
#define TARN_NATIVE_STATEMENT(name) \
  case Opcode::name:                \
    return {FormKind::statement, Tail::plain, BinaryOperation::add, T, T};
    TARN_CODE_OPCODES(TARN_NATIVE_PLAIN, TARN_NATIVE_UNARY)
    TARN_CODE_OPCODES(TARN_NATIVE_SIGN, TARN_CODE_NO_UNARY)
    TARN_CODE_OPCODES(TARN_NATIVE_ASSIGN, TARN_CODE_NO_UNARY)
    TARN_CODE_OPCODES(TARN_NATIVE_SIGN_ASSIGN, TARN_CODE_NO_UNARY)
    TARN_CODE_OPCODES(TARN_NATIVE_CHECK, TARN_CODE_NO_UNARY)
    TARN_CODE_OPCODES(TARN_NATIVE_SELECT, TARN_CODE_NO_UNARY)
    TARN_CODE_OPCODES(TARN_NATIVE_SIGN_SELECT, TARN_CODE_NO_UNARY)
    TARN_CODE_STATEMENT_OPCODES(TARN_NATIVE_STATEMENT)
#undef TARN_NATIVE_STATEMENT
#undef TARN_NATIVE_UNARY
#undef TARN_NATIVE_SIGN_SELECT
#undef TARN_NATIVE_SELECT
#undef TARN_NATIVE_CHECK
#undef TARN_NATIVE_SIGN_ASSIGN
#undef TARN_NATIVE_ASSIGN
#undef TARN_NATIVE_SIGN
#undef TARN_NATIVE_PLAIN
#undef TARN_NATIVE_FORM
    case Opcode::sgnTSelect:
      return {FormKind::sgn, Tail::select, BinaryOperation::add, T, T};
    case Opcode::sgnVSelect:
      return {FormKind::sgn, Tail::select, BinaryOperation::add, V, V};
  }
  return {FormKind::statement, Tail::plain, BinaryOperation::add, T, T};
}

}  // namespace tarn::native
