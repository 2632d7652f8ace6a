/* pow3: 3^n in full by repeated squaring from the top bit of n, printed modulo 1000000007. */
#include "common_gmp.h"

int main(void) {
  unsigned long n = read_n();
  unsigned long h = 1;
  do h = h * 2; while (2 * h <= n);
  mpz_t r, x, t;
  mpz_init_set_ui(r, 1);
  mpz_inits(x, t, NULL);
  do {
    mpz_mul(r, r, r);
    if (n / h % 2 == 1) mpz_mul_ui(r, r, 3);
    h = h / 2;
  } while (h > 0);
  mpz_fdiv_r_ui(x, r, 1000000007);
  decimal(t, x);
  tell(t);
  putchar('\n');
  mpz_clears(r, x, t, NULL);
  return 0;
}
