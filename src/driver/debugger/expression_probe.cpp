#include "driver/debugger/expression_probe.h"

#include <unordered_map>

#include "driver/debugger/debug_error.h"
#include "frontend/parse_program.h"
#include "interp/tell_statement.h"
#include "interp/variable.h"

namespace tarn {

namespace {

constexpr std::string_view prefix = "TELL ";

}  // namespace

ExpressionProbe::ExpressionProbe(const ProgramView& view, std::string text)
    : view_(&view), text_(std::move(text)) {
  parse();
}

ExpressionProbe::~ExpressionProbe() = default;

void ExpressionProbe::parse() {
  // One TELL item is exactly one expression: whatever else the text holds (a second
  // expression, a keyword) makes more items or more statements.
  std::unique_ptr<Program> program;
  try {
    program = parseProgram(std::string(prefix) + text_);
  } catch (const ProgramParseException& failure) {
    throw DebugError("Cannot read \"" + text_ + "\": " + failure.message());
  }
  const StatementList& statements = program->statements();
  if (statements.size() != 1 || statements[0]->kind() != Statement::Kind::tell ||
      static_cast<const TellStatement*>(statements[0])->items().size() != 1) {
    throw DebugError("\"" + text_ + "\" is not one Tarn expression");
  }
  expression_ = static_cast<const TellStatement*>(statements[0])->items()[0];
  std::unordered_map<std::string, std::uint32_t> byName;
  const auto& variables = view_->program().variables();
  for (std::uint32_t i = 0; i < variables.size(); ++i) byName.emplace(variables[i]->name(), i);
  bindings_.clear();
  for (const auto& variable : program->variables()) {
    const auto found = byName.find(variable->name());
    bindings_.emplace_back(variable.get(),
                           found == byName.end() ? ProgramView::none : found->second);
  }
  program_ = std::move(program);
}

Int ExpressionProbe::evaluate(const VariableValues& values) {
  // A variable cannot lose its value again, so a probe whose variable must have none now is
  // parsed afresh.
  for (const auto& [variable, index] : bindings_) {
    if (variable->hasValue() && (index == ProgramView::none || !values[index])) {
      parse();
      break;
    }
  }
  for (const auto& [variable, index] : bindings_) {
    if (index != ProgramView::none && values[index]) variable->assign(*values[index]);
  }
  return expression_->evaluate();
}

}  // namespace tarn
