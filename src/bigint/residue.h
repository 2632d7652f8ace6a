#pragma once

// Residues of digit arrays modulo a few primes below 2^32, for the internal checks of the fast
// products and divisions: a product or a quotient that is wrong anywhere changes its residues
// with overwhelming probability, and the check costs one pass over the digits where a schoolbook
// recomputation would cost the square of their number.

#include <cstddef>
#include <cstdint>

#include "bigint/digit.h"

namespace tarn::residue {

inline constexpr std::uint32_t checkPrimes[] = {4294967291u, 4294967279u, 4294967231u};

// a (n digits) mod p, by Horner's rule from the top digit.
inline std::uint64_t of(const Digit* a, std::size_t n, std::uint64_t p) noexcept {
  std::uint64_t x = 0;
  for (std::size_t i = n; i-- > 0;) x = ((x << 32) | a[i]) % p;
  return x;
}

// Whether r (rn digits) and a * b agree modulo every check prime.
inline bool productAgrees(const Digit* r, std::size_t rn, const Digit* a, std::size_t an,
                          const Digit* b, std::size_t bn) noexcept {
  for (std::uint64_t p : checkPrimes) {
    if (of(r, rn, p) != of(a, an, p) * of(b, bn, p) % p) return false;
  }
  return true;
}

// Whether u (un digits) and q * v + rem agree modulo every check prime.
inline bool divisionAgrees(const Digit* u, std::size_t un, const Digit* q, std::size_t qn,
                           const Digit* v, std::size_t vn, const Digit* rem,
                           std::size_t rn) noexcept {
  for (std::uint64_t p : checkPrimes) {
    if (of(u, un, p) != (of(q, qn, p) * of(v, vn, p) + of(rem, rn, p)) % p) return false;
  }
  return true;
}

}  // namespace tarn::residue
