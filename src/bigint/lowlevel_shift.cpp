// Shifts of digit arrays by 0 to 31 bits.

#include <cstdint>

#include "bigint/check.h"
#include "bigint/lowlevel.h"
#include "bigint/lowlevel_internal.h"

namespace tarn::lowlevel {

Digit shiftLeftBits(Digit* r, const Digit* a, unsigned s, std::size_t n) noexcept {
  TARN_CHECK("lowlevel", s <= 31);
  if (s == 0) {
    copyDigits(r, a, n);
    return 0;
  }
  if (n == 0) return 0;
  const unsigned back = 32 - s;
  // Ascending; the previous input digit is kept in a register because r[i-1] may already have
  // overwritten it.
  Digit prev = 0;
  std::size_t i = 0;
  if constexpr (littleEndian) {
    std::uint64_t prev64 = 0;
    for (; i + 2 <= n; i += 2) {
      const std::uint64_t x = load64(a + i);
      store64(r + i, (x << s) | (prev64 >> (64 - s)));
      prev64 = x;
    }
    prev = static_cast<Digit>(prev64 >> 32);
  }
  for (; i < n; ++i) {
    const Digit x = a[i];
    r[i] = (x << s) | (prev >> back);
    prev = x;
  }
  return prev >> back;
}

Digit shiftRightBits(Digit* r, const Digit* a, unsigned s, std::size_t n) noexcept {
  TARN_CHECK("lowlevel", s <= 31);
  if (s == 0) {
    copyDigits(r, a, n);
    return 0;
  }
  if (n == 0) return 0;
  const unsigned back = 32 - s;
  const Digit out = a[0] << back;
  // Descending; the previous (higher) input digit is kept in a register.
  std::size_t i = n;
  if constexpr (littleEndian) {
    std::uint64_t prev64 = 0;
    while (i >= 2) {
      i -= 2;
      const std::uint64_t x = load64(a + i);
      store64(r + i, (x >> s) | (prev64 << (64 - s)));
      prev64 = x;
    }
    if (i == 1) r[0] = (a[0] >> s) | (static_cast<Digit>(prev64) << back);
    return out;
  }
  Digit prev = 0;
  while (i > 0) {
    --i;
    const Digit x = a[i];
    r[i] = (x >> s) | (prev << back);
    prev = x;
  }
  return out;
}

}  // namespace tarn::lowlevel
