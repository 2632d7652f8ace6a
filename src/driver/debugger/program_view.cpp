/*
 * Builds lookup tables for a parsed program in one pass over its statements, then answers queries
 * from them. Most tables are vectors indexed by statement number, so one index reaches a
 * statement's text, position, assigned variable and label number. Line queries use binary search
 * over the positions, while labels and statement pointers go through hash maps.
 */
#include "driver/debugger/program_view.h"

#include <algorithm>

#include "bigint/check.h"
#include "driver/trace/trace_text.h"
#include "interp/come_from_statement.h"
#include "interp/variable.h"

namespace tarn {

ProgramView::ProgramView(const Program& program, std::string_view source, const SourceMap& map)
    : program_(program), texts_(statementTexts(program, source, map)) {
  const StatementList& statements = program.statements();
  // The loop below reads one offset per statement by index, so the two lists must match in length.
  TARN_CHECK("debugger", map.statementOffsets.size() == statements.size());
  const SourceLines lines(source);
  pointers_.reserve(statements.size());
  indices_.reserve(statements.size());
  positions_.reserve(statements.size());
  assigned_.reserve(statements.size());
  std::uint32_t index = 0;
  for (const Statement* statement : statements) {
    pointers_.push_back(statement);
    indices_.emplace(statement, index);
    positions_.push_back(lines.position(map.statementOffsets[index]));
    const Variable* variable = statement->assignedVariable();
    assigned_.push_back(variable ? variable->index() : none);
    const Int* label = statement->label();
    labelNumbers_.push_back(label ? program.labelTable().find(*label) : -1);
    // emplace keeps the first entry if a label text occurs again.
    if (label) labels_.emplace(label->toString(), index);
    ++index;
  }
  // This needs indices_ complete, since at() throws for a statement not yet entered. The order of
  // comeFroms() becomes the numbering that comeFromStatement() takes.
  for (const ComeFromStatement* comeFrom : program.comeFroms())
    comeFromStatements_.push_back(indices_.at(comeFrom));
}

std::string ProgramView::describe(std::uint32_t index) const {
  return texts_[index] + " at " + positions_[index].toString();
}

std::optional<std::uint32_t> ProgramView::labelled(const Int& label) const {
  const auto found = labels_.find(label.toString());
  if (found == labels_.end()) return std::nullopt;
  return found->second;
}

std::vector<std::uint32_t> ProgramView::startingOn(std::size_t line) const {
  // Statements stand in source order, so their lines ascend.
  const auto first =
      std::lower_bound(positions_.begin(), positions_.end(), line,
                       [](const SourcePosition& p, std::size_t l) { return p.line < l; });
  std::vector<std::uint32_t> found;
  for (auto at = first; at != positions_.end() && at->line == line; ++at)
    found.push_back(static_cast<std::uint32_t>(at - positions_.begin()));
  return found;
}

std::optional<std::size_t> ProgramView::nearestStatementLine(std::size_t line) const {
  if (positions_.empty()) return std::nullopt;
  const auto after =
      std::lower_bound(positions_.begin(), positions_.end(), line,
                       [](const SourcePosition& p, std::size_t l) { return p.line < l; });
  if (after == positions_.end()) return positions_.back().line;
  if (after == positions_.begin()) return after->line;
  const std::size_t later = after->line;
  const std::size_t earlier = std::prev(after)->line;
  return later - line <= line - earlier ? later : earlier;
}

}  // namespace tarn
