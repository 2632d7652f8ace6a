// Bitwise operations, copying, clearing and comparison of digit arrays.

#include <cstring>

#include "bigint/lowlevel.h"

namespace tarn::lowlevel {

// ---------------------------------------------------------------------------------------------
// Bitwise, copy, clear

void andDigits(Digit* r, const Digit* a, const Digit* b, std::size_t n) noexcept {
  for (std::size_t i = 0; i < n; ++i) r[i] = a[i] & b[i];
}

void orDigits(Digit* r, const Digit* a, const Digit* b, std::size_t n) noexcept {
  for (std::size_t i = 0; i < n; ++i) r[i] = a[i] | b[i];
}

void xorDigits(Digit* r, const Digit* a, const Digit* b, std::size_t n) noexcept {
  for (std::size_t i = 0; i < n; ++i) r[i] = a[i] ^ b[i];
}

void notDigits(Digit* r, const Digit* a, std::size_t n) noexcept {
  for (std::size_t i = 0; i < n; ++i) r[i] = ~a[i];
}

void copyDigits(Digit* r, const Digit* a, std::size_t n) noexcept {
  // memmove gives the ascending copy's result for the identical array and for a result below
  // the input; memcpy would not be allowed for r == a.
  if (n != 0 && r != a) std::memmove(r, a, n * sizeof(Digit));
}

void zeroDigits(Digit* a, std::size_t n) noexcept {
  if (n == 0) return;
  std::memset(a, 0, n * sizeof(Digit));
  // Compiler barrier. Temporary digit arrays are cleared with this routine just before they are
  // released (the library's rule for scratch storage); to an optimiser such a store is dead, and
  // with the routine inlined (for instance under link-time optimisation) it could remove the
  // memset. The empty asm statement claims to read the array through the pointer and to clobber
  // memory, so the stores must happen. It emits no instruction.
#if defined(__GNUC__) || defined(__clang__)
  __asm__ __volatile__("" : : "r"(a) : "memory");
#else
  volatile Digit* v = a;
  for (std::size_t i = 0; i < n; ++i) v[i] = 0;
#endif
}

// ---------------------------------------------------------------------------------------------
// Comparison and lengths

int compareDigits(const Digit* a, const Digit* b, std::size_t n) noexcept {
  while (n > 0) {
    --n;
    if (a[n] != b[n]) return a[n] > b[n] ? 1 : -1;
  }
  return 0;
}

int compareToFill(const Digit* a, Digit w, std::size_t n) noexcept {
  while (n > 0) {
    --n;
    if (a[n] != w) return a[n] > w ? 1 : -1;
  }
  return 0;
}

int compareFillTo(Digit w, const Digit* a, std::size_t n) noexcept {
  return -compareToFill(a, w, n);
}

bool equalDigits(const Digit* a, const Digit* b, std::size_t n) noexcept {
  return n == 0 || std::memcmp(a, b, n * sizeof(Digit)) == 0;
}

bool allZero(const Digit* a, std::size_t n) noexcept {
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != 0) return false;
  return true;
}

std::size_t trimmedLength(const Digit* a, Digit w, std::size_t n) noexcept {
  while (n > 0 && a[n - 1] == w) --n;
  return n;
}

}  // namespace tarn::lowlevel
