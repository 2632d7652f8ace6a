#include "driver/lsp/document_analysis.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "bigint/exception.h"
#include "driver/error_place.h"
#include "frontend/parse_program.h"
#include "frontend/tokenizer.h"
#include "interp/come_from_statement.h"
#include "interp/exceptions.h"
#include "interp/program.h"

namespace tarn {

namespace {

// The tokens of the whole text. An unterminated string is one token to the end of the text, as
// an editor shows it while the closing quote is still to be typed.
std::vector<Token> allTokens(std::string_view text) {
  const std::size_t openString = unterminatedStringOffset(text);
  const std::string_view closed =
      openString == noUnterminatedString ? text : text.substr(0, openString);
  std::vector<Token> tokens = tokenize(closed);
  tokens.pop_back();  // the end marker
  if (openString != noUnterminatedString) {
    tokens.emplace_back(TokenKind::quoted, text.substr(openString + 1), openString);
  }
  return tokens;
}

bool isExpressionWord(std::string_view word) {
  return word == "BLANK" || word == "NEXT" || word == "QUOTE";
}

// The part a token plays when the parser placed it in no statement.
TokenRole lexicalRole(const Token& token) {
  switch (token.kind()) {
    case TokenKind::number:
      return TokenRole::number;
    case TokenKind::quoted:
      return TokenRole::string;
    case TokenKind::lowerWord:
      return TokenRole::variable;
    case TokenKind::upperWord:
      if (token.keywordIndex() >= 0 || token.text() == "FROM" || isExpressionWord(token.text()))
        return TokenRole::keyword;
      if (token.text() == "SGN" || token.text() == "MOD") return TokenRole::operation;
      return TokenRole::other;
    case TokenKind::symbol:
      for (std::string_view s : {"+", "-", "*", "//", "(", ")"}) {
        if (token.text() == s) return TokenRole::operation;
      }
      return TokenRole::other;
    case TokenKind::none:
      break;
  }
  return TokenRole::other;
}

// The roles of the tokens of one parsed statement, tokens[first, last).
void assignRoles(const std::vector<Token>& tokens, std::size_t first, std::size_t last,
                 std::vector<AnalysedToken>& out, AnalysedStatement& statement) {
  std::size_t i = first;
  if (i < last && tokens[i].kind() == TokenKind::number) {
    out[i].role = TokenRole::label;
    statement.labelEnd = tokens[i].end();
    ++i;
  }
  if (i >= last) return;
  const std::int32_t keyword = tokens[i].keywordIndex();
  out[i].role = TokenRole::keyword;
  statement.keyword = keyword >= 0 ? std::string(statementKeywords[keyword]) : "";
  ++i;
  if (statement.keyword == "COME") {
    statement.keyword = "COME FROM";
    if (i < last) out[i++].role = TokenRole::keyword;
  }
  for (; i < last; ++i) {
    out[i].role = statement.keyword == "NOTE" ? TokenRole::comment : lexicalRole(tokens[i]);
  }
}

std::string decimalWithoutLeadingZeros(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? "0" : std::string(digits.substr(first));
}

constexpr std::size_t maxReadAsBytes = 200;

void analyseComeFroms(const Program& program, DocumentAnalysis& analysis) {
  std::unordered_map<const Statement*, std::size_t> indexOf;
  for (std::size_t i = 0; i < program.statements().size(); ++i) {
    indexOf.emplace(program.statements()[i], i);
  }
  for (const ComeFromStatement* comeFrom : program.comeFroms()) {
    AnalysedComeFrom entry;
    entry.statement = indexOf.at(comeFrom);
    const AnalysedStatement& statement = analysis.statements[entry.statement];
    // The expression's tokens are those after FROM.
    auto from = std::lower_bound(
        analysis.tokens.begin(), analysis.tokens.end(), statement.offset,
        [](const AnalysedToken& t, std::size_t offset) { return t.offset < offset; });
    from += statement.label ? 3 : 2;
    entry.expressionOffset = from < analysis.tokens.end() ? from->offset : statement.end;
    entry.expressionEnd = statement.end;
    const Expression& expression = comeFrom->labelExpression();
    // The text the interpreter reads, for a hover; a long expression is shown as written only,
    // since its text would be as long and its constants would be converted whole.
    if (entry.expressionEnd - entry.expressionOffset <= maxReadAsBytes) {
      entry.expressionText = expression.toString();
    }
    std::vector<const Variable*> read;
    entry.values = possibleValues(expression, read);
    for (const Variable* variable : read) entry.variables.push_back(variable->name());
    for (const Int& value : entry.values.values) entry.valueTexts.push_back(value.toString());
    if (!read.empty()) {
      for (const Int& value : takenValues(expression, read, entry.values)) {
        entry.takenTexts.push_back(value.toString());
      }
    }
    if (read.empty()) {
      try {
        entry.constant = expression.evaluate().toString();
      } catch (const Exception& failure) {
        entry.failure = failure.message();
      }
    }
    analysis.comeFroms.push_back(std::move(entry));
  }
}

}  // namespace

namespace {

// Where parsing starts again after an error at `errorOffset`: the first token from there on that
// can begin a statement (a keyword, or a number directly before one), strictly after `from`
// so that every round makes progress. None when no such token is left before `end`.
std::optional<std::size_t> resumeAfter(const std::vector<Token>& tokens, std::size_t errorOffset,
                                       std::size_t from, std::size_t end) {
  auto token = std::lower_bound(tokens.begin(), tokens.end(), errorOffset,
                                [](const Token& t, std::size_t o) { return t.offset() < o; });
  for (; token != tokens.end() && token->offset() < end; ++token) {
    if (token->offset() <= from) continue;
    const bool keyword = token->keywordIndex() >= 0;
    const bool label = token->kind() == TokenKind::number && token + 1 != tokens.end() &&
                       (token + 1)->keywordIndex() >= 0;
    if (keyword || label) return token->offset();
  }
  return std::nullopt;
}

}  // namespace

DocumentAnalysis analyseDocument(std::string_view text) {
  DocumentAnalysis analysis;
  const std::vector<Token> tokens = allTokens(text);
  analysis.tokens.reserve(tokens.size());
  for (const Token& token : tokens) {
    analysis.tokens.push_back({token.offset(), token.end(), lexicalRole(token)});
  }
  auto addError = [&](const std::string& message, std::size_t offset) {
    const std::size_t place = errorPlace(text, message, offset);
    auto token = std::lower_bound(tokens.begin(), tokens.end(), place,
                                  [](const Token& t, std::size_t o) { return t.offset() < o; });
    const std::size_t end =
        token != tokens.end() && token->offset() == place ? token->end() : place;
    analysis.parseErrors.push_back(ParseProblem{message, place, end});
  };

  // tarn stops at the first error; an editor wants them all. After an error the parser starts
  // again on the rest of the text, from the next token that can begin a statement, so that each
  // error is one the parser itself reports and the statements between them are read as it reads
  // them. An open string runs to the end of the text and is reported first wherever it stands:
  // the text before it is parsed on its own, without the error its cut-off end would give.
  const std::size_t openString = unterminatedStringOffset(text);
  const std::size_t parsedEnd = openString == noUnterminatedString ? text.size() : openString;
  std::unique_ptr<Program> program;
  std::vector<std::pair<SourceMap, std::size_t>> parts;  // each part's map and where it began
  std::size_t from = 0;
  std::size_t reread = 0;  // bytes parsed again; bounded so that many errors stay cheap
  while (true) {
    parts.emplace_back(SourceMap{}, from);
    std::optional<std::size_t> errorOffset;
    try {
      auto parsed = parseProgram(text.substr(from, parsedEnd - from), &parts.back().first);
      if (from == 0 && openString == noUnterminatedString) program = std::move(parsed);
    } catch (const ProgramParseException& failure) {
      errorOffset = from + failure.offset();
      // With an open string the text is cut before it: an error at the cut is the cut's.
      if (openString == noUnterminatedString || *errorOffset < parsedEnd) {
        addError(failure.message(), *errorOffset);
      }
    }
    if (!errorOffset || analysis.parseErrors.size() >= maxParseErrors) break;
    const std::optional<std::size_t> next = resumeAfter(tokens, *errorOffset, from, parsedEnd);
    reread += parsedEnd - (next ? *next : parsedEnd);
    if (!next || reread > maxReparsedBytes) break;
    from = *next;
  }
  if (openString != noUnterminatedString) addError("Unterminated string", openString);

  std::size_t first = 0;
  for (const auto& [map, start] : parts) {
    const std::size_t parsed = std::min(map.statementOffsets.size(), map.statementEnds.size());
    for (std::size_t s = 0; s < parsed; ++s) {
      AnalysedStatement statement;
      statement.offset = start + map.statementOffsets[s];
      statement.end = start + map.statementEnds[s];
      if (s < map.comments.size()) statement.comment = map.comments[s];
      while (first < tokens.size() && tokens[first].offset() < statement.offset) ++first;
      std::size_t last = first;
      while (last < tokens.size() && tokens[last].offset() < statement.end) ++last;
      assignRoles(tokens, first, last, analysis.tokens, statement);
      if (first < last && tokens[first].kind() == TokenKind::number) {
        statement.label = decimalWithoutLeadingZeros(tokens[first].text());
        analysis.labelled.emplace(*statement.label, analysis.statements.size());
      }
      analysis.statements.push_back(std::move(statement));
      first = last;
    }
  }
  if (program) analyseComeFroms(*program, analysis);
  return analysis;
}

}  // namespace tarn
