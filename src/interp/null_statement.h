#pragma once

#include "interp/statement.h"

namespace tarn {

// NOTE: does nothing. (The comment is not kept; the front end's source map has it.)
class NullStatement : public Statement {
 public:
  explicit NullStatement(const Int* label) noexcept : Statement(Kind::note, label) {}

 protected:
  NullStatement(Kind kind, const Int* label) noexcept : Statement(kind, label) {}
};

}  // namespace tarn
