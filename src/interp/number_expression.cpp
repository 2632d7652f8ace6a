/*
 * Makes a constant node from text, converting it once at construction.
 */
#include "interp/number_expression.h"

#include "interp/text.h"

namespace tarn {

NumberExpression::NumberExpression(std::string_view text)
    : Expression(Node::number), value_(textToInt(text)) {}

}  // namespace tarn
