#include "frontend/parser.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include "frontend/number_literal.h"
#include "frontend/parse_exception.h"
#include "interp/ask_statement.h"
#include "interp/call_statement.h"
#include "interp/come_from_statement.h"
#include "interp/label_index.h"
#include "interp/note_statement.h"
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

// The position of the first label equal to an earlier one, if any; `labels` holds them in
// source order, `last` the one after them when it is given. Labels that ascend, as programs
// mostly number them, cost one pass; otherwise each label is looked up, in source order, among
// those before it in a hash table of their positions (a sort of the positions by value was an
// eighth of the time of a large program whose labels were ascending but for a few).
std::optional<std::size_t> firstRepeat(std::span<const Int* const> labels, const Int* last) {
  const std::size_t count = labels.size() + (last != nullptr ? 1 : 0);
  const auto at = [&](std::size_t i) -> const Int& {
    return i < labels.size() ? *labels[i] : *last;
  };
  std::size_t i = 1;
  while (i < count && LabelIndex::below(at(i - 1), at(i))) ++i;
  if (i >= count) return std::nullopt;
  // Open addressing, at most half full; a slot holds a position + 1, 0 when empty.
  std::size_t slots = 16;
  while (slots < 2 * count) slots *= 2;
  std::vector<std::size_t> table(slots, 0);
  const std::size_t mask = slots - 1;
  for (std::size_t k = 0; k < count; ++k) {
    const Int& label = at(k);
    std::size_t slot = static_cast<std::size_t>(LabelIndex::hash(label) >> 20) & mask;
    for (; table[slot] != 0; slot = (slot + 1) & mask) {
      if (at(table[slot] - 1).equals(label)) return k;
    }
    table[slot] = k + 1;
  }
  return std::nullopt;
}

}  // namespace

void Parser::failOnDuplicateLabel() {
  std::vector<const Int*> labels;
  for (const Statement* statement : program_.statements()) {
    if (const Int* label = statement->label()) labels.push_back(label);
  }
  const std::optional<std::size_t> repeat =
      firstRepeat(labels, pendingLabel_ ? &*pendingLabel_ : nullptr);
  if (!repeat) return;
  const Int& value = *repeat < labels.size() ? *labels[*repeat] : *pendingLabel_;
  const std::size_t offset = labelOffsets_[*repeat];
  if (map_) map_->errorOffset = offset;
  throw ProgramParseException("Duplicate label " + value.toString(), offset);
}

void Parser::failAt(const Token& token, std::string message) {
  failOnDuplicateLabel();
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
  for (int i = 0; i < 3; ++i) advance();
  parseStatements();
  // Sorted, the labels show in one pass whether any repeats; only then is the first repeat in
  // source order looked for.
  program_.seal();
  if (program_.labelsRepeat()) failOnDuplicateLabel();
  std::vector<std::size_t>().swap(labelOffsets_);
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
  while (!current().isEnd()) {
    const std::size_t begin = current().offset();
    std::string_view comment;
    if (current().kind() == TokenKind::number) {
      pendingLabel_ = literalValue(current());
      labelOffsets_.push_back(current().offset());
      advance();
    }
    // The label stays pending until the statement that takes it is built (takeLabel).
    const auto takeLabel = [this] { return std::exchange(pendingLabel_, std::nullopt); };

    const Token keyword = current();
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
        program_.addStatement<NoteStatement>(takeLabel());
        break;
      case askKeyword: {
        advance();
        const Token& name = current();
        if (name.kind() != TokenKind::lowerWord) failFound("Expected identifier, but found ", name);
        program_.addStatement<AskStatement>(takeLabel(), variableNamed(name.text()));
        break;
      }
      case callKeyword: {
        // The expression, and the variables it names, come before the receiving variable.
        const Expression& expression = parseExpression();
        advance();
        const Token& name = current();
        if (name.kind() != TokenKind::lowerWord) failFound("Expected identifier, but found ", name);
        program_.addStatement<CallStatement>(takeLabel(), expression, variableNamed(name.text()));
        break;
      }
      case comeKeyword: {
        advance();
        const Token& from = current();
        if (from.kind() != TokenKind::upperWord || from.text() != "FROM") {
          failFound("Expected FROM, but found ", from);
        }
        const Expression& labelExpression = parseExpression();
        program_.addComeFrom(takeLabel(), labelExpression);
        break;
      }
      case tellKeyword: {
        tellItems_.clear();
        do {
          tellItems_.push_back(&parseExpression());
        } while (!endsStatement());
        program_.addStatement<TellStatement>(takeLabel(), std::span(tellItems_));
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
    advance();
  }
}

}  // namespace tarn
