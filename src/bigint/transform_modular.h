#pragma once

// Plain arithmetic modulo a word-size prime, for the constants of the transforms (roots, inverses,
// scale factors): exact through a 128-bit intermediate and a division, too slow for the
// transforms' own loops.

#include <cstdint>

#if defined(__SIZEOF_INT128__)
namespace tarn::multiply::modular {

__extension__ typedef unsigned __int128 U128;

inline std::uint64_t mulMod(std::uint64_t x, std::uint64_t y, std::uint64_t p) noexcept {
  return static_cast<std::uint64_t>(static_cast<U128>(x) * y % p);
}

inline std::uint64_t powMod(std::uint64_t x, std::uint64_t e, std::uint64_t p) noexcept {
  std::uint64_t result = 1;
  for (; e != 0; e >>= 1, x = mulMod(x, x, p)) {
    if (e & 1) result = mulMod(result, x, p);
  }
  return result;
}

// 1 / x mod the prime p, for x not a multiple of p (Fermat).
inline std::uint64_t inverseMod(std::uint64_t x, std::uint64_t p) noexcept {
  return powMod(x % p, p - 2, p);
}

}  // namespace tarn::multiply::modular
#endif
