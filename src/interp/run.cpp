#include "interp/run.h"

#include <algorithm>

#include "bigint/check.h"
#include "interp/exceptions.h"
#include "interp/expression.h"
#include "interp/program.h"
#include "interp/run_observer.h"

namespace tarn {

namespace {

// The connection of a lone expression's evaluation, which does no I/O.
class NoIo final : public ProgramIo {
 public:
  std::size_t readInput(char*, std::size_t) override { return 0; }
  void writeOutput(const char*, std::size_t) override {}
  void performBlank() override {}
};

// Stands in for the observer of a run of an observed image that nobody watches.
class NoObserver final : public RunObserver {
 public:
  void statementPerformed(const Statement&) override {}
  void comeFromTaken(const Statement&, const ComeFromStatement&) override {}
};

}  // namespace

Run::Run(const Image& image, ProgramIo& io)
    : image_(&image), registers_(image.registerCount), naming_(image), context_(io) {
  for (std::uint32_t i = 0; i < image.constants.size(); ++i) {
    registers_.set(image.variableCount + i, image.constants[i]);
  }
}

Run::Run(const Run& other)
    : image_(other.image_),
      registers_(other.registers_),
      naming_(other.naming_),
      memo_(other.memo_),
      context_(other.context_.io()) {}

void Run::setValue(const Variable& variable, Int value) {
  registers_.set(variable.index(), std::move(value));
}

void Run::copyValues(const Run& other) {
  const std::uint32_t count = std::min(image_->variableCount, other.image_->variableCount);
  for (std::uint32_t v = 0; v < count; ++v) registers_.copy(v, other.registers_, v);
}

Int Run::evaluate(const Expression& expression) const {
  return expression.evaluate(registers_);
}

void Run::perform(RunObserver* observer) {
  NoObserver nobody;
  if (image_->observed && observer == nullptr) observer = &nobody;
  TARN_CHECK("interp", observer == nullptr || image_->observed);
  observer_ = observer;
  failingAt_ = 0;
  culprit_ = nullptr;
  if (observer != nullptr) observer->runStarted(*this);
  try {
    if (observer != nullptr) {
      interpret<true>(image_->checkAllAt);
    } else {
      interpret<false>(image_->checkAllAt);
    }
  } catch (const Exception& failure) {
    if (observer != nullptr) observer->runFailed(nullptr, culprit_, failure);
    throw;
  }
  if (observer == nullptr) {
    interpret<false>(0);
    return;
  }
  try {
    interpret<true>(0);
  } catch (const Exception& failure) {
    observer->runFailed(statementAt(failingAt_), culprit_, failure);
    throw;
  }
}

const Statement* Run::statementAt(std::size_t at) const {
  const std::vector<std::uint32_t>& starts = image_->statementStarts;
  const auto after = std::upper_bound(starts.begin(), starts.end(), at);
  if (after == starts.begin()) return nullptr;
  // Compiled for an observer, every statement has at least its statementEnd, so the starts
  // are distinct.
  return image_->program->statements()[static_cast<std::size_t>(after - starts.begin()) - 1];
}

void Run::throwMissing(std::uint32_t reg) const {
  TARN_CHECK("interp", reg < image_->variableCount);
  throw UninitialisedVariableException(image_->program->variables()[reg]->name());
}

std::optional<Int> Run::evaluateAlone(const Image& image, const RegisterFile& values,
                                      std::uint32_t& missing) {
  static NoIo io;
  Run run(image, io);
  for (std::uint32_t v = 0; v < image.variableCount && v < values.size(); ++v) {
    run.registers_.copy(v, values, v);
  }
  run.interpret<false>(0);
  if (run.missing_) {
    missing = *run.missing_;
    return std::nullopt;
  }
  return run.registers_.value(image.resultRegister);
}

// The memo holds the dividend, so its storage cannot be freed and reused while the memo is
// filled, and an immutable value in the same storage is the same value; a hit hands over the
// stored half and empties the memo. A zero divisor never reaches it (the division throws before
// it is filled). `held`: the dividend is a variable's value, which may come back for its other
// half.
Int Run::floorDivision(const Int& x, const Int& y, bool wantRemainder, bool held) {
  DivisionMemo& memo = memo_;
  if (x.size() > 2 && memo.filled && memo.otherIsRemainder == wantRemainder &&
      x.digits() == memo.dividend.digits() && y.equals(memo.divisor)) {
    Int result = std::move(memo.other);
    memo = DivisionMemo();
    return result;
  }
  Int remainder;
  Int quotient = Int::divMod(x, y, remainder, Rounding::floor);  // throws "Divide by zero"
  if (held && x.size() > 2) {
    memo.dividend = x;
    memo.divisor = y;
    memo.otherIsRemainder = !wantRemainder;
    memo.filled = true;
    if (wantRemainder) {
      memo.other = std::move(quotient);
      return remainder;
    }
    memo.other = remainder;
    return quotient;
  }
  if (memo.filled) memo = DivisionMemo();
  return wantRemainder ? remainder : quotient;
}

}  // namespace tarn
