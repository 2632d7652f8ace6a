/* factorial: n factorial printed in decimal. */
#include "common_gmp.h"

/* Multiplies f in place by 1 up to n; for n = 0 the single pass still leaves 1. */
int main(void) {
  unsigned long n = read_n();
  mpz_t f, t;
  mpz_init_set_ui(f, 1);
  mpz_init(t);
  unsigned long i = 1;
  do {
    mpz_mul_ui(f, f, i);
    i = i + 1;
  } while (n + 1 > i);
  decimal(t, f);
  tell(t);
  putchar('\n');
  mpz_clears(f, t, NULL);
  return 0;
}
