#include "frontend/parser.h"

#include <optional>
#include <utility>

#include "frontend/number_literal.h"
#include "frontend/tokenizer.h"
#include "interp/ask_statement.h"
#include "interp/call_statement.h"
#include "interp/come_from_statement.h"
#include "interp/exceptions.h"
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
  if (map_) map_->errorOffset = token.offsetIn(source_);
  throw ProgramParseException(std::move(message));
}

void Parser::failFound(std::string_view prefix, const Token& token) {
  if (token.isEnd()) failAt(token, std::string(prefix) + "end of program");
  failAt(token, token.message(prefix));
}

Int Parser::literalValue(const Token& token) {
  try {
    return numberLiteralValue(token.text());
  } catch (const IntException&) {
    if (map_) map_->errorOffset = token.offsetIn(source_);
    throw;
  }
}

void Parser::parse(std::string_view text) {
  try {
    tokenize(text);
  } catch (const ProgramParseException&) {
    // The one failure of the tokenizer is a string left open: with no escapes and no closing
    // quote after it, its opening quote is the last quote of the text.
    if (map_) map_->errorOffset = source_.rfind('"');
    throw;
  }
  parseStatements();
  program_.sortLabels();
}

void Parser::tokenize(std::string_view text) {
  source_.assign(text);
  tokens_ = tarn::tokenize(source_);
  // Room for a label every eight tokens, so that a large program does not rehash the set of
  // label spellings again and again while it is read.
  labelDigits_.reserve(tokens_.size() / 8);
}

bool Parser::endsStatement(std::size_t cursor) const noexcept {
  const Token& following = tokens_[cursor + 1];
  if (following.isEnd()) return true;
  // A number begins a statement only as the label of one; otherwise it is a TELL item or part
  // of a comment. The end marker stops the list, so cursor + 2 is within it here.
  if (following.kind() == TokenKind::number) return tokens_[cursor + 2].keywordIndex() >= 0;
  return following.keywordIndex() >= 0;
}

Variable& Parser::variableNamed(std::string_view name) {
  return *entryNamed(name).variable;
}

Parser::VariableEntry& Parser::entryNamed(std::string_view name) {
  if (auto found = variableTable_.find(name); found != variableTable_.end()) return found->second;
  // Keyed by the variable's own name, which lives as long as the program.
  Variable& variable = program_.addVariable(std::string(name));
  return variableTable_.emplace(variable.name(), VariableEntry{&variable, 0}).first->second;
}

void Parser::registerComeFrom(ComeFromStatement& comeFrom) {
  const std::size_t number = ++comeFromCount_;
  for (VariableEntry* entry : expressionVariables_) {
    if (entry->lastComeFrom == number) continue;
    entry->lastComeFrom = number;
    entry->variable->addComeFrom(comeFrom);
  }
}

void Parser::parseStatements() {
  Statement* previous = nullptr;
  std::size_t cursor = 0;
  while (!tokens_[cursor].isEnd()) {
    if (map_) map_->statementOffsets.push_back(tokens_[cursor].offsetIn(source_));
    std::optional<Int> label;
    if (tokens_[cursor].kind() == TokenKind::number) {
      const Token& labelToken = tokens_[cursor];
      const std::string_view digits = labelToken.text();
      Int value = literalValue(labelToken);
      ++cursor;
      if (!labelDigits_.insert(withoutLeadingZeros(digits)).second) {
        failAt(labelToken, "Duplicate label " + value.toString());
      }
      program_.addLabel(value);
      label = std::move(value);
    }

    const Token& keyword = tokens_[cursor];
    Statement* statement = nullptr;
    switch (keyword.keywordIndex()) {
      case noteKeyword:
        // The first token after NOTE belongs to the comment whatever it is, so NOTE TELL x is a
        // single NOTE. A NOTE that ends the program has an empty comment.
        if (!tokens_[cursor + 1].isEnd()) {
          ++cursor;
          while (!endsStatement(cursor)) ++cursor;
        }
        statement = &program_.addStatement<NullStatement>(previous, std::move(label));
        break;
      case askKeyword: {
        const Token& name = tokens_[++cursor];
        if (name.kind() != TokenKind::lowerWord) failFound("Expected identifier, but found ", name);
        statement = &program_.addStatement<AskStatement>(previous, std::move(label),
                                                         variableNamed(name.text()));
        break;
      }
      case callKeyword: {
        // The expression, and the variables it names, come before the receiving variable.
        const Expression& expression = parseExpression(cursor);
        const Token& name = tokens_[++cursor];
        if (name.kind() != TokenKind::lowerWord) failFound("Expected identifier, but found ", name);
        statement = &program_.addStatement<CallStatement>(previous, std::move(label), expression,
                                                          variableNamed(name.text()));
        break;
      }
      case comeKeyword: {
        const Token& from = tokens_[++cursor];
        if (from.kind() != TokenKind::upperWord || from.text() != "FROM") {
          failFound("Expected FROM, but found ", from);
        }
        const Expression& labelExpression = parseExpression(cursor);
        auto& comeFrom = program_.addStatement<ComeFromStatement>(
            program_, previous, std::move(label), labelExpression);
        program_.addComeFrom(comeFrom);
        registerComeFrom(comeFrom);
        statement = &comeFrom;
        break;
      }
      case tellKeyword: {
        std::vector<const Expression*> items;
        do {
          items.push_back(&parseExpression(cursor));
        } while (!endsStatement(cursor));
        statement =
            &program_.addStatement<TellStatement>(previous, std::move(label), std::move(items));
        break;
      }
      default:
        failFound("Expected statement keyword, but found ", keyword);
    }
    previous = statement;
    ++cursor;
  }
}

}  // namespace tarn
