/*
 * Each call adds one statement or expression to a Program held by the builder, so the order of
 * statement calls is the source order of the program. Expressions are made first and passed by
 * reference into the statements that use them. Variables come into being at their first mention by
 * name, and finish() seals the program before handing it out to run. Apart from that, set() and
 * evaluate() work out an expression against chosen values without running anything.
 */
#pragma once

// Builds programs in memory the way the front end does, with short calls:
//   ProgramBuilder b;
//   b.tell(10, {b.num(65)});
//   b.comeFrom({}, b.num(10));
//   b.finish().run(io);

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "interp/arithmetic_expression.h"
#include "interp/ask_statement.h"
#include "interp/call_statement.h"
#include "interp/come_from_statement.h"
#include "interp/note_statement.h"
#include "interp/number_expression.h"
#include "interp/program.h"
#include "interp/register_file.h"
#include "interp/sgn_expression.h"
#include "interp/tell_statement.h"

namespace tarn::test {

using Label = std::optional<std::int32_t>;

class ProgramBuilder {
 public:
  Program& program() { return *program_; }
  const Program& program() const { return *program_; }

  // The same name gives the same Variable on every call, so a test may mix a kept reference with
  // later uses of the name.
  Variable& var(const std::string& name) {
    auto found = variables_.find(name);
    if (found != variables_.end()) return *found->second;
    Variable& variable = program_->addVariable(name);
    variables_[name] = &variable;
    return variable;
  }
  // Limited to 32 bits; a larger constant needs program().make<NumberExpression> with an Int.
  const Expression& num(std::int32_t value) { return program_->make<NumberExpression>(Int(value)); }
  const Expression& text(std::string_view bytes) { return program_->make<NumberExpression>(bytes); }
  const Expression& op(const Expression& left, std::string_view symbol, const Expression& right) {
    return program_->make<ArithmeticExpression>(left, operationOf(symbol), right);
  }
  const Expression& sgn(const Expression& operand) {
    return program_->make<SgnExpression>(operand);
  }

  Statement& note(Label label) { return add<NoteStatement>(label); }
  // A NOTE with a label of any size.
  Statement& labelledNote(const Int& label) { return program_->addStatement<NoteStatement>(label); }
  Statement& ask(Label label, const std::string& name) {
    return add<AskStatement>(label, var(name));
  }
  Statement& tell(Label label, std::vector<const Expression*> items) {
    return add<TellStatement>(label, std::move(items));
  }
  Statement& call(Label label, const Expression& expression, const std::string& name) {
    return add<CallStatement>(label, expression, var(name));
  }
  ComeFromStatement& comeFrom(Label label, const Expression& expression) {
    return program_->addComeFrom(toInt(label), expression);
  }

  // Values for the variables, for evaluating expressions outside a run: values() holds every
  // variable made so far, those set here with their values, the others without.
  void set(const Variable& variable, const Int& value) { values_[variable.index()] = value; }
  // A name not seen before is added to the program as a variable here.
  void set(const std::string& name, const Int& value) { set(var(name), value); }
  RegisterFile values() const {
    // Sized afresh on each call, so a file taken earlier has no room for variables made since.
    RegisterFile file(static_cast<std::uint32_t>(program_->variables().size()));
    for (const auto& [index, value] : values_) file.set(index, value);
    return file;
  }
  Int evaluate(const Expression& expression) const { return expression.evaluate(values()); }

  // The reference points into the builder, which must outlive every use of the program.
  Program& finish() {
    program_->seal();
    return *program_;
  }

 private:
  static BinaryOperation operationOf(std::string_view symbol) {
    for (BinaryOperation operation :
         {BinaryOperation::add, BinaryOperation::subtract, BinaryOperation::multiply,
          BinaryOperation::floorDivide, BinaryOperation::modulo}) {
      if (symbolOf(operation) == symbol) return operation;
    }
    // Symbols must match exactly: "MOD" is found, "mod" throws.
    throw std::invalid_argument("no binary operation " + std::string(symbol));
  }
  static std::optional<Int> toInt(Label label) {
    // Tests whether a label is present, not its value, so label 0 is still a label and only {}
    // means unlabelled.
    return label ? std::optional<Int>(Int(*label)) : std::nullopt;
  }
  template <class S, class... A>
  S& add(Label label, A&&... arguments) {
    return program_->addStatement<S>(toInt(label), std::forward<A>(arguments)...);
  }

  std::unique_ptr<Program> program_ = std::make_unique<Program>();
  // Not owned: these point at variables added through program_, and must stay valid as more are
  // added.
  std::map<std::string, Variable*> variables_;
  std::map<std::uint32_t, Int> values_;
};

}  // namespace tarn::test
