#include "driver/trace/trace_text.h"

#include <cstdint>

#include "bigint/exception.h"
#include "bigint/int_number_theory.h"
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

// Decimals of more than this many digits are shown by their ends.
constexpr std::size_t maxShownDigits = 60;
constexpr std::size_t endDigits = 25;

// |value| of more than maxShownDigits digits, by its first and last digits and its length,
// without the whole conversion, which for millions of digits costs far more than the run that
// made the value. The last digits are a remainder by 10^25; the first are
// floor(|value| / 10^k) for a k a little below the digit count, found from the bit length, so
// the quotient has only a few more digits than are shown, and the count is k plus its length.
std::string digitEnds(const Int& magnitude, std::uint64_t bits) {
  // 2^(bits-1) <= |value|, so it has more than (bits - 1) log10(2) digits; the product is
  // rounded down a little further, so that k never passes the count.
  const auto atLeast = static_cast<std::uint64_t>(static_cast<long double>(bits - 1) *
                                                  0.30102999566398119521L * (1 - 1e-12L));
  const std::uint64_t dropped = atLeast - endDigits;
  const std::string first =
      magnitude.divide(pow(Int(10), static_cast<std::int64_t>(dropped))).toString();
  std::string last = magnitude.remainder(pow(Int(10), endDigits)).toString();
  last.insert(0, endDigits - last.size(), '0');
  return first.substr(0, endDigits) + "..." + last + " (" + std::to_string(dropped + first.size()) +
         " digits)";
}

// |value| in decimal, by its ends and its length beyond maxShownDigits digits.
std::string decimalText(const Int& value) {
  const std::uint64_t bits = bitLength(value);
  if (bits > 200) {
    // At least 2^200, so more than maxShownDigits digits: never converted whole.
    return (value.isNegative() ? "-" : "") + digitEnds(abs(value), bits);
  }
  std::string decimal = value.toString();
  // The digits counted are those of |value|: a minus sign is no digit.
  const std::size_t sign = value.isNegative() ? 1 : 0;
  const std::size_t digits = decimal.size() - sign;
  if (digits > maxShownDigits) {
    decimal = decimal.substr(0, sign + endDigits) + "..." +
              decimal.substr(decimal.size() - endDigits) + " (" + std::to_string(digits) +
              " digits)";
  }
  return decimal;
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

// Text of more characters than this is cut, and shown by its first maxShownText - 3.
constexpr std::size_t maxShownText = 60;

std::string shownText(std::string_view text) {
  if (text.size() <= maxShownText) return std::string(text);
  return std::string(text.substr(0, maxShownText - 3)) + "...";
}

void appendExpression(std::string& out, const Expression& expression, OperandTokens& tokens) {
  expression.appendText(out, [&](std::string& text, const Expression& leaf) {
    const Token* token = tokens.next(leaf.node());
    if (leaf.node() == Expression::Node::number) {
      if (token && token->kind() == TokenKind::quoted && printable(token->text())) {
        text += '"' + shownText(token->text()) + '"';
        return;
      }
      if (token && token->kind() == TokenKind::upperWord) {
        text += token->text();
        return;
      }
      // A constant of millions of digits is written on every step that performs it.
      text += decimalText(static_cast<const NumberExpression&>(leaf).value());
      return;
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
  // A text of ten bytes or more is at least 2^72, so of more than 20 digits: shown alone.
  if (isText && text.size() > 9) return '"' + shownText(text) + '"';
  const std::string decimal = decimalText(value);
  if (isText && decimal.size() > 20) return '"' + text + '"';
  return isText ? decimal + " \"" + text + '"' : decimal;
}

}  // namespace tarn
