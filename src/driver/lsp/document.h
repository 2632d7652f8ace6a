#pragma once

// One open document: its text, its line index and what the front end made of it.

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>

#include "driver/lsp/document_analysis.h"
#include "driver/lsp/line_index.h"

namespace tarn {

class Document {
 public:
  // Beyond this size a document is not analysed: one warning says so and the other features
  // give empty answers. Real Tarn programs are a few kilobytes; the limit keeps a pasted log
  // or a generated file of hundreds of megabytes from taking the editor's server down with it.
  // At the limit, a document of nothing but COME FROMs (the most statements a byte) is
  // analysed in about a second and 400 MB (measured on the release build).
  static constexpr std::size_t maxAnalysedSize = 4 * 1024 * 1024;

  explicit Document(std::string text);
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  const std::string& text() const noexcept { return text_; }
  const LineIndex& lines() const noexcept { return lines_; }
  bool tooLarge() const noexcept { return text_.size() > maxAnalysedSize; }
  const DocumentAnalysis& analysis() const noexcept { return analysis_; }

  // The statement whose source (from its first token to its last) holds `offset`, also when
  // the offset is just after its last token.
  std::optional<std::size_t> statementAt(std::size_t offset) const;
  // The COME FROM of a statement, by index in analysis().comeFroms.
  std::optional<std::size_t> comeFromOf(std::size_t statement) const;

 private:
  std::string text_;
  LineIndex lines_;
  DocumentAnalysis analysis_;
  std::unordered_map<std::size_t, std::size_t> comeFromOf_;
};

}  // namespace tarn
