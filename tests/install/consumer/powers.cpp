// Writes 2^100 and 100! in decimal, 2^100 divided by 3 with floor rounding, a gcd, a square root
// and a hashed lookup, and the failure of a text with a leading zero, using only the installed
// header and library.
#include <tarn/bigint/int.h>

// The library's internal check macro stays inside the library.
#ifdef TARN_CHECK
#error "<tarn/bigint/int.h> defines TARN_CHECK"
#endif

#include <iostream>
#include <unordered_map>

int main() {
  tarn::Int power = pow(tarn::Int(2), 100);
  std::cout << power << '\n';

  tarn::Int factorial = 1;
  for (int n = 2; n <= 100; ++n) factorial *= n;
  std::cout << factorial << '\n';

  const auto [quotient, remainder] = tarn::Int::divMod(-power, 3, tarn::Rounding::floor);
  std::cout << quotient << ' ' << remainder << '\n';

  std::unordered_map<tarn::Int, const char*> names{{factorial / power, "ratio"}};
  std::cout << gcd(factorial, power + 1LL) << ' ' << isqrt(power) << ' '
            << names.at(factorial / power) << '\n';

  try {
    tarn::Int("007");
    std::cout << "no exception\n";
  } catch (const tarn::IntException& e) {
    std::cout << e.message() << '\n';
  }
  return 0;
}
