#pragma once

// The parser that fills a Program from Tarn source text.
//
// Tarn has no statement terminator: a statement is an optional number label, a keyword and the
// operands its form needs, and NOTE and TELL run on until the next token that begins a statement
// (a keyword, or a number directly followed by one). Expressions are parsed by operator
// precedence over two explicit stacks, so neither deep nesting nor long chains recurse; an
// expression ends at the first token that cannot continue it, which is how the items of a TELL
// follow one another with nothing between them.
//
// A Parser fills one Program once and is then discarded. The first error ends the parse with a
// ProgramParseException (or the IntException of a number literal); the Program is then unusable.
// Given a SourceMap, the parser also records where each statement and the error stand.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bigint/int.h"
#include "frontend/source_map.h"
#include "frontend/token.h"
#include "interp/operator.h"

namespace tarn {

class ComeFromStatement;
class Expression;
class Program;
class Variable;

class Parser {
 public:
  explicit Parser(Program& program, SourceMap* map = nullptr) noexcept
      : program_(program), map_(map) {}
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  // Tokenizes the text, parses every statement into the program and sorts its labels.
  void parse(std::string_view text);
  // Keeps a copy of the text, which the tokens view, and splits it into tokens.
  void tokenize(std::string_view text);
  // Builds every statement of the token list, in source order.
  void parseStatements();
  // Whether the statement holding the token at `cursor` ends after it: the next token is the end
  // of the program or a keyword, or a number followed by a keyword (the next statement's label).
  bool endsStatement(std::size_t cursor) const noexcept;
  // Parses the longest expression that starts after `cursor` and leaves `cursor` on its last
  // token. Nodes are owned by the program.
  const Expression& parseExpression(std::size_t& cursor);
  // The one Variable of the program with that name, created on first use.
  Variable& variableNamed(std::string_view name);

  // The tokens, ending with the end marker.
  const std::vector<Token>& tokens() const noexcept { return tokens_; }

 private:
  struct VariableEntry {
    Variable* variable;
    // The number of the last COME FROM registered with the variable, so that a name used twice
    // in one label expression registers it once.
    std::size_t lastComeFrom;
  };

  // The table entry for the name, with its Variable created on first use.
  VariableEntry& entryNamed(std::string_view name);
  // Throws ProgramParseException(message), first noting in the map that it is about `token`.
  [[noreturn]] void failAt(const Token& token, std::string message);
  // The "..., but found <token>" failure; the end marker has no text, so it is named in words.
  [[noreturn]] void failFound(std::string_view prefix, const Token& token);
  // The value of a number token; a failing literal (a leading zero) is noted in the map.
  Int literalValue(const Token& token);
  // Applies the operator on top of `operators_` to the top of `operands_`.
  void reduce();
  // Registers the COME FROM just built with each variable its label expression names.
  void registerComeFrom(ComeFromStatement& comeFrom);

  Program& program_;
  SourceMap* map_;  // null unless positions are wanted
  std::string source_;
  std::vector<Token> tokens_;
  std::unordered_map<std::string_view, VariableEntry> variableTable_;
  std::vector<const Expression*> operands_;
  std::vector<Operator> operators_;
  // The variables named by the expression being parsed, in order of occurrence (repeats kept).
  std::vector<VariableEntry*> expressionVariables_;
  std::size_t comeFromCount_ = 0;
  // The labels seen so far, as their digits without leading zeros: equal texts exactly when
  // equal values, so one hash lookup per label finds a duplicate.
  std::unordered_set<std::string_view> labelDigits_;
};

}  // namespace tarn
