// The machine: the run loop that performs an image's instructions. Every handler is an instance
// of one template (Handler below) for the opcode's operation, operand modes and tail, as
// instructions.def declares them; the loop dispatches with one indirect jump an instruction.

#include <algorithm>
#include <numeric>
#include <string>

#include "bigint/check.h"
#include "bigint/exception.h"
#include "bigint/machine_int.h"
#include "interp/apply.h"
#include "interp/come_from_statement.h"
#include "interp/exceptions.h"
#include "interp/opcode_counts.h"
#include "interp/program.h"
#include "interp/run.h"
#include "interp/run_observer.h"
#include "interp/text.h"
#include "interp/told_bytes.h"

namespace tarn {

// What a handler asks the loop to do next.
enum class Next : std::uint8_t {
  step,         // the next instruction
  goOn,         // the next one, passing a labelled statement's end at once (see TARN_GO_ON)
  startChecks,  // the checks of the COME FROMs that read the variable just stored
  nextCheck,    // the label is named: the next check
  missing,      // an operand had no value
};

// The parts of a run that handlers use, and the machine's paths beyond 64 bits.
class Machine {
 public:
  // ---- the 64-bit path: inline, each operand one load and one test of its size ----------
  template <Mode M>
  [[gnu::always_inline]] static bool fetchWord(const Operand& operand, const Register* regs,
                                               std::int64_t& value) noexcept {
    if constexpr (M == Mode::R) {
      if (regs[operand.reg].size != ValueSize::word) [[unlikely]]
        return false;
      value = regs[operand.reg].low;
    } else if constexpr (M == Mode::C) {
      value = operand.constant;
    }
    return true;
  }

  // The operation on machine integers of type T (std::int64_t or Wide); false when the exact
  // result needs a wider path (overflow, or a zero divisor, whose failure Int raises).
  template <Operation op, class T>
  [[gnu::always_inline]] static bool compute(T left, T right, T& result) noexcept {
    if constexpr (op == Operation::add) {
      return !__builtin_add_overflow(left, right, &result);
    } else if constexpr (op == Operation::subtract) {
      return !__builtin_sub_overflow(left, right, &result);
    } else if constexpr (op == Operation::multiply) {
      return !__builtin_mul_overflow(left, right, &result);
    } else if constexpr (op == Operation::sgn) {
      result = (left > 0) - (left < 0);
      return true;
    } else if constexpr (op == Operation::move) {
      result = left;
      return true;
    } else {
      T quotient, remainder;
      if (!floorDivide<T>(left, right, quotient, remainder)) return false;
      result = op == Operation::floorDivide ? quotient : remainder;
      return true;
    }
  }

  template <Operation op, Mode L, Mode R>
  [[gnu::always_inline]] static bool wordPath(const Instruction& in, const Register* regs,
                                              std::int64_t& result) noexcept {
    std::int64_t left = 0, right = 0;
    return fetchWord<L>(in.left, regs, left) && fetchWord<R>(in.right, regs, right) &&
           compute<op>(left, right, result);
  }

  // ---- beyond 64 bits: out of line ---------------------------------------------------------
  // The 128-bit path: the result, or false when the Int path is needed.
  template <Operation op, Mode L, Mode R>
  [[gnu::always_inline]] static bool widePath(const Run& run, const Instruction& in,
                                              Wide& result) noexcept {
    Wide left = 0, right = 0;
    return fetchWide<L>(in.left, run.registers_, left) &&
           fetchWide<R>(in.right, run.registers_, right) && compute<op>(left, right, result);
  }

  // The Int path, into run.result_; false, with the register in `missing`, for an operand
  // without a value.
  template <Operation op, Mode L, Mode R>
  [[gnu::noinline]] static bool intPath(Run& run, const Instruction& in, std::uint32_t& missing) {
    countPath(in.op, SizePath::big);
    if constexpr (op == Operation::multiply) {
      // Two operands within 128 bits whose product is not: the product straight from the
      // machine words, without building either operand as an Int (a loop squaring values just
      // past 2^64 spent most of its time there). Both have values, so no missing value is
      // reported out of order.
      Wide left = 0, right = 0;
      if (fetchWide<L>(in.left, run.registers_, left) &&
          fetchWide<R>(in.right, run.registers_, right)) {
        setResult(run, wideProduct(left, right));
        return true;
      }
    }
    // Operands as Ints, read in evaluation order.
    constexpr bool leftIsFirst = !isBinary(op) || leftFirst(binaryOf(op));
    const Int* first;
    const Int* second = nullptr;
    Int firstBuilt, secondBuilt;
    if constexpr (leftIsFirst) {
      if (!readInt<L>(run, in.left, firstBuilt, first, missing)) return false;
      if constexpr (R != Mode::N) {
        if (!readInt<R>(run, in.right, secondBuilt, second, missing)) return false;
      }
    } else {
      if (!readInt<R>(run, in.right, secondBuilt, second, missing)) return false;
      if (!readInt<L>(run, in.left, firstBuilt, first, missing)) return false;
    }
    // first is the left operand, second the right one.
    if constexpr (op == Operation::sgn) {
      run.result_.setWide(first->signum());
    } else if constexpr (op == Operation::move) {
      setResult(run, Int(*first));
    } else if constexpr (op == Operation::floorDivide || op == Operation::modulo) {
      const bool held = L == Mode::R && in.left.reg < run.image_->variableCount;
      setResult(run, run.floorDivision(*first, *second, op == Operation::modulo, held));
    } else if constexpr (op == Operation::add || op == Operation::subtract) {
      // A temporary's digits can take the result: t * 256 + 48 then costs one pass over t.
      // Sums are commutative, so either operand may be the one given up.
      if (consumable<L>(run, in.left) &&
          (op == Operation::subtract || first->size() >= second->size())) {
        Int& taken = run.registers_.big(in.left.reg);
        setResult(run, op == Operation::add ? detail::addConsuming(std::move(taken), *second)
                                            : detail::subtractConsuming(std::move(taken), *second));
      } else if (op == Operation::add && consumable<R>(run, in.right) &&
                 second->size() > first->size()) {
        setResult(run, detail::addConsuming(std::move(run.registers_.big(in.right.reg)), *first));
      } else {
        setResult(run, apply(binaryOf(op), *first, *second));
      }
    } else {
      setResult(run, apply(binaryOf(op), *first, *second));
    }
    return true;
  }

  // Whether the operand is a temporary holding an Int that nothing reads again.
  template <Mode M>
  static bool consumable(const Run& run, const Operand& operand) noexcept {
    if constexpr (M == Mode::R) {
      return operand.reg >= run.image_->variableCount + run.image_->constants.size() &&
             run.registers_.data()[operand.reg].size == ValueSize::big;
    } else {
      return false;
    }
  }

  template <Mode M>
  static bool fetchWide(const Operand& operand, const RegisterFile& file, Wide& value) noexcept {
    if constexpr (M == Mode::R) {
      if (file.data()[operand.reg].size > ValueSize::wide) return false;
      value = file.wide(operand.reg);
    } else if constexpr (M == Mode::C) {
      value = operand.constant;
    }
    return true;
  }

  template <Mode M>
  static bool readInt(Run& run, const Operand& operand, Int& built, const Int*& value,
                      std::uint32_t& missing) {
    if constexpr (M == Mode::R) {
      const Register& reg = run.registers_.data()[operand.reg];
      switch (reg.size) {
        case ValueSize::word:
        case ValueSize::wide:
          built = wideToInt(run.registers_.wide(operand.reg));
          value = &built;
          return true;
        case ValueSize::big:
          value = &run.registers_.big(operand.reg);
          return true;
        case ValueSize::missing:
          missing = operand.reg;
          return false;
      }
      return false;
    } else {
      built = Int::fromLong(operand.constant);
      value = &built;
      return true;
    }
  }

  static void setResult(Run& run, Int value) {
    if (const std::optional<Wide> wide = intToWide(value)) {
      run.result_.setWide(*wide);
      return;
    }
    run.result_.big = std::move(value);
    run.result_.size = ValueSize::big;
  }

  // The sign of the Int path's result.
  static std::int64_t resultSign(const Run& run) noexcept {
    if (run.result_.size == ValueSize::big) return run.result_.big.signum();
    const Wide value = run.result_.wide;
    return (value > 0) - (value < 0);
  }
  static void storeResult(Run& run, std::uint32_t target) {
    if (run.result_.size == ValueSize::big) {
      run.registers_.big(target) = std::move(run.result_.big);
      run.registers_.data()[target].size = ValueSize::big;
    } else {
      run.registers_.setWide(target, run.result_.wide);
    }
  }
  static std::uint32_t findResult(const Run& run) {
    const std::int32_t label = run.result_.size == ValueSize::big
                                   ? run.image_->program->labelTable().find(run.result_.big)
                                   : run.image_->program->labelTable().find(run.result_.wide);
    return label == LabelIndex::none ? noLabel : static_cast<std::uint32_t>(label);
  }
  static Int resultValue(const Run& run) {
    if (run.result_.size == ValueSize::big) return run.result_.big;
    return wideToInt(run.result_.wide);
  }

  static void storeWide(Run& run, std::uint32_t target, Wide value) noexcept {
    run.registers_.setWide(target, value);
  }
  static void setSign(Run& run) noexcept { run.result_.setWide(resultSign(run)); }

  // Whether storing the word `value` in variable register `target` leaves every label
  // expression that reads it as it is: the variable keeps its value, or keeps its sign and is
  // read only for it. Each was checked when it last changed, so checking it again with the
  // same value would find the same label.
  [[gnu::always_inline]] static bool keepsLabels(const std::uint8_t* readOnlyForSign,
                                                 const Register& reg, std::uint32_t target,
                                                 std::int64_t value) noexcept {
    if (reg.size != ValueSize::word) return false;
    if (reg.low == value) return true;
    return readOnlyForSign[target] != 0 && signOfWord(reg.low) == signOfWord(value);
  }

  [[noreturn, gnu::noinline]] static void throwNoLabel(const Int& value) {
    throw ProgramRuntimeException("No statement with label " + value.toString());
  }
  [[noreturn, gnu::noinline]] static void throwNoLabel(std::int64_t value) {
    throwNoLabel(Int::fromLong(value));
  }
};

OpcodeCounts& opcodeCounts() noexcept {
  static OpcodeCounts counts{};
  return counts;
}

namespace {

// What the handlers use, gathered in locals of the loop once: followed from the run and its
// image at every use, the pointers were a chain of dependent loads in every check.
struct Hot {
  Register* regs;
  LabelNaming* naming;
  const std::uint32_t* named;
  const Instruction* const* jumps;
  const std::uint32_t* readerStarts;
  const std::uint32_t* readers;
  const std::uint32_t* readerCheckStarts;
  const LabelIndex* labels;
  LabelIndex::Dense dense;
  const std::uint32_t* selectLabels;
  const Int* selectValues;
  const std::uint8_t* readOnlyForSign;
};

// Records that COME FROM `checking` names `label`, testing the table kept at hand first.
[[gnu::always_inline]] inline void nameLabel(const Hot& hot, std::uint32_t checking,
                                             std::uint32_t label) noexcept {
  if (hot.named[checking] != label) [[unlikely]]
    hot.naming->rename(checking, label);
}

// Names the label of select entry `entry`, or fails naming none.
[[gnu::always_inline]] inline Next selectLabel(const Hot& hot, std::size_t entry,
                                               std::uint32_t checking) {
  const std::uint32_t label = hot.selectLabels[entry];
  nameLabel(hot, checking, label);
  if (label == noLabel) [[unlikely]]
    Machine::throwNoLabel(hot.selectValues[entry]);
  return Next::nextCheck;
}

// One handler, for the opcode's operation, modes and tail: the 64-bit path inline, then the
// 128-bit and Int paths out of line, the tail applied to whichever gave the result. `checking`
// is the COME FROM whose label expression runs (check and select tails).
template <Operation op, Mode L, Mode R, Tail tail>
struct Handler {
  [[gnu::always_inline]] static Next perform(Run& run, const Hot& hot, const Instruction& in,
                                             std::uint32_t checking, std::uint32_t& missing) {
    std::int64_t word;
    if (Machine::wordPath<op, L, R>(in, hot.regs, word)) [[likely]] {
      countPath(in.op, SizePath::word);
      return wordTail(hot, in, checking, word);
    }
    return wider(run, hot, in, checking, missing);
  }

  [[gnu::always_inline]] static Next wordTail(const Hot& hot, const Instruction& in,
                                              std::uint32_t checking, std::int64_t word) {
    if constexpr (tail == Tail::sign || tail == Tail::signStore || tail == Tail::signSelect) {
      word = signOfWord(word);
    }
    if constexpr (tail == Tail::plain || tail == Tail::sign) {
      hot.regs[in.target].setWord(word);
      return Next::step;
    } else if constexpr (tail == Tail::end) {
      hot.regs[in.target].setWord(word);
      return Next::goOn;
    } else if constexpr (tail == Tail::store || tail == Tail::signStore) {
      Register& reg = hot.regs[in.target];
      const bool keeps = Machine::keepsLabels(hot.readOnlyForSign, reg, in.target, word);
      reg.setWord(word);
      return keeps ? Next::goOn : Next::startChecks;
    } else if constexpr (tail == Tail::check) {
      const auto offset =
          static_cast<std::uint64_t>(word) - static_cast<std::uint64_t>(hot.dense.from);
      const std::int32_t label =
          offset < hot.dense.size ? hot.dense.entries[offset] : hot.labels->find(word);
      if (label == LabelIndex::none) [[unlikely]] {
        nameLabel(hot, checking, noLabel);
        Machine::throwNoLabel(word);
      }
      nameLabel(hot, checking, static_cast<std::uint32_t>(label));
      return Next::nextCheck;
    } else {
      return selectLabel(hot, in.target + static_cast<std::size_t>(word + 1), checking);
    }
  }

  [[gnu::noinline]] static Next wider(Run& run, const Hot& hot, const Instruction& in,
                                      std::uint32_t checking, std::uint32_t& missing) {
    Wide wide;
    if (Machine::widePath<op, L, R>(run, in, wide)) {
      countPath(in.op, SizePath::wide);
      return wideTail(run, hot, in, checking, wide);
    }
    if (!Machine::intPath<op, L, R>(run, in, missing)) return Next::missing;
    if constexpr (tail == Tail::plain || tail == Tail::end) {
      Machine::storeResult(run, in.target);
      return tail == Tail::end ? Next::goOn : Next::step;
    } else if constexpr (tail == Tail::sign) {
      Machine::setSign(run);
      Machine::storeResult(run, in.target);
      return Next::step;
    } else if constexpr (tail == Tail::store || tail == Tail::signStore) {
      if constexpr (tail == Tail::signStore) Machine::setSign(run);
      Machine::storeResult(run, in.target);
      return Next::startChecks;
    } else if constexpr (tail == Tail::check) {
      const std::uint32_t label = Machine::findResult(run);
      nameLabel(hot, checking, label);
      if (label == noLabel) Machine::throwNoLabel(Machine::resultValue(run));
      return Next::nextCheck;
    } else {
      return selectLabel(hot, in.target + static_cast<std::size_t>(Machine::resultSign(run) + 1),
                         checking);
    }
  }

  // The tail of a 128-bit result, straight into its register; a sign is a word, whose tail is
  // the 64-bit path's.
  [[gnu::always_inline]] static Next wideTail(Run& run, const Hot& hot, const Instruction& in,
                                              std::uint32_t checking, Wide wide) {
    if constexpr (tail == Tail::sign || tail == Tail::signStore || tail == Tail::signSelect) {
      return wordTail(hot, in, checking, (wide > 0) - (wide < 0));
    } else if constexpr (tail == Tail::plain || tail == Tail::end || tail == Tail::store) {
      Machine::storeWide(run, in.target, wide);
      return tail == Tail::plain ? Next::step : tail == Tail::end ? Next::goOn : Next::startChecks;
    } else {
      const std::int32_t label = hot.labels->find(wide);
      const std::uint32_t named =
          label == LabelIndex::none ? noLabel : static_cast<std::uint32_t>(label);
      nameLabel(hot, checking, named);
      if (named == noLabel) Machine::throwNoLabel(wideToInt(wide));
      return Next::nextCheck;
    }
  }
};

}  // namespace

#if defined(__GNUC__)
// Labels as values (computed goto) are an extension of GCC and Clang.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#endif

// Checking COME FROMs after an assignment: the list of COME FROMs that read the variable is
// walked with `pendingCheck` / `checksEnd`; each label expression's instructions run and end by
// naming a label, and the last one goes back to `resume`, the instruction after the
// assignment. Checks never nest (a label expression assigns nothing), so these few locals are
// all the state there is. A variable without a value in a label expression means it names no
// label, so the check goes on with the next one.
template <bool observed>
void Run::interpret(std::uint32_t start) {
  const Image& image = *image_;
  const Instruction* const code = image.code.data();
  const Instruction* ip = code + start;
  Register* const regs = registers_.data();
  LabelNaming& naming = naming_;
  const Hot hot{
      regs,
      &naming_,
      naming_.namedTable(),
      naming_.jumpTable(),
      image.readerStarts.data(),
      image.readers.data(),
      image.readerCheckStarts.data(),
      image.program != nullptr ? &image.program->labelTable() : nullptr,
      image.program != nullptr ? image.program->labelTable().dense() : LabelIndex::Dense{},
      image.selectLabels.data(),
      image.selectValues.data(),
      image.readOnlyForSign.data()};
  const std::uint32_t* pendingCheck = nullptr;
  const std::uint32_t* checksEnd = nullptr;
  // Beside pendingCheck, where each of those label expressions' instructions begin: read side by
  // side with the COME FROM's number rather than looked up from it.
  const std::uint32_t* pendingStart = nullptr;
  const Instruction* resume = nullptr;  // null while no check runs
  std::uint32_t checking = 0;           // the COME FROM whose label expression runs
  std::uint32_t missing = 0;
  const std::uint32_t* const checkStarts = image.checkStarts.data();

#if defined(__GNUC__)
  // Computed goto: one indirect jump per instruction, each at its own address, so the branch
  // predictor learns each instruction's successor separately.
  static const void* const handlers[] = {
#define TARN_OPERATION(name, operation, left, right, tail) &&handle_##name,
#define TARN_CONTROL(name) &&handle_##name,
#include "interp/instructions.def"
  };
#define TARN_DISPATCH() goto* handlers[static_cast<std::uint16_t>(ip->op)]
#define TARN_CASE(name) handle_##name:
#else
#define TARN_DISPATCH() goto dispatch
#define TARN_CASE(name) case Opcode::name:
#endif
// Goes on at `next`. Without an observer, the end of a labelled statement found there is
// passed at once: the assignment that ends a loop's body then goes straight to the loop's head.
#define TARN_GO_ON(next)                                                \
  do {                                                                  \
    ip = (next);                                                        \
    if constexpr (!observed) {                                          \
      if (ip->op == Opcode::statementEnd) {                             \
        if (const Instruction* jump = hot.jumps[ip->target]) ip = jump; \
      }                                                                 \
    }                                                                   \
    TARN_DISPATCH();                                                    \
  } while (false)
// Starts the checks of the COME FROMs in [first, end), after which the run goes on at `next`.
#define TARN_START_CHECKS(first, end, starts, next) \
  do {                                              \
    pendingCheck = (first);                         \
    pendingStart = (starts);                        \
    checksEnd = (end);                              \
    resume = (next);                                \
    goto nextCheck;                                 \
  } while (false)

  try {
#if !defined(__GNUC__)
  dispatch:
    switch (ip->op) {
#endif
      TARN_DISPATCH();

#define TARN_OPERATION(name, operation, left, right, tail)                                         \
  TARN_CASE(name) {                                                                                \
    const Next next = Handler<Operation::operation, Mode::left, Mode::right, Tail::tail>::perform( \
        *this, hot, *ip, checking, missing);                                                       \
    if (next == Next::step) [[likely]] {                                                           \
      ++ip;                                                                                        \
      TARN_DISPATCH();                                                                             \
    }                                                                                              \
    if (next == Next::goOn) TARN_GO_ON(ip + 1);                                                    \
    if (next == Next::nextCheck) goto nextCheck;                                                   \
    if (next == Next::startChecks) goto startChecks;                                               \
    goto missingValue;                                                                             \
  }
#define TARN_CONTROL(name)
#include "interp/instructions.def"

      TARN_CASE(ask) {
        std::string& line = context_.scratch();
        context_.input().readLine(line);
        registers_.set(ip->target, textToInt(line));
        countPath(ip->op, SizePath::word);
        goto startChecks;
      }

      TARN_CASE(tell) {
        const Register& reg = regs[ip->left.reg];
        countPath(ip->op, SizePath::word);
        if (reg.size <= ValueSize::wide) [[likely]] {
          tellValue(context_.io(), context_.scratch(), registers_.wide(ip->left.reg));
        } else if (reg.size == ValueSize::big) {
          tellValue(context_.io(), context_.scratch(), registers_.big(ip->left.reg));
        } else {
          missing = ip->left.reg;
          goto missingValue;
        }
        ++ip;
        TARN_DISPATCH();
      }

      TARN_CASE(tellConstant) {
        countPath(ip->op, SizePath::word);
        tellValue(context_.io(), context_.scratch(), Wide{ip->left.constant});
        ++ip;
        TARN_DISPATCH();
      }

      TARN_CASE(statementEnd) {
        countPath(ip->op, SizePath::word);
        if constexpr (!observed) {
          if (const Instruction* jump = hot.jumps[ip->target]) [[likely]] {
            ip = jump;
            TARN_DISPATCH();
          }
        }
        if constexpr (observed) {
          observer_->statementPerformed(*image.program->statements()[ip->left.reg]);
        }
        goto lookUpLabel;
      }

      TARN_CASE(repeatedLabelEnd) {
        countPath(ip->op, SizePath::word);
        goto lookUpLabel;
      }

    lookUpLabel : {
      const std::uint32_t label = ip->target;
      if (label == noLabel) {
        ++ip;
        TARN_DISPATCH();
      }
      const std::uint32_t count = naming.namingCount(label);
      if (count == 0) {
        ++ip;
        TARN_DISPATCH();
      }
      if (count == 1) [[likely]] {
        const std::uint32_t comeFrom = naming.anyNaming(label);
        if constexpr (observed) {
          observer_->comeFromTaken(*image.program->statements()[ip->left.reg],
                                   *image.program->comeFroms()[comeFrom]);
        }
        ip = code + image.comeFromTargets[comeFrom];
        TARN_DISPATCH();
      }
      // Only an observer asks, and only a program that keeps its tree can have one.
      if (observer_ != nullptr)
        culprit_ = image.program->comeFroms()[naming.allNaming(label).at(1)];
      throw ProgramRuntimeException("Duplicate COME FROM statements referencing label " +
                                    image.program->labels()[label].toString());
    }

      TARN_CASE(checkAll) {
        countPath(ip->op, SizePath::word);
        naming.reset();
        if (everyComeFrom_.size() != image.checkStarts.size()) {
          everyComeFrom_.resize(image.checkStarts.size());
          std::iota(everyComeFrom_.begin(), everyComeFrom_.end(), 0u);
        }
        TARN_START_CHECKS(everyComeFrom_.data(), everyComeFrom_.data() + everyComeFrom_.size(),
                          checkStarts, code + ip->left.reg);
      }

      TARN_CASE(select) {
        countPath(ip->op, SizePath::word);
        const SelectTable& table = image.selectTables[ip->target];
        std::size_t combination = 0;
        std::size_t weight = 1;
        for (std::uint32_t i = 0; i < table.registerCount; ++i) {
          const std::uint32_t reg = image.selectRegisters[table.firstRegister + i];
          if (regs[reg].size == ValueSize::missing) {
            missing = reg;
            goto missingValue;
          }
          const std::int64_t sign =
              regs[reg].size == ValueSize::word ? signOfWord(regs[reg].low) : registers_.sign(reg);
          combination += static_cast<std::size_t>(sign + 1) * weight;
          weight *= 3;
        }
        selectLabel(hot, table.firstEntry + combination, checking);
        goto nextCheck;
      }

      TARN_CASE(failDivide) {
        countPath(ip->op, SizePath::word);
        throw IntException("Divide by zero");
      }

      TARN_CASE(halt) {
        countPath(ip->op, SizePath::word);
        return;
      }
#if !defined(__GNUC__)
    }
#endif

  startChecks : {
    // After a store: the checks of the COME FROMs that read the variable stored.
    const std::uint32_t target = ip->target;
    const std::uint32_t from = hot.readerStarts[target];
    const std::uint32_t to = hot.readerStarts[target + 1];
    if (from == to) TARN_GO_ON(ip + 1);
    TARN_START_CHECKS(hot.readers + from, hot.readers + to, hot.readerCheckStarts + from, ip + 1);
  }

  missingValue:
    if (resume != nullptr) {
      // A label expression reading a variable without a value names no label; values are
      // never taken away, so it has named none since the start.
      nameLabel(hot, checking, noLabel);
      goto nextCheck;
    }
    if (image.program == nullptr) {
      missing_ = missing;
      return;
    }
    throwMissing(missing);

  nextCheck:
    if (pendingCheck != checksEnd) {
      checking = *pendingCheck++;
      ip = code + *pendingStart++;
      TARN_DISPATCH();
    }
    {
      const Instruction* const next = resume;
      resume = nullptr;
      TARN_GO_ON(next);
    }
  } catch (...) {
    if (resume != nullptr) {
      // Only an observer asks, and only a program that keeps its tree can have one.
      if (observer_ != nullptr) culprit_ = image.program->comeFroms()[checking];
      failingAt_ = static_cast<std::size_t>(resume - 1 - code);
    } else {
      failingAt_ = static_cast<std::size_t>(ip - code);
    }
    throw;
  }
#undef TARN_START_CHECKS
#undef TARN_GO_ON
#undef TARN_DISPATCH
#undef TARN_CASE
}

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

template void Run::interpret<false>(std::uint32_t start);
template void Run::interpret<true>(std::uint32_t start);

}  // namespace tarn
