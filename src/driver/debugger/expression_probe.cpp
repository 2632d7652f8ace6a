/*
 * Turns text into an expression that can be evaluated repeatedly, by parsing it as the operand of
 * a TELL statement in a small program of its own. That program numbers its variables
 * independently, so the constructor pairs them by name with the viewed program's. evaluate()
 * carries the given values across that pairing into registers built anew for each call.
 */
#include "driver/debugger/expression_probe.h"

#include <unordered_map>

#include "driver/debugger/debug_error.h"
#include "frontend/parse_program.h"
#include "interp/register_file.h"
#include "interp/tell_statement.h"
#include "interp/variable.h"

namespace tarn {

namespace {

constexpr std::string_view prefix = "TELL ";

}  // namespace

ExpressionProbe::ExpressionProbe(const ProgramView& view, std::string text)
    : text_(std::move(text)) {
  // One TELL item is exactly one expression: whatever else the text holds (a second
  // expression, a keyword) makes more items or more statements.
  std::unique_ptr<Program> program;
  try {
    program = parseProgram(std::string(prefix) + text_);
  } catch (const ProgramParseException& failure) {
    throw DebugError("Cannot read \"" + text_ + "\": " + failure.message());
  }
  const StatementList& statements = program->statements();
  // The size test comes first so that statements[0] exists, and the kind test precedes the second
  // cast, which checks nothing itself.
  if (statements.size() != 1 || statements[0]->kind() != Statement::Kind::tell ||
      static_cast<const TellStatement*>(statements[0])->items().size() != 1) {
    throw DebugError("\"" + text_ + "\" is not one Tarn expression");
  }
  expression_ = static_cast<const TellStatement*>(statements[0])->items()[0];
  std::unordered_map<std::string, std::uint32_t> byName;
  const auto& variables = view.program().variables();
  for (std::uint32_t i = 0; i < variables.size(); ++i) byName.emplace(variables[i]->name(), i);
  for (const auto& variable : program->variables()) {
    const auto found = byName.find(variable->name());
    // If the probe's variables are B, A and the program's are A, B, the bindings are 1, 0.
    bindings_.push_back(found == byName.end() ? ProgramView::none : found->second);
  }
  // Moving the pointer leaves the Program where it is, so expression_, which points into it, stays
  // valid.
  program_ = std::move(program);
}

ExpressionProbe::~ExpressionProbe() = default;

Int ExpressionProbe::evaluate(const VariableValues& values) {
  RegisterFile registers(static_cast<std::uint32_t>(bindings_.size()));
  for (std::uint32_t v = 0; v < bindings_.size(); ++v) {
    if (bindings_[v] != ProgramView::none && values[bindings_[v]])
      registers.set(v, *values[bindings_[v]]);
  }
  return expression_->evaluate(registers);
}

}  // namespace tarn
