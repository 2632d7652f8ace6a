/*
 * Compiles an expression once, at construction, and keeps the image, so that each evaluation only
 * runs it over the values passed in.
 */
#include "interp/compiled_expression.h"

#include "interp/compile.h"
#include "interp/run.h"

namespace tarn {

CompiledExpression::CompiledExpression(const Expression& root, std::uint32_t variableCount)
    : image_(compileExpression(root, variableCount)) {}

std::optional<Int> CompiledExpression::evaluate(const RegisterFile& values,
                                                std::uint32_t& missing) const {
  return Run::evaluateAlone(image_, values, missing);
}

}  // namespace tarn
