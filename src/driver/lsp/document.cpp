/*
 * Analyses the text once, on construction, and answers lookups by offset or statement index from
 * that result.
 */
#include "driver/lsp/document.h"

#include <algorithm>

namespace tarn {

Document::Document(std::string text) : text_(std::move(text)), lines_(text_) {
  // The analysis stays empty here, so both lookups below find nothing.
  if (tooLarge()) return;
  // NOTE comments in the result view `text_`, so the member must outlive them unchanged.
  analysis_ = analyseDocument(text_);
  for (std::size_t i = 0; i < analysis_.comeFroms.size(); ++i) {
    comeFromOf_.emplace(analysis_.comeFroms[i].statement, i);
  }
}

std::optional<std::size_t> Document::statementAt(std::size_t offset) const {
  const auto& statements = analysis_.statements;
  // The last statement that begins at or before the offset.
  auto after =
      std::upper_bound(statements.begin(), statements.end(), offset,
                       [](std::size_t o, const AnalysedStatement& s) { return o < s.offset; });
  if (after == statements.begin()) return std::nullopt;
  const auto index = static_cast<std::size_t>(after - statements.begin()) - 1;
  // With a statement spanning 0 to 9, offset 9 matches and 10 does not; a neighbour starting at 9
  // wins.
  if (offset > statements[index].end) return std::nullopt;
  return index;
}

std::optional<std::size_t> Document::comeFromOf(std::size_t statement) const {
  auto found = comeFromOf_.find(statement);
  if (found == comeFromOf_.end()) return std::nullopt;
  return found->second;
}

}  // namespace tarn
