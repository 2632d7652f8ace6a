#include "frontend/parser.h"

#include <optional>
#include <utility>

#include "frontend/number_literal.h"
#include "frontend/parse_exception.h"
#include "interp/ask_statement.h"
#include "interp/call_statement.h"
#include "interp/come_from_statement.h"
#include "interp/null_statement.h"
#include "interp/program.h"
#include "interp/tell_statement.h"
#include "interp/variable.h"

namespace tarn {
namespace {

// Statement keywords by keywordIndex.
constexpr std::int32_t askKeyword = 0;
constexpr std::int32_t callKeyword = 1;
constexpr std::int32_t comeKeyword = 2;
constexpr std::int32_t noteKeyword = 3;
constexpr std::int32_t tellKeyword = 4;

std::string_view withoutLeadingZeros(std::string_view digits) noexcept {
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  return digits;
}

}  // namespace

void Parser::failAt(const Token& token, std::string message) {
  if (map_) map_->errorOffset = token.offset();
  throw ProgramParseException(std::move(message), token.offset());
}

void Parser::failFound(std::string_view prefix, const Token& token) {
  if (token.isEnd()) failAt(token, std::string(prefix) + "end of program");
  failAt(token, token.message(prefix));
}

Int Parser::literalValue(const Token& token) {
  try {
    return numberLiteralValue(token.text());
  } catch (const IntException& failure) {
    failAt(token, failure.message());
  }
}

void Parser::advance() {
  window_[0] = window_[1];
  window_[1] = window_[2];
  window_[2] = tokenizer_.next();
}

void Parser::parse() {
  // The tokenizer's one error is reported before any other, wherever the string stands.
  if (const std::size_t open = unterminatedStringOffset(source_); open != noUnterminatedString) {
    failAt(Token(TokenKind::quoted, {}, open), "Unterminated string");
  }
  // Room for a label every 32 source bytes, so that a large program does not rehash the set of
  // label spellings again and again; bounded by the source, whatever it holds.
  labelDigits_.reserve(source_.size() / 32);
  for (int i = 0; i < 3; ++i) advance();
  parseStatements();
  program_.seal();
}

bool Parser::endsStatement() const noexcept {
  const Token& following = peek(1);
  if (following.isEnd()) return true;
  // A number begins a statement only as the label of one; otherwise it is a TELL item or part
  // of a comment.
  if (following.kind() == TokenKind::number) return peek(2).keywordIndex() >= 0;
  return following.keywordIndex() >= 0;
}

Variable& Parser::variableNamed(std::string_view name) {
  if (auto found = variableTable_.find(name); found != variableTable_.end()) return *found->second;
  // Keyed by the variable's own name, which lives as long as the program.
  Variable& variable = program_.addVariable(std::string(name));
  variableTable_.emplace(variable.name(), &variable);
  return variable;
}

void Parser::parseStatements() {
  Statement* previous = nullptr;
  while (!current().isEnd()) {
    const std::size_t begin = current().offset();
    std::string_view comment;
    std::optional<Int> label;
    if (current().kind() == TokenKind::number) {
      const Token labelToken = current();
      Int value = literalValue(labelToken);
      advance();
      // The digits view the caller's source, which outlives the parse.
      if (!labelDigits_.insert(withoutLeadingZeros(labelToken.text())).second) {
        failAt(labelToken, "Duplicate label " + value.toString());
      }
      label = std::move(value);
    }

    const Token keyword = current();
    Statement* statement = nullptr;
    switch (keyword.keywordIndex()) {
      case noteKeyword:
        // The first token after NOTE belongs to the comment whatever it is, so NOTE TELL x is a
        // single NOTE. A NOTE that ends the program has an empty comment.
        if (!peek(1).isEnd()) {
          advance();
          const std::size_t from = current().offset();
          while (!endsStatement()) advance();
          comment = source_.substr(from, current().end() - from);
        }
        statement = &program_.addStatement<NullStatement>(previous, std::move(label));
        break;
      case askKeyword: {
        advance();
        const Token& name = current();
        if (name.kind() != TokenKind::lowerWord) failFound("Expected identifier, but found ", name);
        statement = &program_.addStatement<AskStatement>(previous, std::move(label),
                                                         variableNamed(name.text()));
        break;
      }
      case callKeyword: {
        // The expression, and the variables it names, come before the receiving variable.
        const Expression& expression = parseExpression();
        advance();
        const Token& name = current();
        if (name.kind() != TokenKind::lowerWord) failFound("Expected identifier, but found ", name);
        statement = &program_.addStatement<CallStatement>(previous, std::move(label), expression,
                                                          variableNamed(name.text()));
        break;
      }
      case comeKeyword: {
        advance();
        const Token& from = current();
        if (from.kind() != TokenKind::upperWord || from.text() != "FROM") {
          failFound("Expected FROM, but found ", from);
        }
        const Expression& labelExpression = parseExpression();
        statement = &program_.addComeFrom(previous, std::move(label), labelExpression);
        break;
      }
      case tellKeyword: {
        tellItems_.clear();
        do {
          tellItems_.push_back(&parseExpression());
        } while (!endsStatement());
        statement = &program_.addStatement<TellStatement>(previous, std::move(label),
                                                          std::span(tellItems_));
        break;
      }
      default:
        failFound("Expected statement keyword, but found ", keyword);
    }
    if (map_) {
      map_->statementOffsets.push_back(begin);
      map_->statementEnds.push_back(current().end());
      map_->comments.push_back(comment);
    }
    previous = statement;
    advance();
  }
}

}  // namespace tarn
