#include "interp/native/native_context.h"

#include <string>

#include "interp/come_from_statement.h"
#include "interp/exceptions.h"
#include "interp/execution_context.h"
#include "interp/label_index.h"
#include "interp/machine.h"
#include "interp/text.h"
#include "interp/told_bytes.h"
#include "interp/value.h"
#include "interp/variable.h"

namespace tarn::native {

namespace {

// Where a run goes after the statement of a label, as the interpreter keeps it in the label's
// statementEnd: the next instruction while no COME FROM names the label, the statement of the
// one that does, null when two or more do (the duplicate failure).
void repoint(MachineRun& run, std::int32_t label) noexcept {
  if (label == LabelIndex::none) return;
  Instruction& end = run.code[run.labelEnds[static_cast<std::uint32_t>(label)]];
  const std::uint32_t naming = run.labels.namingCount(label);
  end.right.jump = naming == 0   ? &end + 1
                   : naming == 1 ? run.code + run.comeFromTargets[run.labels.anyNaming(label)]
                                 : nullptr;
}

void writeBackSlot(NativeContext& context, std::uint32_t slot) noexcept {
  if (context.slots[slot].kind == SlotKind::small)
    (*context.variables)[slot]->assignSmall(context.slots[slot].value);
}

int fail(NativeContext& context) noexcept {
  context.failure = std::current_exception();
  return 1;
}

}  // namespace

void pointLabel(NativeContext& context, std::int32_t label) noexcept {
  if (label == LabelIndex::none) return;
  const auto number = static_cast<std::uint32_t>(label);
  const std::uint32_t naming = context.naming[number];
  context.labelJumps[number] = naming == 0   ? context.afterLabel[number]
                               : naming == 1 ? context.comeFromEntry[context.namingXor[number]]
                                             : context.leaveAtLabel[number];
}

void writeBack(NativeContext& context) noexcept {
  for (std::uint32_t slot = 0; slot < context.variables->size(); ++slot)
    writeBackSlot(context, slot);
  MachineRun& run = *context.run;
  for (std::uint32_t comeFrom = 0; comeFrom < run.comeFroms.size(); ++comeFrom)
    run.labels.name(comeFrom, context.named[comeFrom]);
  for (std::size_t label = 0; label < run.labelEnds.size(); ++label)
    repoint(run, static_cast<std::int32_t>(label));
}

extern "C" {

int tarnNativeRename(NativeContext* context, std::uint32_t comeFrom, std::int32_t label) noexcept {
  const std::int32_t from = context->named[comeFrom];
  if (from == label) return 0;
  if (from != LabelIndex::none) {
    --context->naming[from];
    context->namingXor[from] ^= comeFrom;
    pointLabel(*context, from);
  }
  if (label != LabelIndex::none) {
    ++context->naming[label];
    context->namingXor[label] ^= comeFrom;
    pointLabel(*context, label);
  }
  context->named[comeFrom] = label;
  return 0;
}

int tarnNativeNoLabel(NativeContext* context, std::uint32_t comeFrom, std::int64_t value) noexcept {
  tarnNativeRename(context, comeFrom, LabelIndex::none);
  try {
    throw ProgramRuntimeException("No statement with label " + std::to_string(value));
  } catch (...) {
    return fail(*context);
  }
}

int tarnNativeSlowCheck(NativeContext* context, std::uint32_t comeFrom) noexcept {
  for (const std::uint32_t slot : (*context->reads)[comeFrom]) writeBackSlot(*context, slot);
  MachineRun& run = *context->run;
  try {
    Value value;
    if (run.comeFroms[comeFrom]->code().evaluate(value) != nullptr) {
      // A variable without a value: the expression names no label.
      return tarnNativeRename(context, comeFrom, LabelIndex::none);
    }
    const std::int32_t label =
        value.isBig() ? run.labels.find(value.big()) : run.labels.find(value.wide());
    tarnNativeRename(context, comeFrom, label);
    if (label == LabelIndex::none)
      throw ProgramRuntimeException("No statement with label " + value.toInt().toString());
    return 0;
  } catch (...) {
    return fail(*context);
  }
}

int tarnNativeSlowPart(NativeContext* context, std::uint32_t part) noexcept {
  const SlowPart& slow = (*context->slowParts)[part];
  for (const std::uint32_t slot : slow.reads) writeBackSlot(*context, slot);
  MachineRun& run = *context->run;
  try {
    Value value;
    if (const Variable* missing = evaluateAlone(slow.code.data(), run.temporaries, value))
      throw UninitialisedVariableException(missing->name());
    if (slow.target == SlowPart::tells) {
      if (value.isBig()) {
        tellValue(run.context.io(), run.context.scratch(), value.big());
      } else {
        tellValue(run.context.io(), run.context.scratch(), value.wide());
      }
      return 0;
    }
    Slot& target = context->slots[slow.target];
    if (!value.isBig() && fitsSmall(value.wide())) {
      target.value = static_cast<std::int64_t>(value.wide());
      target.kind = SlotKind::small;
    } else {
      Variable& variable = *(*context->variables)[slow.target];
      if (value.isBig()) {
        variable.assign(value.big());
      } else {
        variable.assignWide(value.wide());
      }
      target.kind = SlotKind::elsewhere;
    }
    return 0;
  } catch (...) {
    return fail(*context);
  }
}

std::int32_t tarnNativeFindLabel(NativeContext* context, std::int64_t value) noexcept {
  return context->run->labels.find(value);
}

int tarnNativeTell(NativeContext* context, std::int64_t value) noexcept {
  ExecutionContext& io = context->run->context;
  try {
    tellValue(io.io(), io.scratch(), Wide{value});
    return 0;
  } catch (...) {
    return fail(*context);
  }
}

int tarnNativeAsk(NativeContext* context, std::uint32_t slot) noexcept {
  ExecutionContext& io = context->run->context;
  try {
    std::string& line = io.scratch();
    io.input().readLine(line);
    Int value = textToInt(line);
    Slot& target = context->slots[slot];
    if (value.fitsLong()) {
      target.value = value.toLong();
      target.kind = SlotKind::small;
    } else {
      (*context->variables)[slot]->assign(std::move(value));
      target.kind = SlotKind::elsewhere;
    }
    return 0;
  } catch (...) {
    return fail(*context);
  }
}

}  // extern "C"

}  // namespace tarn::native
