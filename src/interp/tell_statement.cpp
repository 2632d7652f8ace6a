#include "interp/tell_statement.h"

#include <cstring>

#include "interp/exceptions.h"
#include "interp/execution_context.h"
#include "interp/expression.h"
#include "interp/variable.h"

namespace tarn {

namespace {

constexpr char formFeed = '\x0C';

// Writes the bytes, carrying out BLANK instead of writing each form feed.
void writeBytes(ProgramIo& io, const char* bytes, std::size_t count) {
  const char* end = bytes + count;
  for (;;) {
    const char* feed = static_cast<const char*>(
        std::memchr(bytes, formFeed, static_cast<std::size_t>(end - bytes)));
    const char* pieceEnd = feed != nullptr ? feed : end;
    if (pieceEnd != bytes) io.writeOutput(bytes, static_cast<std::size_t>(pieceEnd - bytes));
    if (feed == nullptr) return;
    io.performBlank();
    bytes = feed + 1;
  }
}

// The digits below the sign digit as bytes, least significant first, without the zero bytes at
// the most significant end. Returns the byte count. A value -2^(32k) has only zero bytes and so
// writes nothing.
std::size_t valueBytes(const Int& value, char* bytes) {
  const Digit* digits = value.digits();
  std::size_t count = 4 * static_cast<std::size_t>(value.digitCount());
  for (std::size_t i = 0; i < count; ++i) {
    bytes[i] = static_cast<char>(digits[i / 4] >> (8 * (i % 4)));
  }
  while (count != 0 && bytes[count - 1] == 0) --count;
  return count;
}

}  // namespace

TellStatement::TellStatement(Statement* previous, std::optional<Int> label,
                             std::vector<const Expression*> items)
    : Statement(Kind::tell, previous, std::move(label)), items_(std::move(items)) {
  code_.reserve(items_.size());
  for (const Expression* item : items_) code_.emplace_back(*item);
}

void TellStatement::execute(ExecutionContext& context) {
  Int value;
  for (const Code& code : code_) {
    if (const Variable* missing = code.evaluate(value)) [[unlikely]] {
      throw UninitialisedVariableException(missing->name());
    }
    if (value.isZero()) continue;
    if (value.digitCount() == 1) {
      char bytes[4];
      writeBytes(context.io(), bytes, valueBytes(value, bytes));
    } else {
      std::string& bytes = context.scratch();
      bytes.resize(4 * static_cast<std::size_t>(value.digitCount()));
      writeBytes(context.io(), bytes.data(), valueBytes(value, bytes.data()));
    }
  }
}

std::string TellStatement::bodyText() const {
  std::string text = "TELL";
  for (const Expression* item : items_) {
    text += ' ';
    text += item->toString();
  }
  return text;
}

}  // namespace tarn
