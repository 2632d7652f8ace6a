#pragma once

#include <cstdint>
#include <optional>

#include "bigint/int.h"
#include "interp/image.h"

namespace tarn {

class Expression;
class RegisterFile;
class Variable;

// A lone expression compiled as a program's expressions are, for evaluating it over a set of
// variable values outside a run (tests of the machine's paths, tools).
class CompiledExpression {
 public:
  // `variableCount`: the variables of the program the expression belongs to, whose values
  // evaluate() takes by Variable::index().
  CompiledExpression(const Expression& root, std::uint32_t variableCount);

  // The value, or nothing with `missing` set to the index of the first variable without a
  // value in evaluation order. Throws IntException "Divide by zero".
  std::optional<Int> evaluate(const RegisterFile& values, std::uint32_t& missing) const;

  const Image& image() const noexcept { return image_; }

 private:
  Image image_;
};

}  // namespace tarn
