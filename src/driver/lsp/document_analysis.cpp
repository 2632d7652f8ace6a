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

void analyseComeFroms(const Program& program, DocumentAnalysis& analysis) {
  std::unordered_map<const Statement*, std::size_t> indexOf;
  for (std::size_t i = 0; i < program.statements().size(); ++i) {
    indexOf.emplace(program.statements()[i].get(), i);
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
    entry.expressionText = expression.toString();
    std::vector<const Variable*> read;
    entry.values = possibleValues(expression, read);
    for (const Variable* variable : read) entry.variables.push_back(variable->name());
    for (const Int& value : entry.values.values) entry.valueTexts.push_back(value.toString());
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

DocumentAnalysis analyseDocument(std::string_view text) {
  DocumentAnalysis analysis;
  const std::vector<Token> tokens = allTokens(text);
  analysis.tokens.reserve(tokens.size());
  for (const Token& token : tokens) {
    analysis.tokens.push_back({token.offset(), token.end(), lexicalRole(token)});
  }

  SourceMap map;
  std::unique_ptr<Program> program;
  try {
    program = parseProgram(text, &map);
  } catch (const ProgramParseException& failure) {
    const std::size_t place = errorPlace(text, failure.message(), failure.offset());
    auto token = std::lower_bound(tokens.begin(), tokens.end(), place,
                                  [](const Token& t, std::size_t o) { return t.offset() < o; });
    const std::size_t end =
        token != tokens.end() && token->offset() == place ? token->end() : place;
    analysis.parseError = ParseProblem{failure.message(), place, end};
  }

  const std::size_t parsed = std::min(map.statementOffsets.size(), map.statementEnds.size());
  std::size_t first = 0;
  for (std::size_t s = 0; s < parsed; ++s) {
    AnalysedStatement statement;
    statement.offset = map.statementOffsets[s];
    statement.end = map.statementEnds[s];
    if (s < map.comments.size()) statement.comment = map.comments[s];
    while (first < tokens.size() && tokens[first].offset() < statement.offset) ++first;
    std::size_t last = first;
    while (last < tokens.size() && tokens[last].offset() < statement.end) ++last;
    assignRoles(tokens, first, last, analysis.tokens, statement);
    if (first < last && tokens[first].kind() == TokenKind::number) {
      statement.label = decimalWithoutLeadingZeros(tokens[first].text());
      analysis.labelled.emplace(*statement.label, s);
    }
    analysis.statements.push_back(std::move(statement));
    first = last;
  }
  if (program) analyseComeFroms(*program, analysis);
  return analysis;
}

}  // namespace tarn
