#pragma once

// The parser that fills a Program from Tarn source text (internal to the front end; callers use
// parseProgram).
//
// Tarn has no statement terminator: a statement is an optional number label, a keyword and the
// operands its form needs, and NOTE and TELL run on until the next token that begins a statement
// (a keyword, or a number directly followed by one). Expressions are parsed by operator
// precedence over two explicit stacks, so neither deep nesting nor long chains recurse; an
// expression ends at the first token that cannot continue it, which is how the items of a TELL
// follow one another with nothing between them.
//
// Tokens are read one at a time with two tokens of lookahead, so the parser's own memory does
// not grow with the source. A Parser fills one Program once and is then discarded. The first
// error ends the parse with a ProgramParseException; the Program is then unusable.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bigint/int.h"
#include "frontend/constant_pool.h"
#include "frontend/operator.h"
#include "frontend/source_map.h"
#include "frontend/token.h"
#include "frontend/tokenizer.h"

namespace tarn {

class ComeFromStatement;
class Expression;
class Program;
class Variable;

class Parser {
 public:
  Parser(std::string_view source, Program& program, SourceMap* map) noexcept
      : source_(source), program_(program), map_(map), tokenizer_(source), constants_(program) {}
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  // Parses every statement into the program and sorts its labels.
  void parse();

 private:
  // The token being looked at, and the two after it.
  const Token& current() const noexcept { return window_[0]; }
  const Token& peek(std::size_t ahead) const noexcept { return window_[ahead]; }
  void advance();
  void parseStatements();
  // Whether the statement holding the current token ends after it: the next token is the end
  // of the program or a keyword, or a number followed by a keyword (the next statement's label).
  bool endsStatement() const noexcept;
  // Parses the longest expression that starts after the current token and leaves its last
  // token current. Nodes are owned by the program.
  const Expression& parseExpression();
  // Applies the operator on top of `operators_` to the top of `operands_`.
  void reduce();
  // The one Variable of the program with that name, created on first use.
  Variable& variableNamed(std::string_view name);
  // Throws ProgramParseException(message) about `token`, noting its offset in the map.
  [[noreturn]] void failAt(const Token& token, std::string message);
  // The "..., but found <token>" failure; the end marker has no text, so it is named in words.
  [[noreturn]] void failFound(std::string_view prefix, const Token& token);
  // The value of a number token; a failing literal (a leading zero) fails the parse there.
  Int literalValue(const Token& token);

  std::string_view source_;
  Program& program_;
  SourceMap* map_;  // null unless positions are wanted
  Tokenizer tokenizer_;
  ConstantPool constants_;
  Token window_[3];
  std::unordered_map<std::string_view, Variable*> variableTable_;
  std::vector<const Expression*> operands_;
  std::vector<Operator> operators_;
  // The items of the TELL being parsed (the program keeps its own copy).
  std::vector<const Expression*> tellItems_;
  // Duplicate labels are found once, when the parse ends (or fails): the program's statements
  // hold every label in source order, so only where each stands is kept here, and the label of
  // the statement being parsed, which the program does not have yet.
  std::vector<std::size_t> labelOffsets_;
  std::optional<Int> pendingLabel_;
  // Throws the duplicate label failure if any label so far repeats an earlier one: that failure
  // stands before any other the parse can meet after the repeated label.
  void failOnDuplicateLabel();
};

}  // namespace tarn
