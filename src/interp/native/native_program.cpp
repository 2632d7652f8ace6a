#include "interp/native/native_program.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <exception>

#include <xbyak/xbyak.h>

#include "bigint/machine_int.h"
#include "interp/code.h"
#include "interp/come_from_statement.h"
#include "interp/expression.h"
#include "interp/label_index.h"
#include "interp/machine.h"
#include "interp/native/instruction_form.h"
#include "interp/number_expression.h"
#include "interp/variable.h"

namespace tarn::native {

namespace {

// A bound on the bytes one instruction's code takes, whatever its form, and on one call of a
// COME FROM's check where a variable is stored.
constexpr std::size_t bytesPerInstruction = 192;
constexpr std::size_t bytesPerCheckCall = 16;
constexpr std::size_t fixedBytes = 4096;

// Labels this far apart at most get a table from value to label number.
constexpr std::uint64_t labelTableLimit = std::uint64_t{1} << 20;

bool endsPart(Opcode op) noexcept {
  switch (op) {
    case Opcode::assign:
    case Opcode::ask:
    case Opcode::tell:
    case Opcode::tellV:
    case Opcode::tellC:
    case Opcode::statementEnd:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Register use of the generated code:
//   rbx  the NativeContext          r12  the slots (16 bytes a variable)
//   r13  the named labels           r14  the spilled temporaries
//   r15  the label table            rbp  scratch
//   r8-r11, rsi, rdi  temporaries 0 to 5; rax, rcx, rdx scratch
// No temporary is live across a call: calls happen only where a statement part ends (a store,
// an output, an input) or at the end of a check, and at a check's slow path, which gives up the
// temporaries it had.
class Generator : public Xbyak::CodeGenerator {
 public:
  Generator(NativeProgram& program, const MachineRun& run, std::uint8_t* buffer, std::size_t size)
      : Xbyak::CodeGenerator(size, buffer), program_(program), run_(run) {}

  void generate(std::size_t haltAt) {
    haltAt_ = haltAt;
    findParts();
    checkEntries_.resize(run_.comeFroms.size());
    prologue();
    for (std::size_t at = 0; at <= haltAt_;) at = statementCode(at);
    for (std::uint32_t comeFrom = 0; comeFrom < run_.comeFroms.size(); ++comeFrom)
      checkCode(comeFrom);
    exits();
  }

  // The addresses the jump tables are made of; once the code is ready.
  void resolve() {
    const std::size_t labels = run_.labels.labels().size();
    program_.afterLabel_.assign(labels, trap_.getAddress());
    program_.leaveAtLabel_.assign(labels, trap_.getAddress());
    for (const auto& [label, at] : labelParts_) {
      program_.afterLabel_[label] = partEntry(at + 1).getAddress();
      program_.leaveAtLabel_[label] = parts_.at(at).leave.getAddress();
    }
    program_.comeFromEntry_.clear();
    for (const std::uint32_t target : run_.comeFromTargets)
      program_.comeFromEntry_.push_back(partEntry(target).getAddress());
  }

 private:
  static constexpr std::size_t registerTemps = 6;

  // ---- operands --------------------------------------------------------------------------------
  static const Xbyak::Reg64& tempRegister(std::uint32_t t) {
    static const std::array<Xbyak::Reg64, registerTemps> registers = {
        Xbyak::util::r8,  Xbyak::util::r9,  Xbyak::util::r10,
        Xbyak::util::r11, Xbyak::util::rsi, Xbyak::util::rdi};
    return registers[t];
  }
  Xbyak::Address spilled(std::uint32_t t) {
    return qword[r14 + static_cast<int>(8 * (t - registerTemps))];
  }
  void readTemp(const Xbyak::Reg64& target, std::uint32_t t) {
    if (t < registerTemps) {
      mov(target, tempRegister(t));
    } else {
      mov(target, spilled(t));
    }
  }
  void writeTemp(std::uint32_t t, const Xbyak::Reg64& value) {
    if (t < registerTemps) {
      mov(tempRegister(t), value);
    } else {
      mov(spilled(t), value);
    }
  }
  Xbyak::Address slotValue(std::uint32_t slot) { return qword[r12 + static_cast<int>(16 * slot)]; }
  Xbyak::Address slotKind(std::uint32_t slot) {
    return qword[r12 + static_cast<int>(16 * slot + 8)];
  }
  std::uint32_t slot(const Variable* variable) const { return program_.slotOf_.at(variable); }

  // Loads an operand of 64 bits into `target`; a variable without such a value goes to `fail`.
  void operand(const Xbyak::Reg64& target, OperandMode mode, const Operand& from,
               const Xbyak::Label& fail) {
    switch (mode) {
      case OperandMode::T:
        readTemp(target, from.temp);
        break;
      case OperandMode::V: {
        const std::uint32_t s = slot(from.variable);
        cmp(slotKind(s), static_cast<int>(SlotKind::small));
        jne(fail, T_NEAR);
        mov(target, slotValue(s));
        break;
      }
      case OperandMode::C:
        mov(target, from.constant);
        break;
    }
  }

  static bool fitsImmediate(std::int64_t value) noexcept {
    return value >= INT32_MIN && value <= INT32_MAX;
  }

  // The operation of a binary instruction into rax; an overflow, a zero divisor or an operand the
  // native path does not hold goes to `fail`.
  void binary(const InstructionForm& form, const Instruction& instruction,
              const Xbyak::Label& fail) {
    operand(rax, form.left, instruction.left, fail);
    const bool constantRight = form.right == OperandMode::C;
    const std::int64_t c = instruction.right.constant;
    if (!(constantRight && fitsImmediate(c))) operand(rcx, form.right, instruction.right, fail);
    const bool immediate = constantRight && fitsImmediate(c);
    switch (form.operation) {
      case BinaryOperation::add:
        if (immediate) {
          add(rax, static_cast<std::uint32_t>(c));
        } else {
          add(rax, rcx);
        }
        jo(fail, T_NEAR);
        return;
      case BinaryOperation::subtract:
        if (immediate) {
          sub(rax, static_cast<std::uint32_t>(c));
        } else {
          sub(rax, rcx);
        }
        jo(fail, T_NEAR);
        return;
      case BinaryOperation::multiply:
        if (immediate) {
          imul(rax, rax, static_cast<int>(c));
        } else {
          imul(rax, rcx);
        }
        jo(fail, T_NEAR);
        return;
      case BinaryOperation::floorDivide:
      case BinaryOperation::modulo:
        division(form.operation == BinaryOperation::modulo, constantRight, c, fail);
        return;
    }
  }

  // Floor division of rax by rcx (or by the constant c): the quotient, or with `modulo` the
  // remainder, in rax.
  void division(bool modulo, bool constantRight, std::int64_t c, const Xbyak::Label& fail) {
    if (constantRight) {
      if (c == 0) {
        jmp(fail, T_NEAR);
        return;
      }
      // A positive power of two: the floor quotient is the arithmetic shift and the remainder
      // the low bits, for dividends of either sign.
      if (c > 0 && (c & (c - 1)) == 0) {
        const int shift = __builtin_ctzll(static_cast<std::uint64_t>(c));
        if (modulo) {
          if (fitsImmediate(c - 1)) {
            and_(rax, static_cast<std::uint32_t>(c - 1));
          } else {
            mov(rcx, c - 1);
            and_(rax, rcx);
          }
        } else if (shift > 0) {
          sar(rax, shift);
        }
        return;
      }
      if (c > 0) {
        divisionByConstant(modulo, c);
        return;
      }
      mov(rcx, c);
    }
    Xbyak::Label general, done;
    if (!constantRight) {
      test(rcx, rcx);
      jz(fail, T_NEAR);
    }
    if (!constantRight || c == -1) {
      // idiv faults on the least value divided by -1; by -1 the quotient is the negation.
      cmp(rcx, -1);
      jne(general, T_NEAR);
      if (modulo) {
        xor_(eax, eax);
      } else {
        neg(rax);
        jo(fail, T_NEAR);
      }
      jmp(done, T_NEAR);
    }
    L(general);
    cqo();
    idiv(rcx);
    // idiv truncates; a remainder of the other sign than the divisor means one quotient less.
    test(rdx, rdx);
    jz(done, T_NEAR);
    mov(rbp, rdx);
    xor_(rbp, rcx);
    jns(done, T_NEAR);
    sub(rax, 1);
    add(rdx, rcx);
    L(done);
    if (modulo) mov(rax, rdx);
  }

  // Floor division of rax by a positive constant d that is no power of two, by multiplication
  // (Granlund and Montgomery, "Division by Invariant Integers using Multiplication", 1994). With
  // t the sign mask of x, u = x XOR t is x or -x - 1, below 2^63, and floor(x / d) is
  // floor(u / d) XOR t. For u below 2^63, l = ceil(log2 d) and m = ceil(2^(63 + l) / d), which
  // is below 2^64 as d is no power of two, floor(u / d) = floor(u * m / 2^(63 + l)): the error
  // m * d - 2^(63 + l) is below d <= 2^l.
  void divisionByConstant(bool modulo, std::int64_t d) {
    const auto divisor = static_cast<std::uint64_t>(d);
    const int l = 64 - __builtin_clzll(divisor - 1);
    const UnsignedWide power = static_cast<UnsignedWide>(1) << (63 + l);
    const auto m = static_cast<std::uint64_t>((power + divisor - 1) / divisor);
    mov(rbp, rax);
    mov(rcx, rax);
    sar(rcx, 63);
    xor_(rax, rcx);
    mov(rdx, m);
    mul(rdx);
    shr(rdx, l - 1);
    xor_(rdx, rcx);
    if (!modulo) {
      mov(rax, rdx);
      return;
    }
    if (fitsImmediate(d)) {
      imul(rdx, rdx, static_cast<int>(d));
    } else {
      mov(rcx, d);
      imul(rdx, rcx);
    }
    mov(rax, rbp);
    sub(rax, rdx);
  }

  // rax becomes its sign.
  void sign() {
    xor_(ecx, ecx);
    test(rax, rax);
    setg(cl);
    sar(rax, 63);
    or_(rax, rcx);
  }

  // ---- parts and statements -------------------------------------------------------------------
  // A part is a run of instructions that begins where no temporary is live and no check is
  // pending: the first instruction, and each one after a store, an output, an input or a
  // statement's end. The interpreter can go on from the start of any part, so that is where
  // native code leaves it; no part changes anything before its last instruction.
  void findParts() {
    partStart_.assign(haltAt_ + 1, false);
    partStart_[0] = true;
    for (std::size_t at = 0; at < haltAt_; ++at) {
      if (endsPart(run_.code[at].op)) partStart_[at + 1] = true;
    }
    for (const std::uint32_t target : run_.comeFromTargets) partStart_[target] = true;
    Part* part = nullptr;
    for (std::size_t at = 0; at <= haltAt_; ++at) {
      if (partStart_[at]) part = &parts_[at];
      part->last = at;
    }
  }

  static constexpr std::uint32_t noSlowPart = UINT32_MAX;
  struct Part {
    std::size_t last = 0;  // its last instruction
    std::uint32_t slow = noSlowPart;
    Xbyak::Label entry;
    Xbyak::Label leave;     // back to the interpreter at the part's start
    Xbyak::Label slowPath;  // the part done by tarnNativeSlowPart
    Xbyak::Label done;      // after the part
  };
  Xbyak::Label& partEntry(std::size_t at) { return parts_.at(at).entry; }

  void prologue() {
    for (const Xbyak::Reg64& saved : {rbx, rbp, r12, r13, r14, r15}) push(saved);
    sub(rsp, 8);  // calls from here see the stack aligned to 16 bytes
    mov(rbx, rdi);
    mov(r12, qword[rbx + offsetof(NativeContext, slots)]);
    mov(r13, qword[rbx + offsetof(NativeContext, named)]);
    mov(r14, qword[rbx + offsetof(NativeContext, spill)]);
    mov(r15, reinterpret_cast<std::uint64_t>(program_.labelTable_.data()));
  }

  // Calls a helper with the context and up to two more arguments already in esi/rsi and rdx.
  void callHelper(const void* function) {
    mov(rdi, rbx);
    mov(rax, reinterpret_cast<std::uint64_t>(function));
    call(rax);
  }

  // Stores rax in the variable's slot and runs the checks of the COME FROMs that read it, unless
  // it keeps its value (every label expression then names what it named).
  void store(const Variable& variable) {
    const std::uint32_t s = slot(&variable);
    if (variable.comeFroms().empty()) {
      mov(slotValue(s), rax);
      mov(slotKind(s), static_cast<int>(SlotKind::small));
      return;
    }
    Xbyak::Label changed, kept;
    cmp(slotKind(s), static_cast<int>(SlotKind::small));
    jne(changed, T_NEAR);
    cmp(slotValue(s), rax);
    je(kept, T_NEAR);
    L(changed);
    mov(slotValue(s), rax);
    mov(slotKind(s), static_cast<int>(SlotKind::small));
    checks(variable);
    L(kept);
  }

  void checks(const Variable& variable) {
    for (const std::uint32_t comeFrom : variable.comeFroms()) {
      call(checkEntries_[comeFrom]);
      test(eax, eax);
      jnz(failed_, T_NEAR);
    }
  }

  // The code of the instruction at `at` in a statement; returns the next instruction to compile.
  std::size_t statementCode(std::size_t at) {
    if (partStart_[at]) {
      part_ = &parts_.at(at);
      L(part_->entry);
      part_->slow = slowPart(at, part_->last);
    }
    Part& part = *part_;
    const Xbyak::Label& fail = part.slow != noSlowPart ? part.slowPath : part.leave;
    const std::size_t next = instructionCode(at, fail);
    if (next > part.last && part.slow != noSlowPart) L(part.done);
    return next;
  }

  std::size_t instructionCode(std::size_t at, const Xbyak::Label& fail) {
    const Instruction& instruction = run_.code[at];
    const InstructionForm form = formOf(instruction.op);
    switch (form.kind) {
      case FormKind::binary:
        binary(form, instruction, fail);
        if (form.tail == Tail::sign || form.tail == Tail::signAssign) sign();
        if (form.tail == Tail::assign || form.tail == Tail::signAssign) {
          store(*run_.code[at + 1].left.target);
          return at + 2;
        }
        writeTemp(instruction.result, rax);
        return at + 1;
      case FormKind::sgn:
        operand(rax, form.left, instruction.left, fail);
        sign();
        writeTemp(instruction.result, rax);
        return at + 1;
      case FormKind::load:
        operand(rax, form.left, instruction.left, fail);
        writeTemp(instruction.result, rax);
        return at + 1;
      case FormKind::loadBig:
        jmp(fail, T_NEAR);
        return at + 1;
      case FormKind::statement:
        break;
    }
    switch (instruction.op) {
      case Opcode::assign:
        readTemp(rax, 0);
        store(*instruction.left.target);
        break;
      case Opcode::ask:
        mov(esi, slot(instruction.left.target));
        callHelper(reinterpret_cast<const void*>(&tarnNativeAsk));
        test(eax, eax);
        jnz(failed_, T_NEAR);
        checks(*instruction.left.target);
        break;
      case Opcode::tell:
        readTemp(rsi, 0);
        tell();
        break;
      case Opcode::tellV:
        operand(rsi, OperandMode::V, instruction.left, fail);
        tell();
        break;
      case Opcode::tellC:
        mov(rsi, instruction.left.constant);
        tell();
        break;
      case Opcode::statementEnd:
        statementEnd(at);
        break;
      case Opcode::halt:
        mov(rax, exitHalted);
        jmp(epilogue_, T_NEAR);
        break;
      default:
        // Nothing else stands among a program's statements; should it, the interpreter does it.
        jmp(part_->leave, T_NEAR);
        break;
    }
    return at + 1;
  }

  // The general way of doing the part [start, last] when its values leave the native path, for a
  // part that stores or writes a value; noSlowPart for any other.
  std::uint32_t slowPart(std::size_t start, std::size_t last) {
    const Instruction& end = run_.code[last];
    SlowPart slow;
    if (end.op == Opcode::tellV) {
      slow.code.push_back({Opcode::loadV, 0, {.variable = end.left.variable}, {}});
      slow.target = SlowPart::tells;
    } else if ((end.op == Opcode::assign || end.op == Opcode::tell) && last > start) {
      slow.code.assign(run_.code + start, run_.code + last);
      // The stored value goes through temporary 0 here: the assigning twin becomes its plain form.
      Instruction& final = slow.code.back();
      final.op = plainTwin(final.op);
      slow.target = end.op == Opcode::tell ? SlowPart::tells : slot(end.left.target);
    } else {
      return noSlowPart;
    }
    slow.code.push_back({Opcode::result, 0, {}, {}});
    for (const Instruction& instruction : slow.code) {
      const InstructionForm form = formOf(instruction.op);
      if (form.kind == FormKind::statement || form.kind == FormKind::loadBig) continue;
      if (form.left == OperandMode::V) slow.reads.push_back(slot(instruction.left.variable));
      if (form.kind == FormKind::binary && form.right == OperandMode::V)
        slow.reads.push_back(slot(instruction.right.variable));
    }
    program_.slowParts_.push_back(std::move(slow));
    return static_cast<std::uint32_t>(program_.slowParts_.size() - 1);
  }

  // The opcode that computes what `op` computes into its result temporary: an assigning twin's
  // plain or sign form, or `op` itself.
  static Opcode plainTwin(Opcode op) {
    const InstructionForm form = formOf(op);
    if (form.kind != FormKind::binary ||
        (form.tail != Tail::assign && form.tail != Tail::signAssign))
      return op;
    const Tail wanted = form.tail == Tail::assign ? Tail::plain : Tail::sign;
    for (std::uint16_t code = 0; code <= static_cast<std::uint16_t>(Opcode::sgnVSelect); ++code) {
      const InstructionForm other = formOf(static_cast<Opcode>(code));
      if (other.kind == FormKind::binary && other.tail == wanted &&
          other.operation == form.operation && other.left == form.left && other.right == form.right)
        return static_cast<Opcode>(code);
    }
    return op;
  }

  void tell() {
    callHelper(reinterpret_cast<const void*>(&tarnNativeTell));
    test(eax, eax);
    jnz(failed_, T_NEAR);
  }

  // After a labelled statement: on to where the label's entry in the context's jump table says
  // (see NativeContext::labelJumps).
  void statementEnd(std::size_t at) {
    const Instruction& end = run_.code[at];
    if (end.left.constant == LabelIndex::none) return;
    const auto label = static_cast<std::uint32_t>(end.left.constant);
    labelParts_.push_back({label, at});
    mov(rax, qword[rbx + offsetof(NativeContext, labelJumps)]);
    jmp(qword[rax + static_cast<int>(8 * label)]);
  }

  // ---- checks ---------------------------------------------------------------------------------
  // The check of one COME FROM as a subroutine: evaluates its label expression and names its
  // label; eax is 0, or 1 when the check failed (the failure is in the context).
  void checkCode(std::uint32_t comeFrom) {
    L(checkEntries_[comeFrom]);
    Xbyak::Label slow, known;
    std::size_t at = run_.comeFromChecks[comeFrom];
    for (;;) {
      const Instruction& instruction = run_.code[at];
      const InstructionForm form = formOf(instruction.op);
      if (form.kind == FormKind::binary) {
        binary(form, instruction, slow);
        if (form.tail == Tail::sign || form.tail == Tail::signSelect) sign();
        if (form.tail == Tail::check) break;
        writeTemp(instruction.result, rax);
        if (form.tail == Tail::select || form.tail == Tail::signSelect) {
          select(run_.code[at + 1], form.tail == Tail::select, known);
          at += 2;
        } else {
          ++at;
        }
        continue;
      }
      if (form.kind == FormKind::sgn) {
        operand(rax, form.left, instruction.left, slow);
        sign();
        writeTemp(instruction.result, rax);
        if (form.tail == Tail::select) {
          select(run_.code[at + 1], false, known);
          at += 2;
        } else {
          ++at;
        }
        continue;
      }
      if (form.kind == FormKind::load) {
        operand(rax, form.left, instruction.left, slow);
        writeTemp(instruction.result, rax);
        ++at;
        continue;
      }
      if (instruction.op == Opcode::selectV) {
        // A variable without a 64-bit value goes on with the instructions after the table, which
        // compute the value the general way.
        Xbyak::Label general;
        operand(rax, OperandMode::V, instruction.left, general);
        select(run_.code[at + 1], true, known);
        L(general);
        at += 2;
        continue;
      }
      if (instruction.op == Opcode::checkEnd) {
        readTemp(rax, 0);
        break;
      }
      // A constant beyond 64 bits, or anything else: the general way.
      jmp(slow, T_NEAR);
      break;
    }
    nameLabel(comeFrom, known);
    L(slow);
    sub(rsp, 8);
    mov(esi, comeFrom);
    callHelper(reinterpret_cast<const void*>(&tarnNativeSlowCheck));
    add(rsp, 8);
    ret();
  }

  // The label of the sign in rax from the sign table, named at `known`; where the table has no
  // label for it (or, with `checkRange`, rax is no sign), on with the code after this.
  void select(const Instruction& table, bool checkRange, const Xbyak::Label& known) {
    const std::int32_t negative = signLabel(table, -1);
    const std::int32_t zero = signLabel(table, 0);
    const std::int32_t positive = signLabel(table, 1);
    if (negative == LabelIndex::none && zero == LabelIndex::none && positive == LabelIndex::none)
      return;
    Xbyak::Label general;
    if (checkRange) {
      lea(rcx, ptr[rax + 1]);
      cmp(rcx, 2);
      ja(general, T_NEAR);
    }
    mov(edx, zero);
    mov(ecx, negative);
    test(rax, rax);
    cmovl(edx, ecx);
    mov(ecx, positive);
    cmovg(edx, ecx);
    cmp(edx, LabelIndex::none);
    jne(known, T_NEAR);
    L(general);
  }

  // The label of the value in rax named for the COME FROM; returns from the check. `known` is
  // where a label number already in edx is named.
  void nameLabel(std::uint32_t comeFrom, Xbyak::Label& known) {
    Xbyak::Label found, noLabel, rename;
    if (!program_.labelTable_.empty()) {
      Xbyak::Label missing;
      mov(rdx, rax);
      mov(rcx, program_.labelFrom_);
      sub(rdx, rcx);
      cmp(rdx, static_cast<std::uint32_t>(program_.labelTable_.size()));
      jae(missing, T_NEAR);
      mov(edx, dword[r15 + rdx * 4]);
      jmp(found, T_NEAR);
      L(missing);
      mov(edx, LabelIndex::none);
    } else {
      push(rax);
      mov(rsi, rax);
      callHelper(reinterpret_cast<const void*>(&tarnNativeFindLabel));
      mov(edx, eax);
      pop(rax);
    }
    L(found);
    cmp(edx, LabelIndex::none);
    je(noLabel, T_NEAR);
    L(known);
    cmp(edx, dword[r13 + static_cast<int>(4 * comeFrom)]);
    jne(rename, T_NEAR);
    xor_(eax, eax);
    ret();
    L(rename);
    sub(rsp, 8);
    mov(esi, comeFrom);
    callHelper(reinterpret_cast<const void*>(&tarnNativeRename));
    add(rsp, 8);
    ret();
    L(noLabel);
    sub(rsp, 8);
    mov(rdx, rax);
    mov(esi, comeFrom);
    callHelper(reinterpret_cast<const void*>(&tarnNativeNoLabel));
    add(rsp, 8);
    ret();
  }

  // ---- leaving ----------------------------------------------------------------------------------
  void exits() {
    for (auto& [at, part] : parts_) {
      L(part.leave);
      mov(rax, static_cast<std::uint64_t>(at));
      jmp(epilogue_, T_NEAR);
      if (part.slow == noSlowPart) continue;
      L(part.slowPath);
      mov(esi, part.slow);
      callHelper(reinterpret_cast<const void*>(&tarnNativeSlowPart));
      test(eax, eax);
      jnz(failed_, T_NEAR);
      const Instruction& end = run_.code[part.last];
      if (end.op == Opcode::assign) checks(*end.left.target);
      jmp(part.done, T_NEAR);
    }
    L(failed_);
    mov(rax, exitFailed);
    L(epilogue_);
    add(rsp, 8);
    for (const Xbyak::Reg64& saved : {r15, r14, r13, r12, rbp, rbx}) pop(saved);
    ret();
    L(trap_);
    ud2();
  }

  NativeProgram& program_;
  const MachineRun& run_;
  std::size_t haltAt_ = 0;
  std::vector<bool> partStart_;
  std::unordered_map<std::size_t, Part> parts_;
  std::vector<Xbyak::Label> checkEntries_;
  Part* part_ = nullptr;
  // Each label's number and the place of its statementEnd.
  std::vector<std::pair<std::uint32_t, std::size_t>> labelParts_;
  Xbyak::Label failed_, epilogue_, trap_;
};

std::unique_ptr<NativeProgram> NativeProgram::compile(const MachineRun& run) {
  // The statements' code runs from the first instruction to the first halt.
  std::size_t haltAt = 0;
  while (run.code[haltAt].op != Opcode::halt) ++haltAt;
  // Without a COME FROM nothing loops. A program built in memory may repeat a label, which the
  // front end rejects; the interpreter's lookups settle such a program alone.
  if (haltAt + 1 > instructionLimit || run.comeFroms.empty() || run.labels.repeats())
    return nullptr;

  auto program = std::unique_ptr<NativeProgram>(new NativeProgram());
  // Slots for every variable an instruction names, in order of first appearance.
  auto addVariable = [&program](const Variable* variable) {
    if (program->slotOf_.emplace(variable, program->variables_.size()).second)
      program->variables_.push_back(const_cast<Variable*>(variable));
  };
  std::size_t checkCalls = 0;
  for (std::size_t at = 0; at <= haltAt; ++at) {
    const Instruction& instruction = run.code[at];
    const InstructionForm form = formOf(instruction.op);
    if (form.kind == FormKind::binary || form.kind == FormKind::sgn ||
        form.kind == FormKind::load) {
      if (form.left == OperandMode::V) addVariable(instruction.left.variable);
      if (form.kind == FormKind::binary && form.right == OperandMode::V)
        addVariable(instruction.right.variable);
    } else if (instruction.op == Opcode::assign || instruction.op == Opcode::ask) {
      addVariable(instruction.left.target);
      checkCalls += instruction.left.target->comeFroms().size();
    } else if (instruction.op == Opcode::tellV) {
      addVariable(instruction.left.variable);
    }
  }
  program->reads_.resize(run.comeFroms.size());
  for (const ComeFromStatement* comeFrom : run.comeFroms) {
    for (const Variable* variable : comeFrom->code().variables()) {
      addVariable(variable);
      program->reads_[comeFrom->number()].push_back(program->slotOf_.at(variable));
    }
  }
  std::size_t checkInstructions = 0;
  for (const std::uint32_t start : run.comeFromChecks) {
    std::size_t at = start;
    while (run.code[at].op != Opcode::checkEnd) ++at;
    checkInstructions += at - start + 1;
  }
  program->spillCount_ = run.temporaries > 6 ? run.temporaries - 6 : 0;

  // The 64-bit labels, when they lie close enough for a table.
  const std::vector<Int>& labels = run.labels.labels();
  std::vector<std::int64_t> small;
  for (const Int& label : labels) {
    if (label.fitsLong()) small.push_back(label.toLong());
  }
  if (!small.empty()) {
    const auto span =
        static_cast<std::uint64_t>(small.back()) - static_cast<std::uint64_t>(small[0]);
    if (span < labelTableLimit && span < 8 * small.size() + 1024) {
      program->labelFrom_ = small[0];
      program->labelTable_.assign(span + 1, LabelIndex::none);
      for (const std::int64_t value : small) {
        program->labelTable_[static_cast<std::uint64_t>(value) -
                             static_cast<std::uint64_t>(small[0])] = run.labels.find(value);
      }
    }
  }

  const std::size_t estimate =
      fixedBytes + bytesPerInstruction * (haltAt + 1 + checkInstructions + run.comeFroms.size()) +
      bytesPerCheckCall * checkCalls;
  if (estimate > codeSizeLimit || !program->buffer_.map(estimate)) return nullptr;
  try {
    Generator generator(*program, run, program->buffer_.writable(), program->buffer_.size());
    generator.generate(haltAt);
    generator.ready();
    generator.resolve();
    program->codeSize_ = generator.getSize();
  } catch (const std::exception&) {
    return nullptr;  // the code outgrew its estimate: the interpreter runs
  }
  if (!program->buffer_.seal()) return nullptr;
  program->entry_ = reinterpret_cast<Entry>(const_cast<std::uint8_t*>(program->buffer_.code()));
  return program;
}

}  // namespace tarn::native
