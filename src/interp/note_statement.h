#pragma once

#include "interp/statement.h"

namespace tarn {

// NOTE: does nothing. (The comment is not kept; the front end's source map has it.)
class NoteStatement final : public Statement {
 public:
  explicit NoteStatement(bool labelled) noexcept : Statement(Kind::note, labelled) {}
};

}  // namespace tarn
