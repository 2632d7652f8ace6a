// std::format with Int against std::format with long long, for the integer specifications;
// built by check_formatter.sh with a standard library that has <format>.

#include <format>
#include <iostream>
#include <string>

#include "bigint/int.h"

// Formats each value once as an Int and once as a long long, so the standard library supplies the
// expected text; mismatches are printed and counted, and any failure makes the exit status 1.
int main() {
  using tarn::Int;
  int failures = 0;
  const auto check = [&](const std::string& got, const std::string& want) {
    if (got != want) {
      std::cout << "got \"" << got << "\", want \"" << want << "\"\n";
      ++failures;
    }
  };
  for (const long long v : {0LL, 7LL, -7LL, 255LL, -4096LL, 123456789LL, -9223372036854775807LL}) {
    check(std::format("{}|{:d}", Int(v), Int(v)), std::format("{}|{:d}", v, v));
    // The width of 10 includes sign and prefix: 255 gives 0x000000ff, -7 gives -0x0000007.
    check(std::format("{:#010x}", Int(v)), std::format("{:#010x}", v));
    check(std::format("{:*^40b}", Int(v)), std::format("{:*^40b}", v));
    check(std::format("{:+#o}", Int(v)), std::format("{:+#o}", v));
    check(std::format("{: 6d}", Int(v)), std::format("{: 6d}", v));
    check(std::format("{:<#8X}", Int(v)), std::format("{:<#8X}", v));
    check(std::format("{:06}", Int(v)), std::format("{:06}", v));
  }
  // 2^100 is beyond long long, so the expected text is built by hand: 100 / 4 = 25 zero hex digits
  // after the 1.
  check(std::format("{:x}", Int(1) << 100), "1" + std::string(25, '0'));
  try {
    const Int one = 1;
    // std::format would reject a bad literal specification at compile time; vformat parses it at
    // run time, so the exception can be caught.
    static_cast<void>(std::vformat("{:q}", std::make_format_args(one)));
    std::cout << "{:q} was accepted\n";
    ++failures;
  } catch (const std::format_error&) {
  }
  std::cout << (failures == 0 ? "std::formatter<tarn::Int> OK\n"
                              : "std::formatter<tarn::Int> FAILED\n");
  return failures == 0 ? 0 : 1;
}
