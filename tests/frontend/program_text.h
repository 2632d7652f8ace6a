#pragma once

// Helpers that show a parsed program through the text forms of its parts.

#include <string>
#include <vector>

#include "interp/program.h"
#include "interp/statement.h"

namespace tarn {

// The text form of every statement, in source order.
inline std::vector<std::string> statementTexts(const Program& program) {
  std::vector<std::string> texts;
  for (const auto& statement : program.statements()) texts.push_back(statement->toString());
  return texts;
}

inline std::vector<std::string> labelTexts(const Program& program) {
  std::vector<std::string> texts;
  for (const Int& label : program.labels()) texts.push_back(label.toString());
  return texts;
}

}  // namespace tarn
