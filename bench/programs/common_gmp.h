/* Shared by the GMP programs: reading n and writing a number the way the Tarn programs do. */
#ifndef BENCH_COMMON_GMP_H
#define BENCH_COMMON_GMP_H

#include <gmp.h>
#include <stdio.h>
#include <stdlib.h>

static inline unsigned long read_n(void) {
  char line[64];
  if (!fgets(line, sizeof line, stdin)) return 0;
  return strtoul(line, NULL, 10);
}

/* What TELL writes for a positive value: its base-256 digits, lowest first. */
static inline void tell(const mpz_t value) {
  size_t count = 0;
  unsigned char* bytes = mpz_export(NULL, &count, -1, 1, 0, 0, value);
  fwrite(bytes, 1, count, stdout);
  free(bytes);
}

/* The decimal text of x >= 0 as a number whose lowest byte is the first character, peeled one
 * digit at a time with floor division by 10, as the Tarn and Python programs do. x is used up. */
static inline void decimal(mpz_t t, mpz_t x) {
  mpz_set_ui(t, 0);
  do {
    unsigned long digit = mpz_fdiv_q_ui(x, x, 10);
    mpz_mul_ui(t, t, 256);
    mpz_add_ui(t, t, 48 + digit);
  } while (mpz_sgn(x) > 0);
}

/* p = 10^n by squaring from the lowest bit of n, the order in which the Tarn programs build it;
 * p enters as 1 and b as 10, and b is left holding a power of ten beyond it. */
static inline void power_of_ten(mpz_t p, mpz_t b, unsigned long n) {
  do {
    if (n % 2 == 1) mpz_mul(p, p, b);
    mpz_mul(b, b, b);
    n = n / 2;
  } while (n > 0);
}

#endif
