#pragma once

#include "interp/statement.h"

namespace tarn {

// NOTE: does nothing. (The comment is not kept; the front end's source map has it.)
class NullStatement : public Statement {
 public:
  explicit NullStatement(bool labelled) noexcept : Statement(Kind::note, labelled) {}

 protected:
  NullStatement(Kind kind, bool labelled) noexcept : Statement(kind, labelled) {}
};

}  // namespace tarn
