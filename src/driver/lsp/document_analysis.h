#pragma once

// What the language server knows about one document: its tokens with the part each plays, its
// statements, labels and COME FROMs, and its parse error. Everything comes from the project's
// own front end (document_analysis.cpp is the one place the server calls it); nothing here
// re-reads the text by other rules.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "driver/lsp/value_set.h"

namespace tarn {

enum class TokenRole : std::uint8_t {
  label,      // a number that labels its statement
  keyword,    // ASK, CALL, COME, FROM, NOTE, TELL, and BLANK, NEXT, QUOTE
  variable,   // a name
  number,     // a number in an expression
  string,     // a string in an expression
  comment,    // a token of a NOTE's comment
  operation,  // + - * // MOD SGN ( )
  other,      // a token the parser never gave a part (after a parse error)
};

struct AnalysedToken {
  std::size_t offset;  // first byte (the opening quote of a string)
  std::size_t end;     // one past the last byte
  TokenRole role;
};

struct AnalysedStatement {
  std::size_t offset;   // the first token, its label if it has one
  std::size_t end;      // one past its last token
  std::string keyword;  // "ASK", "CALL", "COME FROM", "NOTE", "TELL"
  // The label's value in decimal (no leading zeros), with where its token stands.
  std::optional<std::string> label;
  std::size_t labelEnd = 0;
  std::string_view comment;  // a NOTE's comment as written; views the document
};

struct AnalysedComeFrom {
  std::size_t statement;  // index in `statements`
  std::size_t expressionOffset;
  std::size_t expressionEnd;
  std::string expressionText;          // "(19 + SGN((10 - i)))"; empty for a long expression
  std::vector<std::string> variables;  // the names it reads, in order of first occurrence
  // When it reads no variable: its value in decimal, or the failure its evaluation raises.
  std::optional<std::string> constant;
  std::optional<std::string> failure;
  PossibleValues values;                // what it can take, in decimal order
  std::vector<std::string> valueTexts;  // `values` in decimal
  // Those of `values` it is known to take (all of them when `values` is exact), in decimal.
  std::vector<std::string> takenTexts;
};

struct ParseProblem {
  std::string message;  // as tarn prints it after "Error: "
  std::size_t offset;   // where to point: the offending token, or the open bracket left open
  std::size_t end;      // one past it (equal to offset at the end of the document)
};

// The parse errors listed for one document at most, and the bytes parsed again after errors at
// most (the first parse of the whole text not counted).
inline constexpr std::size_t maxParseErrors = 100;
inline constexpr std::size_t maxReparsedBytes = 64 * 1024 * 1024;

struct DocumentAnalysis {
  std::vector<AnalysedToken> tokens;
  std::vector<AnalysedStatement> statements;  // those parsed, between any errors
  std::vector<AnalysedComeFrom> comeFroms;    // empty after a parse error
  // In source order; the first is the one tarn reports, except that tarn reports an
  // unterminated string first wherever it stands (it is listed last, at its place).
  std::vector<ParseProblem> parseErrors;
  // Statement index of each label, by its decimal value.
  std::unordered_map<std::string, std::size_t> labelled;
};

DocumentAnalysis analyseDocument(std::string_view text);

}  // namespace tarn
