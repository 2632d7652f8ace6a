#pragma once

// What the debugger knows of a parsed program that never changes during a run: where each
// statement stands, how it reads, which variable it assigns, which statement has which label,
// which statements start on a source line. Derived once from the program and its source map.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "driver/trace/source_lines.h"
#include "frontend/source_map.h"
#include "interp/program.h"

namespace tarn {

class ProgramView {
 public:
  static constexpr std::uint32_t none = UINT32_MAX;

  // `source` and `map` must outlive the view; `map` is the one parsing `source` filled.
  ProgramView(const Program& program, std::string_view source, const SourceMap& map);

  const Program& program() const noexcept { return program_; }
  std::uint32_t statementCount() const noexcept {
    return static_cast<std::uint32_t>(texts_.size());
  }
  const Statement& statement(std::uint32_t index) const { return *pointers_[index]; }
  // The index of a statement of the program.
  std::uint32_t indexOf(const Statement& statement) const { return indices_.at(&statement); }
  // Source order; statementCount() for "after the last one" (the run's end).
  const std::string& text(std::uint32_t index) const { return texts_[index]; }
  SourcePosition position(std::uint32_t index) const { return positions_[index]; }
  // "text at line:column".
  std::string describe(std::uint32_t index) const;
  // The variable (by its index in Program::variables) that statement `index` assigns, or none.
  std::uint32_t assigned(std::uint32_t index) const noexcept { return assigned_[index]; }
  std::uint32_t comeFromStatement(std::uint32_t comeFromNumber) const noexcept {
    return comeFromStatements_[comeFromNumber];
  }
  // The number of statement `index`'s label in the program's label table (the run's naming
  // counts by it), or -1 for a statement without a label.
  std::int32_t labelNumber(std::uint32_t index) const noexcept { return labelNumbers_[index]; }
  // The statement with this label, if any.
  std::optional<std::uint32_t> labelled(const Int& label) const;
  // The statements whose first token is on `line` (from 1).
  std::vector<std::uint32_t> startingOn(std::size_t line) const;
  // The line nearest to `line` on which a statement starts (the later one on a tie), or none
  // for a program without statements.
  std::optional<std::size_t> nearestStatementLine(std::size_t line) const;

 private:
  const Program& program_;
  std::vector<const Statement*> pointers_;
  std::unordered_map<const Statement*, std::uint32_t> indices_;
  std::vector<std::string> texts_;
  std::vector<SourcePosition> positions_;
  std::vector<std::uint32_t> assigned_;
  std::vector<std::int32_t> labelNumbers_;
  std::vector<std::uint32_t> comeFromStatements_;
  std::unordered_map<std::string, std::uint32_t> labels_;  // by decimal text
};

}  // namespace tarn
