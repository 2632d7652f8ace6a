// What tarn-trace shows of values and statements: a long decimal by its ends and its length,
// worked out without the whole conversion and checked here against it, and statement texts that
// stay short whatever the length of their constants and strings.

#include "driver/trace/trace_text.h"

#include <gtest/gtest.h>

#include <string>

#include "bigint/int_number_theory.h"
#include "frontend/parse_program.h"

namespace tarn {
namespace {

std::string ends(const std::string& digits) {
  return digits.substr(0, 25) + "..." + digits.substr(digits.size() - 25) + " (" +
         std::to_string(digits.size()) + " digits)";
}

TEST(TraceText, LongDecimalsByTheirEndsAndLength) {
  // Around each power of ten the digit count changes, where a count from the bit length alone
  // would be off by one; and sizes across the point where the whole conversion stops.
  for (const int exponent : {59, 60, 61, 62, 100, 1000, 54321}) {
    const Int power = pow(Int(10), exponent);
    for (const Int& value : {power.subtractInt(1), power, power.addInt(1),
                             power.multiplyInt(7).addInt(3), Int(0).subtract(power)}) {
      const std::string whole = value.toString();
      const bool negative = value.isNegative();
      const std::string digits = negative ? whole.substr(1) : whole;
      const std::string expected =
          digits.size() <= 60 ? whole : (negative ? "-" : "") + ends(digits);
      EXPECT_EQ(valueText(value), expected) << whole.size() << " " << exponent;
    }
  }
  EXPECT_EQ(valueText(Int(6382657)), "6382657 \"Ada\"");
}

TEST(TraceText, StatementTextsShowLongConstantsAndStringsByWindows) {
  const std::string digits(5000, '7');
  const std::string letters(500, 'a');
  const std::string source = "CALL " + digits + " + 1 x TELL \"" + letters + "\" x";
  SourceMap map;
  const auto program = parseProgram(source, &map);
  const std::vector<std::string> texts = statementTexts(*program, source, map);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "CALL (" + ends(digits) + " + 1) x");
  EXPECT_EQ(texts[1], "TELL \"" + letters.substr(0, 57) + "...\" x");
}

}  // namespace
}  // namespace tarn
