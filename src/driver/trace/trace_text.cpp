#include "driver/trace/trace_text.h"

#include <cstdint>

#include "bigint/exception.h"
#include "frontend/tokenizer.h"
#include "interp/ask_statement.h"
#include "interp/call_statement.h"
#include "interp/come_from_statement.h"
#include "interp/number_expression.h"
#include "interp/tell_statement.h"
#include "interp/variable.h"

namespace tarn {

namespace {

bool printable(std::string_view bytes) {
  for (char c : bytes) {
    if (c < 32 || c > 126) return false;
  }
  return true;
}

// The operand tokens of one statement in source order: the leaves of its expression trees,
// visited left to right, meet them in the same order, which is how a leaf finds whether it was
// written as a string or a word.
class OperandTokens {
 public:
  explicit OperandTokens(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  // The token of the next leaf, or none when the tokens no longer match the tree.
  const Token* next(Expression::Node leaf) {
    if (position_ >= tokens_.size()) return nullptr;
    const Token& token = tokens_[position_++];
    const bool isVariable = token.kind() == TokenKind::lowerWord;
    if (isVariable != (leaf == Expression::Node::variable)) {
      position_ = tokens_.size();  // out of step: the rest are written plainly
      return nullptr;
    }
    return &token;
  }

 private:
  std::vector<Token> tokens_;
  std::size_t position_ = 0;
};

bool isOperand(const Token& token) {
  switch (token.kind()) {
    case TokenKind::number:
    case TokenKind::quoted:
    case TokenKind::lowerWord:
      return true;
    case TokenKind::upperWord:
      return token.text() == "BLANK" || token.text() == "NEXT" || token.text() == "QUOTE";
    default:
      return false;
  }
}

void appendExpression(std::string& out, const Expression& expression, OperandTokens& tokens) {
  expression.appendText(out, [&](std::string& text, const Expression& leaf) {
    const Token* token = tokens.next(leaf.node());
    if (leaf.node() == Expression::Node::number && token) {
      if (token->kind() == TokenKind::quoted && printable(token->text())) {
        text += '"';
        text += token->text();
        text += '"';
        return;
      }
      if (token->kind() == TokenKind::upperWord) {
        text += token->text();
        return;
      }
    }
    Expression::appendLeaf(text, leaf);
  });
}

// A comment on one line: each run of white space, line ends included, becomes one space.
std::string oneLine(std::string_view comment) {
  std::string text;
  bool space = false;
  for (char c : comment) {
    if (c == ' ' || (c >= '\t' && c <= '\r')) {
      space = true;
      continue;
    }
    if (space && !text.empty()) text += ' ';
    space = false;
    text += c;
  }
  return text;
}

std::string statementText(const Statement& statement, std::string_view comment,
                          OperandTokens& tokens) {
  std::string text;
  if (statement.label()) text = statement.label()->toString() + " ";
  switch (statement.kind()) {
    case Statement::Kind::note:
      text += "NOTE";
      if (!comment.empty()) text += " " + oneLine(comment);
      break;
    case Statement::Kind::ask:
      text += "ASK " + static_cast<const AskStatement&>(statement).variable().name();
      break;
    case Statement::Kind::call: {
      const auto& call = static_cast<const CallStatement&>(statement);
      text += "CALL ";
      appendExpression(text, call.expression(), tokens);
      text += " " + call.variable().name();
      break;
    }
    case Statement::Kind::comeFrom:
      text += "COME FROM ";
      appendExpression(text, static_cast<const ComeFromStatement&>(statement).labelExpression(),
                       tokens);
      break;
    case Statement::Kind::tell:
      text += "TELL";
      for (const Expression* item : static_cast<const TellStatement&>(statement).items()) {
        text += ' ';
        appendExpression(text, *item, tokens);
      }
      break;
  }
  return text;
}

}  // namespace

std::vector<std::string> statementTexts(const Program& program, std::string_view source,
                                        const SourceMap& map) {
  std::vector<std::string> texts;
  const auto& statements = program.statements();
  texts.reserve(statements.size());
  // The program parsed, so the source has no open string and tokenizes without failing.
  Tokenizer tokenizer(source);
  Token token = tokenizer.next();
  for (std::size_t i = 0; i < statements.size(); ++i) {
    std::vector<Token> operands;
    const std::size_t begin = map.statementOffsets[i];
    const std::size_t end = map.statementEnds[i];
    while (!token.isEnd() && token.offset() < begin) token = tokenizer.next();
    // A label is a number token too; it is no operand.
    if (statements[i]->label() && !token.isEnd()) token = tokenizer.next();
    for (; !token.isEnd() && token.offset() < end; token = tokenizer.next()) {
      if (isOperand(token)) operands.push_back(token);
    }
    OperandTokens cursor(std::move(operands));
    texts.push_back(statementText(*statements[i], map.comments[i], cursor));
  }
  return texts;
}

std::string valueText(const Int& value) {
  std::string decimal = value.toString();
  std::string text;
  if (value.isPositive()) {
    // The bytes TELL would write: base-256 digits, least significant first.
    const auto* digits = value.digits();
    for (std::uint32_t i = 0; i < value.size(); ++i) {
      for (int shift = 0; shift < 32; shift += 8) text += static_cast<char>(digits[i] >> shift);
    }
    while (!text.empty() && text.back() == '\0') text.pop_back();
  }
  const bool isText = !text.empty() && printable(text);
  if (isText && text.size() > 60) text = text.substr(0, 57) + "...";
  if (isText && decimal.size() > 20) return '"' + text + '"';
  if (decimal.size() > 60) {
    decimal = decimal.substr(0, 25) + "..." + decimal.substr(decimal.size() - 25) + " (" +
              std::to_string(decimal.size()) + " digits)";
  }
  return isText ? decimal + " \"" + text + '"' : decimal;
}

}  // namespace tarn
