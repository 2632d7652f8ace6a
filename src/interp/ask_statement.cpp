/*
 * Runs ASK by reading a line into the context's scratch string, then assigning the number made
 * from its bytes.
 */
#include "interp/ask_statement.h"

#include "interp/execution_context.h"
#include "interp/text.h"
#include "interp/variable.h"

namespace tarn {

void AskStatement::execute(ExecutionContext& context) {
  std::string& line = context.scratch();
  context.input().readLine(line);
  variable_->assign(textToInt(line));
}

std::string AskStatement::bodyText() const {
  return "ASK " + variable_->name();
}

}  // namespace tarn
