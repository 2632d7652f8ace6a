#pragma once

// A Tarn expression typed by the user (a breakpoint condition, a watch, a value to set, the
// parts of a log message), parsed by the real front end and evaluated against any set of
// variable values: the live ones or those of a step in the history.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bigint/int.h"
#include "driver/debugger/program_view.h"
#include "driver/debugger/run_history.h"

namespace tarn {

class ExpressionProbe {
 public:
  // Throws DebugError when `text` is not exactly one expression.
  ExpressionProbe(const ProgramView& view, std::string text);
  ExpressionProbe(ExpressionProbe&&) noexcept = default;
  ExpressionProbe& operator=(ExpressionProbe&&) noexcept = default;
  ~ExpressionProbe();

  const std::string& text() const noexcept { return text_; }
  // The value with the program's variables as in `values`. A name the program does not have
  // is a variable without a value. Throws the evaluation's Exception (a variable without a
  // value, division by zero).
  Int evaluate(const VariableValues& values);

 private:
  std::string text_;
  std::unique_ptr<Program> program_;
  const Expression* expression_ = nullptr;
  // For each variable of the probe, the index of the program's variable of that name, or none.
  std::vector<std::uint32_t> bindings_;
};

}  // namespace tarn
