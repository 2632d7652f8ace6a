#pragma once

#include "interp/statement.h"

namespace tarn {

// NOTE: does nothing. (The comment is not kept; the front end's source map has it.)
class NullStatement : public Statement {
 public:
  NullStatement(Statement* previous, std::optional<Int> label)
      : Statement(Kind::note, previous, std::move(label)) {}

 protected:
  NullStatement(Kind kind, Statement* previous, std::optional<Int> label)
      : Statement(kind, previous, std::move(label)) {}
};

}  // namespace tarn
