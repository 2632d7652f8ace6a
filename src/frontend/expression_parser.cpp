// Parser::parseExpression and Parser::reduce: operator precedence over two explicit stacks.

#include "bigint/check.h"

#include "frontend/number_literal.h"
#include "frontend/parse_exception.h"
#include "frontend/parser.h"
#include "interp/arithmetic_expression.h"
#include "interp/number_expression.h"
#include "interp/program.h"
#include "interp/sgn_expression.h"
#include "interp/text.h"
#include "interp/variable.h"

namespace tarn {
namespace {

// BLANK, NEXT and QUOTE: the form feed, line feed and double quote codes; 0 for other words.
std::uint32_t namedConstant(std::string_view word) noexcept {
  if (word == "BLANK") return 12;
  if (word == "NEXT") return 10;
  if (word == "QUOTE") return 34;
  return 0;
}

}  // namespace

const Expression& Parser::parseExpression() {
  operands_.clear();
  operators_.clear();
  bool operandExpected = true;
  for (;;) {
    const Token& token = peek(1);
    if (token.isEnd()) break;
    if (operandExpected) {
      switch (token.kind()) {
        case TokenKind::number:
          operands_.push_back(&constants_.node(literalValue(token)));
          operandExpected = false;
          break;
        case TokenKind::quoted:
          operands_.push_back(&constants_.node(textToInt(token.text())));
          operandExpected = false;
          break;
        case TokenKind::lowerWord:
          operands_.push_back(&variableNamed(token.text()));
          operandExpected = false;
          break;
        case TokenKind::upperWord:
          if (const std::uint32_t code = namedConstant(token.text()); code != 0) {
            operands_.push_back(&constants_.node(Int(code)));
            operandExpected = false;
          } else if (const std::optional<Operator> sgn = Operator::tryMake(token.text(), true)) {
            operators_.push_back(*sgn);  // SGN, the only word that can begin an operand
          } else {
            failAt(token, token.message("Expected operand, but found "));
          }
          break;
        default: {
          // Of the symbols only "(" may begin an operand; there is no unary minus.
          const std::optional<Operator> open = Operator::tryMake(token.text(), true);
          if (!open) failAt(token, "Expected operand");
          operators_.push_back(*open);
          break;
        }
      }
      advance();
      continue;
    }

    // Operator expected: anything that is not a binary operator or ")" ends the expression
    // before it, which is the usual way an expression ends, so it costs no exception.
    if (token.kind() != TokenKind::symbol && token.kind() != TokenKind::upperWord) break;
    const std::optional<Operator> op = Operator::tryMake(token.text(), false);
    if (!op) break;
    if (op->kind() == Operator::Kind::bracket) {
      for (;;) {
        if (operators_.empty()) failAt(token, "Unopened close bracket");
        if (operators_.back().kind() == Operator::Kind::bracket) {
          operators_.pop_back();
          break;
        }
        reduce();
      }
    } else {
      // Levels are equal or higher on top: reduce them first, so operators group from the left.
      // An open bracket is lower than every binary operator and stops the reduction.
      while (!operators_.empty() && !operators_.back().lowerThan(*op)) reduce();
      operators_.push_back(*op);
      operandExpected = true;
    }
    advance();
  }

  if (operandExpected) {
    // The program ended where an operand was still required. The operator just before the gap
    // is the first one the final reduction would apply; an open bracket there is reported as
    // unterminated, anything else lacks its operand.
    const Token& end = peek(1);
    if (!operators_.empty() && operators_.back().kind() == Operator::Kind::bracket) {
      failAt(end, "Unterminated bracket");
    }
    failAt(end, "Expected operand, but found end of program");
  }
  while (!operators_.empty()) {
    // An open bracket still here was never closed; the token that ended the expression is
    // where its close bracket was due.
    if (operators_.back().kind() == Operator::Kind::bracket)
      failAt(peek(1), "Unterminated bracket");
    reduce();
  }
  TARN_CHECK("parser", operands_.size() == 1);
  return *operands_.back();
}

void Parser::reduce() {
  const Operator op = operators_.back();
  operators_.pop_back();
  TARN_CHECK("parser", op.kind() != Operator::Kind::bracket);  // brackets are never reduced
  if (op.kind() == Operator::Kind::sgn) {
    operands_.back() = &program_.make<SgnExpression>(*operands_.back());
    return;
  }
  const Expression& right = *operands_.back();
  operands_.pop_back();
  operands_.back() =
      &program_.make<ArithmeticExpression>(*operands_.back(), op.binaryOperation(), right);
}

}  // namespace tarn
