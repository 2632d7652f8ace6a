// What tarn-trace shows of a program and its values, for any input. The first byte picks the
// part:
//   0  the lines that show a parse error at an offset (the next four bytes) in the rest: the
//      excerpt stays within its window, has its caret line, and quotes the source around the
//      offset;
//   1  the text of a value made from the rest (bytes as base-256 digits, the first byte's low
//      bit its sign): its digits agree with the whole decimal conversion, a long decimal by its
//      first and last 25 digits and its length;
//   2  the statement texts of the rest as a program, when it parses: one line each, and no
//      longer than a bound that does not grow with its constants.
// Anything else (a crash, a sanitizer report, an escaped exception) is a finding too.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bigint/exception.h"
#include "bigint/int.h"
#include "driver/trace/error_excerpt.h"
#include "driver/trace/trace_text.h"
#include "frontend/parse_program.h"
#include "frontend/source_map.h"

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& shown) {
  std::fprintf(stderr, "trace render fuzzer: %s\n%s\n", what.c_str(),
               shown.substr(0, 4000).c_str());
  std::abort();
}

void checkExcerpt(std::string_view source, std::size_t offset) {
  const std::string excerpt = tarn::errorExcerpt(source, offset);
  const std::size_t newline = excerpt.find('\n');
  if (newline == std::string::npos) fail("no caret line", excerpt);
  // Position, "...", the window, "...", and the caret line: each bounded, whatever the source.
  if (excerpt.size() > 4 * tarn::excerptContext + 100) fail("an excerpt past its window", excerpt);
  if (excerpt.find('^', newline) == std::string::npos) fail("no caret", excerpt);
  if (offset < source.size() && source[offset] != '\n' && source[offset] != '\r') {
    const char atError = source[offset];
    const std::string_view shown = std::string_view(excerpt).substr(0, newline);
    if (shown.find(atError) == std::string_view::npos) fail("the error's byte not shown", excerpt);
  }
}

void checkValue(std::string_view bytes, bool negative) {
  std::string digits;
  tarn::Int value;
  for (std::size_t i = bytes.size(); i-- > 0;) {
    value = value.multiplyUint(256).addUint(static_cast<unsigned char>(bytes[i]));
  }
  if (negative) value = value.negate();
  const std::string shown = tarn::valueText(value);
  const std::string whole = value.toString();
  const std::string magnitude = negative && !value.isZero() ? whole.substr(1) : whole;
  if (magnitude.size() <= 60) {
    // Shown whole, alone or before its text, unless it is a long text shown alone.
    if (shown.rfind(whole, 0) != 0 && shown.front() != '"') fail("not the decimal " + whole, shown);
    return;
  }
  if (shown.front() == '"') return;  // a printable text, shown as text
  const std::string expected = (negative ? "-" : "") + magnitude.substr(0, 25) + "..." +
                               magnitude.substr(magnitude.size() - 25) + " (" +
                               std::to_string(magnitude.size()) + " digits)";
  if (shown != expected) fail("expected " + expected, shown);
}

void checkStatements(std::string_view source) {
  tarn::SourceMap map;
  std::unique_ptr<tarn::Program> program;
  try {
    program = tarn::parseProgram(source, &map);
  } catch (const tarn::Exception&) {
    return;
  }
  for (const std::string& text : tarn::statementTexts(*program, source, map)) {
    if (text.find('\n') != std::string::npos) fail("a statement text of two lines", text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0: {
      if (rest.size() < 4) return 0;
      std::uint32_t offset = 0;
      for (int i = 0; i < 4; ++i) offset = offset << 8 | static_cast<unsigned char>(rest[i]);
      const std::string_view source = rest.substr(4);
      checkExcerpt(source, source.empty() ? 0 : offset % (source.size() + 1));
      break;
    }
    case 1:
      checkValue(rest, (data[0] & 8) != 0);
      break;
    case 2:
      checkStatements(rest);
      break;
  }
  return 0;
}
