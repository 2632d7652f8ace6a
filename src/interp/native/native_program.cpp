#include "interp/native/native_program.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <exception>

#include <xbyak/xbyak.h>

#include "bigint/machine_int.h"
#include "interp/call_statement.h"
#include "interp/image.h"
#include "interp/instruction.h"
#include "interp/label_index.h"
#include "interp/program.h"
#include "interp/register_file.h"
#include "interp/statement.h"
#include "interp/tell_statement.h"

namespace tarn::native {

namespace {

// A bound on the bytes one instruction's code takes, whatever its form, and on one call of a
// COME FROM's check where a variable is stored.
constexpr std::size_t bytesPerInstruction = 192;
constexpr std::size_t bytesPerCheckCall = 16;
constexpr std::size_t fixedBytes = 4096;

// Labels this far apart at most get a table from value to label number.
constexpr std::uint64_t labelTableLimit = std::uint64_t{1} << 20;

constexpr bool isSignTail(Tail tail) noexcept {
  return tail == Tail::sign || tail == Tail::signStore || tail == Tail::signSelect;
}

}  // namespace

// Code for an image's statements and checks, one instruction at a time from its declared facts
// (factsOf): the operation, the operand modes and the tail each come from the instruction table,
// so an entry added there is generated here without a case of its own.
//
// Register use of the generated code:
//   rbx  the NativeContext          r12  the run's register file
//   r13  the named labels           r15  the label table
//   rbp  scratch                    r8-r11, rsi, rdi  the first six temporaries
//   rax, rcx, rdx  scratch
// No temporary is live across a call: calls happen only where a statement part ends (a store,
// an output, an input), at the end of a check, and on the slow paths, which give up the
// temporaries they had.
class Generator : public Xbyak::CodeGenerator {
 public:
  Generator(NativeProgram& program, const Image& image, std::uint8_t* buffer, std::size_t size)
      : Xbyak::CodeGenerator(size, buffer),
        program_(program),
        image_(image),
        temporaryBase_(image.variableCount + static_cast<std::uint32_t>(image.constants.size())) {}

  // False when the image has a form the tier leaves to the interpreter.
  bool generate(std::size_t haltAt) {
    haltAt_ = haltAt;
    if (!findParts()) return false;
    checkCalls_.resize(image_.checkStarts.size());
    prologue();
    for (std::size_t at = 0; at <= haltAt_;) at = statementCode(at);
    exits();
    for (std::uint32_t comeFrom = 0; comeFrom < image_.checkStarts.size(); ++comeFrom) {
      patchHere(checkCalls_[comeFrom]);
      checkBody(comeFrom);
    }
    return true;
  }

  // The addresses the jump tables are made of; once the code is ready.
  void resolve() {
    const std::uint8_t* code = getCode();
    const std::size_t labels = image_.labelEnds.size();
    program_.afterLabel_.resize(labels);
    program_.leaveAtLabel_.resize(labels);
    for (std::uint32_t label = 0; label < labels; ++label) {
      const std::uint32_t end = image_.labelEnds[label];
      program_.afterLabel_[label] = code + partAt(end + 1).entry;
      program_.leaveAtLabel_[label] = code + partAt(end).leave;
    }
    program_.comeFromEntry_.clear();
    for (const std::uint32_t target : image_.comeFromTargets)
      program_.comeFromEntry_.push_back(code + partAt(target).entry);
  }

 private:
  static constexpr std::uint32_t registerTemps = 6;
  static constexpr std::uint32_t noSlowPart = UINT32_MAX;
  // A check is placed at the stores of a variable that at most this many COME FROMs read, when
  // its label expression has at most this many instructions: the call and return cost more
  // than the check itself in a counting loop.
  static constexpr std::uint32_t inlineReaders = 2;
  static constexpr std::size_t inlineLength = 12;

  // ---- jumps out of the fast path ---------------------------------------------------------------
  // Where a failed guard goes: a label within a check, or the cold code of a statement part,
  // which is emitted after all parts and reached through jumps patched once it is (labels of
  // the assembler for every part cost more than the rest of compiling).
  struct Exit {
    const Xbyak::Label* label = nullptr;
    std::vector<std::uint32_t>* fixups = nullptr;
  };
  // x86 condition codes, as in the second byte of a near conditional jump.
  enum class Condition : std::uint8_t { overflow = 0x0, equal = 0x4, notEqual = 0x5 };

  void jumpIf(Condition condition, const Exit& exit) {
    if (exit.label != nullptr) {
      switch (condition) {
        case Condition::overflow:
          jo(*exit.label, T_NEAR);
          return;
        case Condition::equal:
          je(*exit.label, T_NEAR);
          return;
        case Condition::notEqual:
          jne(*exit.label, T_NEAR);
          return;
      }
    }
    db(0x0F);
    db(0x80 | static_cast<int>(condition));
    dd(0);
    exit.fixups->push_back(static_cast<std::uint32_t>(getSize()));
  }
  void jumpAlways(const Exit& exit) {
    if (exit.label != nullptr) {
      jmp(*exit.label, T_NEAR);
      return;
    }
    db(0xE9);
    dd(0);
    exit.fixups->push_back(static_cast<std::uint32_t>(getSize()));
  }
  // Points the jumps whose rel32 ends at each offset in `fixups` at the current position.
  void patchHere(const std::vector<std::uint32_t>& fixups) {
    patchHere(fixups, 0, static_cast<std::uint32_t>(fixups.size()));
  }
  void patchHere(std::uint32_t begin, std::uint32_t end) { patchHere(fixups_, begin, end); }
  void patchHere(const std::vector<std::uint32_t>& fixups, std::uint32_t begin, std::uint32_t end) {
    std::uint8_t* code = const_cast<std::uint8_t*>(getCode());
    for (std::uint32_t i = begin; i < end; ++i) {
      const std::uint32_t after = fixups[i];
      const auto distance = static_cast<std::int32_t>(getSize() - after);
      std::memcpy(code + after - 4, &distance, 4);
    }
  }

  // ---- registers -------------------------------------------------------------------------------
  static const Xbyak::Reg64& tempRegister(std::uint32_t t) {
    static const std::array<Xbyak::Reg64, registerTemps> registers = {
        Xbyak::util::r8,  Xbyak::util::r9,  Xbyak::util::r10,
        Xbyak::util::r11, Xbyak::util::rsi, Xbyak::util::rdi};
    return registers[t];
  }
  bool inMachineRegister(std::uint32_t reg) const noexcept {
    return reg >= temporaryBase_ && reg - temporaryBase_ < registerTemps;
  }
  bool isTemporary(std::uint32_t reg) const noexcept { return reg >= temporaryBase_; }
  Xbyak::Address value(std::uint32_t reg) {
    return qword[r12 + static_cast<int>(sizeof(Register) * reg + offsetof(Register, low))];
  }
  Xbyak::Address size(std::uint32_t reg) {
    return byte[r12 + static_cast<int>(sizeof(Register) * reg + offsetof(Register, size))];
  }

  // Loads register `reg` into `target`; a variable or constant register without a 64-bit value
  // goes to `fail`. Temporaries are written before they are read within a part, always as words.
  void read(const Xbyak::Reg64& target, std::uint32_t reg, const Exit& fail) {
    if (inMachineRegister(reg)) {
      mov(target, tempRegister(reg - temporaryBase_));
      return;
    }
    if (!isTemporary(reg)) {
      cmp(size(reg), static_cast<int>(ValueSize::word));
      jumpIf(Condition::notEqual, fail);
    }
    mov(target, value(reg));
  }
  // Writes rax to register `reg` as a word.
  void write(std::uint32_t reg) {
    if (inMachineRegister(reg)) {
      mov(tempRegister(reg - temporaryBase_), rax);
      return;
    }
    mov(value(reg), rax);
    if (!isTemporary(reg)) mov(size(reg), static_cast<int>(ValueSize::word));
  }

  void operand(const Xbyak::Reg64& target, Mode mode, const Operand& from, const Exit& fail) {
    if (mode == Mode::R) {
      read(target, from.reg, fail);
    } else {
      mov(target, from.constant);
    }
  }

  static bool fitsImmediate(std::int64_t v) noexcept { return v >= INT32_MIN && v <= INT32_MAX; }

  // ---- operations ------------------------------------------------------------------------------
  // The operation of an instruction into rax; an overflow, a zero divisor or an operand the
  // native path does not hold goes to `fail`.
  void operation(const OpcodeFacts& facts, const Instruction& in, const Exit& fail) {
    operand(rax, facts.left, in.left, fail);
    if (facts.operation == Operation::move) return;
    if (facts.operation == Operation::sgn) {
      sign();
      return;
    }
    const bool immediate = facts.right == Mode::C && fitsImmediate(in.right.constant);
    const std::int64_t c = in.right.constant;
    if (!immediate && facts.operation != Operation::floorDivide &&
        facts.operation != Operation::modulo)
      operand(rcx, facts.right, in.right, fail);
    switch (facts.operation) {
      case Operation::add:
        if (immediate) {
          add(rax, static_cast<std::uint32_t>(c));
        } else {
          add(rax, rcx);
        }
        jumpIf(Condition::overflow, fail);
        return;
      case Operation::subtract:
        if (immediate) {
          sub(rax, static_cast<std::uint32_t>(c));
        } else {
          sub(rax, rcx);
        }
        jumpIf(Condition::overflow, fail);
        return;
      case Operation::multiply:
        if (immediate) {
          imul(rax, rax, static_cast<int>(c));
        } else {
          imul(rax, rcx);
        }
        jumpIf(Condition::overflow, fail);
        return;
      case Operation::floorDivide:
      case Operation::modulo:
        if (facts.right == Mode::R) operand(rcx, facts.right, in.right, fail);
        division(facts.operation == Operation::modulo, facts.right == Mode::C, c, fail);
        return;
      case Operation::sgn:
      case Operation::move:
        return;
    }
  }

  // Floor division of rax by rcx (or by the constant c): the quotient, or with `modulo` the
  // remainder, in rax.
  void division(bool modulo, bool constantRight, std::int64_t c, const Exit& fail) {
    if (constantRight) {
      if (c == 0) {
        jumpAlways(fail);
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
      jumpIf(Condition::equal, fail);
    }
    if (!constantRight || c == -1) {
      // idiv faults on the least value divided by -1; by -1 the quotient is the negation.
      cmp(rcx, -1);
      jne(general, T_NEAR);
      if (modulo) {
        xor_(eax, eax);
      } else {
        neg(rax);
        jumpIf(Condition::overflow, fail);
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

  // rax becomes its sign; rcx is lost.
  void sign() {
    xor_(ecx, ecx);
    test(rax, rax);
    setg(cl);
    sar(rax, 63);
    or_(rax, rcx);
  }

  // ---- parts -----------------------------------------------------------------------------------
  // A part is a run of instructions that begins where no temporary is live and no check is
  // pending: the first instruction, and each one after a store to a variable, an output, an
  // input or a statement's end. The interpreter can go on from the start of any part, so that is
  // where native code leaves it; no part changes anything before its last instruction.
  // Positions are offsets in the code.
  struct Part {
    std::size_t first = 0;
    std::size_t last = 0;
    std::uint32_t slow = noSlowPart;
    std::uint32_t entry = 0;
    std::uint32_t leave = 0;  // back to the interpreter at the part's start
    std::uint32_t done = 0;   // after the part, where its slow path comes back to
    // Its jumps to its slow path, or to `leave`: fixups_[fixupsBegin, fixupsEnd).
    std::uint32_t fixupsBegin = 0;
    std::uint32_t fixupsEnd = 0;
  };
  static constexpr std::uint32_t noPart = UINT32_MAX;
  Part& partAt(std::size_t at) { return parts_[partOf_[at]]; }

  bool writesVariable(const Instruction& in) const noexcept {
    const OpcodeFacts& facts = factsOf(in.op);
    return facts.isOperation && facts.tail != Tail::check && facts.tail != Tail::signSelect &&
           in.target < image_.variableCount;
  }
  bool endsPart(const Instruction& in) const noexcept {
    switch (in.op) {
      case Opcode::ask:
      case Opcode::tell:
      case Opcode::tellConstant:
      case Opcode::statementEnd:
      case Opcode::repeatedLabelEnd:
        return true;
      default:
        return writesVariable(in);
    }
  }

  // Finds the parts and, walking the statements beside them, the expression each part that
  // stores or writes a value computes, for its slow path. False when the two do not line up or
  // a label is repeated (a program only built in memory).
  bool findParts() {
    std::vector<std::size_t> starts{0};
    for (std::size_t at = 0; at < haltAt_; ++at) {
      if (image_.code[at].op == Opcode::repeatedLabelEnd) return false;
      if (endsPart(image_.code[at])) starts.push_back(at + 1);
    }
    parts_.resize(starts.size());
    partOf_.assign(haltAt_ + 1, noPart);
    for (std::size_t i = 0; i < starts.size(); ++i) {
      parts_[i].first = starts[i];
      partOf_[starts[i]] = static_cast<std::uint32_t>(i);
      Part& part = parts_[i];
      part.last = i + 1 < starts.size() ? starts[i + 1] - 1 : haltAt_;
    }
    for (const std::uint32_t target : image_.comeFromTargets) {
      if (partOf_[target] == noPart) return false;
    }
    std::size_t next = 0;  // the index in `starts` of the part to match
    auto expect = [&](auto matches, const Expression* expression, std::uint32_t target) {
      if (next >= starts.size()) return false;
      Part& part = parts_[next++];
      const Instruction& last = image_.code[part.last];
      if (!matches(last)) return false;
      if (expression != nullptr) {
        program_.slowParts_.push_back({expression, target});
        part.slow = static_cast<std::uint32_t>(program_.slowParts_.size() - 1);
      }
      return true;
    };
    for (const Statement* statement : image_.program->statements()) {
      bool matched = true;
      switch (statement->kind()) {
        case Statement::Kind::call: {
          const auto& call = static_cast<const CallStatement&>(*statement);
          const std::uint32_t v = call.variable().index();
          matched =
              expect([&](const Instruction& in) { return writesVariable(in) && in.target == v; },
                     &call.expression(), v);
          break;
        }
        case Statement::Kind::ask:
          matched = expect([](const Instruction& in) { return in.op == Opcode::ask; }, nullptr, 0);
          break;
        case Statement::Kind::tell:
          for (const Expression* item : static_cast<const TellStatement&>(*statement).items()) {
            matched =
                matched && expect(
                               [](const Instruction& in) {
                                 return in.op == Opcode::tell || in.op == Opcode::tellConstant;
                               },
                               item, SlowPart::tells);
          }
          break;
        case Statement::Kind::note:
        case Statement::Kind::comeFrom:
          break;
      }
      if (matched && statement->label() != nullptr) {
        matched =
            expect([](const Instruction& in) { return in.op == Opcode::statementEnd; }, nullptr, 0);
      }
      if (!matched) return false;
    }
    // The last part, from the last statement's end to halt, holds the halt alone.
    return next + 1 == starts.size();
  }

  // The entry, then the ways out, placed first so that every jump to them is backward.
  void prologue() {
    Xbyak::Label start;
    for (const Xbyak::Reg64& saved : {rbx, rbp, r12, r13, r14, r15}) push(saved);
    sub(rsp, 8);  // calls from here see the stack aligned to 16 bytes
    mov(rbx, rdi);
    mov(r12, rsi);
    mov(r13, qword[rbx + offsetof(NativeContext, named)]);
    mov(r15, reinterpret_cast<std::uint64_t>(program_.labelTable_.data()));
    jmp(start, T_NEAR);
    failed_ = getCurr();
    mov(rax, exitFailed);
    epilogue_ = getCurr();
    add(rsp, 8);
    for (const Xbyak::Reg64& saved : {r15, r14, r13, r12, rbp, rbx}) pop(saved);
    ret();
    L(start);
  }

  // Calls a helper with the context first; the other arguments are in esi/rsi and edx/rdx.
  void callHelper(const void* function) {
    mov(rdi, rbx);
    mov(rax, reinterpret_cast<std::uint64_t>(function));
    call(rax);
  }

  // After rax was stored in variable register `v` by a store tail: the checks of the COME FROMs
  // that read it, unless the value leaves them as they were (the same value, or the same sign
  // where they read only its sign).
  void storeAndCheck(std::uint32_t v) {
    Xbyak::Label changed, checking, kept;
    cmp(size(v), static_cast<int>(ValueSize::word));
    jne(changed, T_NEAR);
    mov(rcx, value(v));
    mov(value(v), rax);
    cmp(rcx, rax);
    je(kept, T_NEAR);
    if (image_.readOnlyForSign[v]) {
      xor_(edx, edx);
      test(rcx, rcx);
      setg(dl);
      sar(rcx, 63);
      or_(rdx, rcx);
      sign();
      cmp(rax, rdx);
      je(kept, T_NEAR);
    }
    jmp(checking, T_NEAR);
    L(changed);
    mov(value(v), rax);
    mov(size(v), static_cast<int>(ValueSize::word));
    L(checking);
    checks(v);
    L(kept);
  }

  // The checks of the COME FROMs that read variable register `v`, in source order: a short
  // check of a variable few COME FROMs read is placed here, the others are called.
  void checks(std::uint32_t v) {
    const std::uint32_t readers = image_.readerStarts[v + 1] - image_.readerStarts[v];
    for (std::uint32_t i = image_.readerStarts[v]; i < image_.readerStarts[v + 1]; ++i) {
      const std::uint32_t comeFrom = image_.readers[i];
      if (readers <= inlineReaders && checkLength(comeFrom) <= inlineLength) {
        Xbyak::Label after;
        inlineAfter_ = &after;
        checkBody(comeFrom);
        inlineAfter_ = nullptr;
        L(after);
        continue;
      }
      db(0xE8);  // call rel32, patched when the check is emitted
      dd(0);
      checkCalls_[comeFrom].push_back(static_cast<std::uint32_t>(getSize()));
      test(eax, eax);
      jnz(failed_);
    }
  }

  // How many instructions the COME FROM's label expression has.
  std::size_t checkLength(std::uint32_t comeFrom) const noexcept {
    std::size_t at = image_.checkStarts[comeFrom];
    for (;; ++at) {
      const OpcodeFacts& facts = factsOf(image_.code[at].op);
      if (!facts.isOperation || facts.tail == Tail::check || facts.tail == Tail::signSelect) break;
    }
    return at - image_.checkStarts[comeFrom] + 1;
  }

  // The code of the instruction at `at` among the statements; returns the next one.
  std::size_t statementCode(std::size_t at) {
    if (partOf_[at] != noPart) {
      part_ = &partAt(at);
      part_->entry = static_cast<std::uint32_t>(getSize());
      part_->fixupsBegin = static_cast<std::uint32_t>(fixups_.size());
    }
    Part& part = *part_;
    const Exit fail{nullptr, &fixups_};
    const Instruction& in = image_.code[at];
    const OpcodeFacts& facts = factsOf(in.op);
    if (facts.isOperation) {
      operation(facts, in, fail);
      if (isSignTail(facts.tail) && facts.operation != Operation::sgn) sign();
      if (facts.tail == Tail::store || facts.tail == Tail::signStore) {
        storeAndCheck(in.target);
      } else {
        write(in.target);
      }
    } else {
      switch (in.op) {
        case Opcode::ask:
          mov(esi, in.target);
          callHelper(reinterpret_cast<const void*>(&tarnNativeAsk));
          test(eax, eax);
          jnz(failed_);
          checks(in.target);
          break;
        case Opcode::tell:
          read(rax, in.left.reg, fail);
          mov(rsi, rax);
          tell();
          break;
        case Opcode::tellConstant:
          mov(rsi, in.left.constant);
          tell();
          break;
        case Opcode::statementEnd:
          // On to where the label's entry in the run's jump table says.
          mov(rax, qword[rbx + offsetof(NativeContext, labelJumps)]);
          jmp(qword[rax + static_cast<int>(8 * in.target)]);
          break;
        case Opcode::halt:
          mov(rax, exitHalted);
          jmp(epilogue_, T_NEAR);
          break;
        default:
          // failDivide, or anything else the tier does not do: the interpreter does the part.
          part.slow = noSlowPart;
          jumpAlways(fail);
          break;
      }
    }
    if (at == part.last) {
      part.done = static_cast<std::uint32_t>(getSize());
      part.fixupsEnd = static_cast<std::uint32_t>(fixups_.size());
    }
    return at + 1;
  }

  void tell() {
    callHelper(reinterpret_cast<const void*>(&tarnNativeTell));
    test(eax, eax);
    jnz(failed_);
  }

  // ---- checks ----------------------------------------------------------------------------------
  // Within a check, a call to a helper: from the subroutine, whose stack is 8 bytes off the
  // alignment calls need, or from its copy placed at a store.
  void callFromCheck(const void* function) {
    if (inlineAfter_ == nullptr) sub(rsp, 8);
    callHelper(function);
    if (inlineAfter_ == nullptr) add(rsp, 8);
  }
  // Ends a check with the status a helper left in eax.
  void endCheck() {
    if (inlineAfter_ == nullptr) {
      ret();
      return;
    }
    test(eax, eax);
    jnz(failed_);
    jmp(*inlineAfter_, T_NEAR);
  }
  // Ends a check that named its label.
  void endCheckNamed() {
    if (inlineAfter_ == nullptr) {
      xor_(eax, eax);
      ret();
      return;
    }
    jmp(*inlineAfter_, T_NEAR);
  }

  // The check of one COME FROM: evaluates its label expression and names its label. As a
  // subroutine it returns eax 0, or 1 when the check failed (the failure is in the context);
  // placed at a store it goes on after itself, or to the failure. Whatever the native path does
  // not hold goes to the general check.
  void checkBody(std::uint32_t comeFrom) {
    Xbyak::Label slowLabel, known;
    const Exit slow{&slowLabel, nullptr};
    for (std::size_t at = image_.checkStarts[comeFrom];; ++at) {
      const Instruction& in = image_.code[at];
      const OpcodeFacts& facts = factsOf(in.op);
      if (facts.isOperation) {
        operation(facts, in, slow);
        if (isSignTail(facts.tail) && facts.operation != Operation::sgn) sign();
        if (facts.tail == Tail::check) {
          lookUp(comeFrom, known);
          break;
        }
        if (facts.tail == Tail::signSelect) {
          // Entry sign + 1 of the table.
          add(rax, 1);
          selectEntry(in.target, slow, known);
          break;
        }
        write(in.target);
        continue;
      }
      if (in.op == Opcode::select) {
        const SelectTable& table = image_.selectTables[in.target];
        // The combination of the signs, sum of (sign_r + 1) * 3^r, into rax.
        xor_(edx, edx);
        std::int64_t weight = 1;
        for (std::uint32_t i = 0; i < table.registerCount; ++i) {
          read(rax, image_.selectRegisters[table.firstRegister + i], slow);
          sign();
          add(rax, 1);
          if (weight != 1) imul(rax, rax, static_cast<int>(weight));
          add(rdx, rax);
          weight *= 3;
        }
        mov(rax, rdx);
        selectEntry(table.firstEntry, slow, known);
        break;
      }
      // failDivide, or anything else: the general way.
      jumpAlways(slow);
      break;
    }
    L(slowLabel);
    mov(esi, comeFrom);
    callFromCheck(reinterpret_cast<const void*>(&tarnNativeSlowCheck));
    endCheck();
    nameKnown(comeFrom, known);
  }

  // The label of entry rax of a select table into edx, named at `known`; an entry naming no
  // label fails the general way, which gives the failure its value.
  // `first` is the table's first entry in Image::selectLabels.
  void selectEntry(std::uint32_t first, const Exit& slow, const Xbyak::Label& known) {
    mov(rcx, reinterpret_cast<std::uint64_t>(image_.selectLabels.data() + first));
    mov(edx, dword[rcx + rax * 4]);
    cmp(edx, static_cast<std::uint32_t>(noLabel));
    jumpIf(Condition::equal, slow);
    jmp(known, T_NEAR);
  }

  // The label of the value in rax, named at `known`; a value that is no label fails.
  void lookUp(std::uint32_t comeFrom, const Xbyak::Label& known) {
    Xbyak::Label found, noLabelFound;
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
      mov(edx, static_cast<std::uint32_t>(noLabel));
    } else {
      // The push keeps rax and, in the subroutine, aligns the stack.
      push(rax);
      mov(rsi, rax);
      if (inlineAfter_ != nullptr) sub(rsp, 8);
      callHelper(reinterpret_cast<const void*>(&tarnNativeFindLabel));
      if (inlineAfter_ != nullptr) add(rsp, 8);
      mov(edx, eax);
      pop(rax);
    }
    L(found);
    cmp(edx, static_cast<std::uint32_t>(noLabel));
    jne(known, T_NEAR);
    mov(rdx, rax);
    mov(esi, comeFrom);
    callFromCheck(reinterpret_cast<const void*>(&tarnNativeNoLabel));
    endCheck();
  }

  // Names the label number in edx for the COME FROM and returns from the check.
  void nameKnown(std::uint32_t comeFrom, Xbyak::Label& known) {
    Xbyak::Label rename;
    L(known);
    cmp(edx, dword[r13 + static_cast<int>(4 * comeFrom)]);
    jne(rename, T_NEAR);
    endCheckNamed();
    L(rename);
    mov(esi, comeFrom);
    callFromCheck(reinterpret_cast<const void*>(&tarnNativeRename));
    endCheck();
  }

  // ---- leaving ---------------------------------------------------------------------------------
  // The cold code of every part: back to the interpreter at its start, and its slow path.
  void exits() {
    const std::uint8_t* code = getCode();
    for (Part& part : parts_) {
      part.leave = static_cast<std::uint32_t>(getSize());
      if (part.slow == noSlowPart) patchHere(part.fixupsBegin, part.fixupsEnd);
      mov(rax, static_cast<std::uint64_t>(part.first));
      jmp(epilogue_, T_NEAR);
      if (part.slow == noSlowPart) continue;
      patchHere(part.fixupsBegin, part.fixupsEnd);
      mov(esi, part.slow);
      callHelper(reinterpret_cast<const void*>(&tarnNativeSlowPart));
      cmp(eax, 1);
      je(failed_);
      ja(code + part.leave);
      const Instruction& last = image_.code[part.last];
      const Tail tail = factsOf(last.op).tail;
      if (factsOf(last.op).isOperation && (tail == Tail::store || tail == Tail::signStore))
        checks(last.target);
      jmp(code + part.done, T_NEAR);
    }
  }

  NativeProgram& program_;
  const Image& image_;
  const std::uint32_t temporaryBase_;
  std::size_t haltAt_ = 0;
  std::vector<Part> parts_;            // in order
  std::vector<std::uint32_t> partOf_;  // by instruction: the part it starts, or noPart
  std::vector<std::uint32_t> fixups_;
  Part* part_ = nullptr;
  // By COME FROM: the calls of its check, to be patched once it is emitted.
  std::vector<std::vector<std::uint32_t>> checkCalls_;
  // Set while a check is placed at a store rather than emitted as a subroutine: where it ends.
  Xbyak::Label* inlineAfter_ = nullptr;
  const std::uint8_t* failed_ = nullptr;
  const std::uint8_t* epilogue_ = nullptr;
};

bool worthCompiling(const Image& image) noexcept {
  // Without a COME FROM nothing loops.
  return image.program != nullptr && !image.observed && image.code.size() <= instructionLimit &&
         !image.checkStarts.empty() && image.checkAllAt > 0 &&
         image.code[image.checkAllAt - 1].op == Opcode::halt &&
         std::uint64_t{image.registerCount} * sizeof(Register) <= INT32_MAX;
}

std::unique_ptr<NativeProgram> NativeProgram::compile(const Image& image) {
  if (!worthCompiling(image)) return nullptr;
  const std::size_t haltAt = image.checkAllAt - 1;

  auto program = std::unique_ptr<NativeProgram>(new NativeProgram());
  // The 64-bit labels, when they lie close enough for a table.
  const LabelIndex& table = image.program->labelTable();
  std::vector<std::int64_t> small;
  for (const Int& label : table.labels()) {
    if (label.fitsLong()) small.push_back(label.toLong());
  }
  if (!small.empty()) {
    const std::uint64_t span =
        static_cast<std::uint64_t>(small.back()) - static_cast<std::uint64_t>(small[0]);
    if (span < labelTableLimit && span < 8 * small.size() + 1024) {
      program->labelFrom_ = small[0];
      program->labelTable_.assign(span + 1, noLabel);
      for (const std::int64_t value : small) {
        program->labelTable_[static_cast<std::uint64_t>(value) -
                             static_cast<std::uint64_t>(small[0])] =
            static_cast<std::uint32_t>(table.find(value));
      }
    }
  }

  // Every store calls the checks of its variable's readers, on its fast path and its slow one.
  std::size_t checkCalls = 0;
  for (std::size_t at = 0; at < haltAt; ++at) {
    const Instruction& in = image.code[at];
    const OpcodeFacts& facts = factsOf(in.op);
    if (in.op == Opcode::ask ||
        (facts.isOperation && (facts.tail == Tail::store || facts.tail == Tail::signStore)))
      checkCalls += 2 * (image.readerStarts[in.target + 1] - image.readerStarts[in.target]);
  }
  const std::size_t estimate =
      fixedBytes + bytesPerInstruction * (image.code.size() + image.checkStarts.size()) +
      bytesPerCheckCall * checkCalls;
  if (estimate > codeSizeLimit || !program->buffer_.map(estimate)) return nullptr;
  try {
    Generator generator(*program, image, program->buffer_.writable(), program->buffer_.size());
    if (!generator.generate(haltAt)) return nullptr;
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
