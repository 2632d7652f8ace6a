// Writes 2^100 and 100! in decimal, and 2^100 divided by 3 with floor rounding, using only
// the installed header and library.
#include <iostream>

#include "bigint/int.h"

int main() {
  tarn::Int power = tarn::Int::one;
  for (int i = 0; i < 100; ++i) power = power.multiply(tarn::Int::two);
  std::cout << power.toString() << '\n';

  tarn::Int factorial = tarn::Int::one;
  for (std::int32_t n = 2; n <= 100; ++n) factorial = factorial.multiplyInt(n);
  std::cout << factorial.toString() << '\n';

  tarn::Int remainder;
  tarn::Int quotient =
      tarn::Int::divMod(power.negate(), tarn::Int(3), remainder, tarn::Rounding::floor);
  std::cout << quotient.toString() << ' ' << remainder.toString() << '\n';

  try {
    tarn::Int("007");
    std::cout << "no exception\n";
  } catch (const tarn::IntException& e) {
    std::cout << e.message() << '\n';
  }
  return 0;
}
