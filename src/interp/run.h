#pragma once

// One run of an image: everything that changes while a program runs. The image (and the
// program it was compiled from) stay as they are, so any number of Runs may perform one image,
// one after another or side by side on different threads, and a Run may be copied to keep a
// snapshot of it.
//
//   const Image image = compile(program, false);
//   Run run(image, io);
//   run.perform(nullptr);           // the check pass, then the statements until the end
//   run.value(x);                   // the variable's value now, if it has one
//
// A run's state: the registers (the variables' values, the temporaries), which COME FROM
// names which label (LabelNaming), the last long division kept for its other half, and the
// I/O context. A failure leaves the state as it was at the failure.
//
// Every COME FROM's named label is kept equal to the value of its label expression: the
// check pass names them all, and every assignment re-checks those that read the variable it
// assigns (in source order), except where the new value leaves them as they were (the same
// value, or the same sign for a variable read only for its sign). So the label a COME FROM
// names is always the value its expression has now; an expression reading a variable without
// a value names none. Every failure of a label expression other than a missing value (no such
// label, divide by zero) is raised by the check that meets it, so the lookup after a labelled
// statement can fail only with two COME FROMs naming its label.

#include <cstdint>
#include <optional>
#include <vector>

#include "bigint/int.h"
#include "interp/execution_context.h"
#include "interp/image.h"
#include "interp/label_naming.h"
#include "interp/register_file.h"
#include "interp/variable.h"

namespace tarn {

class ComeFromStatement;
class Expression;
class RunObserver;
class Statement;
class Variable;

class Run {
 public:
  // A run of `image` on `io`, every variable without a value. Both must outlive the run.
  Run(const Image& image, ProgramIo& io);
  Run(const Run& other);
  Run& operator=(const Run&) = delete;

  const Image& image() const noexcept { return *image_; }

  // Checks every COME FROM, then performs the statements until control runs off the end.
  // With an observer (the image must be compiled for one, Image::observed) every step is
  // reported to it; an exception it throws ends the run and is not reported to runFailed.
  // Performing again starts again from the first statement with the values left.
  void perform(RunObserver* observer = nullptr);

  // ---- values ----------------------------------------------------------------------------
  // The variable's value, nothing while it has none.
  std::optional<Int> value(const Variable& variable) const {
    return registers_.value(variable.index());
  }
  void setValue(const Variable& variable, Int value);
  // Takes the values of every variable from `other` (a run of an image of the same program).
  void copyValues(const Run& other);
  // The expression's value over this run's variables, evaluated as the language defines it.
  Int evaluate(const Expression& expression) const;
  const RegisterFile& registers() const noexcept { return registers_; }

  // The label each COME FROM names now (see LabelNaming).
  const LabelNaming& naming() const noexcept { return naming_; }

  // Evaluates a lone expression's image (compileExpression) over the variables of `values`:
  // its value, or the index of the first variable without a value in evaluation order.
  // Throws IntException "Divide by zero".
  static std::optional<Int> evaluateAlone(const Image& image, const RegisterFile& values,
                                          std::uint32_t& missing);

 private:
  // The last floor division of a long dividend, kept for its other half: printing peels digits
  // with `x MOD 10` and then `x // 10` on the same x, and both come out of one division.
  struct DivisionMemo {
    Int dividend;
    Int divisor;
    Int other;  // the half that was not asked for
    bool otherIsRemainder = false;
    bool filled = false;
  };
  // A value computed by the Int path, on its way to its tail (normalised: a word or wide value
  // when it fits).
  struct Result {
    ValueSize size;  // word, wide or big
    Wide wide;       // word, wide
    Int big;

    void setWide(Wide value) noexcept {
      wide = value;
      size = value == static_cast<std::int64_t>(value) ? ValueSize::word : ValueSize::wide;
    }
  };

  // Performs the instructions from `start` until halt (machine.cpp).
  template <bool observed>
  void interpret(std::uint32_t start);
  friend class Machine;
  friend struct NativeAccess;  // the native tier (native/native_access.h)
  Int floorDivision(const Int& x, const Int& y, bool wantRemainder, bool held);
  const Statement* statementAt(std::size_t at) const;
  [[noreturn]] void throwMissing(std::uint32_t reg) const;

  const Image* image_;
  RegisterFile registers_;
  LabelNaming naming_;
  DivisionMemo memo_;
  Result result_;
  ExecutionContext context_;
  RunObserver* observer_ = nullptr;
  // Where a failure arose, filled as it propagates: the instruction being performed (for a
  // label expression's failure, the one that started the check), and the COME FROM whose label
  // expression failed, if one did.
  std::size_t failingAt_ = 0;
  const ComeFromStatement* culprit_ = nullptr;
  // A lone expression's first variable without a value.
  std::optional<std::uint32_t> missing_;
  std::vector<std::uint32_t> everyComeFrom_;
};

}  // namespace tarn
