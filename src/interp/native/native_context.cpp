/*
 * Carries out the work that generated code hands back: renaming labels, evaluating expressions on
 * Int, and input and output. A label check goes through tarnNativeRename, which updates the count
 * and exclusive or of the old and the new label, then has pointLabel redirect their jumps. Values
 * computed or read here go into the run's register file, where native code finds them. An
 * exception is caught inside the call that met it, kept by fail() and reported as status 1.
 */
#include "interp/native/native_context.h"

#include <string>

#include "interp/come_from_statement.h"
#include "interp/exceptions.h"
#include "interp/expression.h"
#include "interp/native/native_access.h"
#include "interp/program.h"
#include "interp/run.h"
#include "interp/text.h"
#include "interp/told_bytes.h"

namespace tarn::native {

namespace {

// Call only from a catch block: elsewhere std::current_exception() is null and the failure would
// be lost.
int fail(NativeContext& context) noexcept {
  context.failure = std::current_exception();
  return 1;
}

const LabelIndex& labelTable(const NativeContext& context) noexcept {
  return context.run->image().program->labelTable();
}

}  // namespace

void pointLabel(NativeContext& context, std::uint32_t label) noexcept {
  if (label == noLabel) return;
  const std::uint32_t naming = context.naming[label];
  // The exclusive or identifies the one namer without a list: COME FROMs 5 and 3 give 5 ^ 3 = 6,
  // and when 5 leaves, 6 ^ 5 = 3 remains, the index into comeFromEntry.
  context.labelJumps[label] = naming == 0   ? context.afterLabel[label]
                              : naming == 1 ? context.comeFromEntry[context.namingXor[label]]
                                            : context.leaveAtLabel[label];
}

extern "C" {

int tarnNativeRename(NativeContext* context, std::uint32_t comeFrom, std::uint32_t label) noexcept {
  const std::uint32_t from = context->named[comeFrom];
  if (from == label) return 0;
  if (from != noLabel) {
    // Count and exclusive or must both change before pointLabel, which reads them to choose the
    // jump.
    --context->naming[from];
    context->namingXor[from] ^= comeFrom;
    pointLabel(*context, from);
  }
  if (label != noLabel) {
    ++context->naming[label];
    context->namingXor[label] ^= comeFrom;
    pointLabel(*context, label);
  }
  context->named[comeFrom] = label;
  return 0;
}

int tarnNativeNoLabel(NativeContext* context, std::uint32_t comeFrom, std::int64_t value) noexcept {
  // The old label is given up before failing, so its count and jump no longer include this COME
  // FROM.
  tarnNativeRename(context, comeFrom, noLabel);
  try {
    throw ProgramRuntimeException("No statement with label " + std::to_string(value));
  } catch (...) {
    return fail(*context);
  }
}

int tarnNativeSlowCheck(NativeContext* context, std::uint32_t comeFrom) noexcept {
  const Run& run = *context->run;
  try {
    Int value;
    try {
      value = run.evaluate(run.image().program->comeFroms()[comeFrom]->labelExpression());
    } catch (const UninitialisedVariableException&) {
      // A variable without a value: the expression names no label.
      return tarnNativeRename(context, comeFrom, noLabel);
    }
    const std::int32_t label = labelTable(*context).find(value);
    if (label == LabelIndex::none) {
      tarnNativeRename(context, comeFrom, noLabel);
      throw ProgramRuntimeException("No statement with label " + value.toString());
    }
    return tarnNativeRename(context, comeFrom, static_cast<std::uint32_t>(label));
  } catch (...) {
    return fail(*context);
  }
}

std::uint32_t tarnNativeFindLabel(NativeContext* context, std::int64_t value) noexcept {
  const std::int32_t label = labelTable(*context).find(value);
  return label == LabelIndex::none ? noLabel : static_cast<std::uint32_t>(label);
}

int tarnNativeSlowPart(NativeContext* context, std::uint32_t part) noexcept {
  // Status 2 is not a failure: nothing was evaluated or stored, so the part is still to be done. A
  // part that fails has already used up one unit of the budget.
  if (context->slowBudget == 0) return 2;
  --context->slowBudget;
  const SlowPart& slow = (*context->slowParts)[part];
  Run& run = *context->run;
  try {
    Int value = run.evaluate(*slow.expression);
    if (slow.target == SlowPart::tells) {
      ExecutionContext& io = NativeAccess::context(run);
      tellValue(io.io(), io.scratch(), value);
    } else {
      NativeAccess::registers(run).set(slow.target, std::move(value));
    }
    return 0;
  } catch (...) {
    return fail(*context);
  }
}

int tarnNativeTell(NativeContext* context, std::int64_t value) noexcept {
  ExecutionContext& io = NativeAccess::context(*context->run);
  try {
    tellValue(io.io(), io.scratch(), Wide{value});
    return 0;
  } catch (...) {
    return fail(*context);
  }
}

int tarnNativeAsk(NativeContext* context, std::uint32_t target) noexcept {
  ExecutionContext& io = NativeAccess::context(*context->run);
  try {
    // The line is read into the context's scratch string, so its contents are overwritten.
    std::string& line = io.scratch();
    io.input().readLine(line);
    NativeAccess::registers(*context->run).set(target, textToInt(line));
    return 0;
  } catch (...) {
    return fail(*context);
  }
}

}  // extern "C"

}  // namespace tarn::native
