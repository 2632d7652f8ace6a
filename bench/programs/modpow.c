/* modpow: b^e modulo m = 10^n + 61 with b = m / 7 and e = 1000003 n + 17, by squaring from
 * the lowest bit of e, printed modulo 1000000007. */
#include "common_gmp.h"

int main(void) {
  unsigned long n = read_n();
  mpz_t p, b, m, r, x, t;
  mpz_init_set_ui(p, 1);
  mpz_init_set_ui(b, 10);
  mpz_inits(m, r, x, t, NULL);
  power_of_ten(p, b, n);
  mpz_add_ui(m, p, 61);
  mpz_fdiv_q_ui(b, m, 7);
  unsigned long e = 1000003 * n + 17;
  mpz_set_ui(r, 1);
  do {
    if (e % 2 == 1) mpz_mul(r, r, b);
    mpz_fdiv_r(r, r, m);
    mpz_mul(b, b, b);
    mpz_fdiv_r(b, b, m);
    e = e / 2;
  } while (e > 0);
  mpz_fdiv_r_ui(x, r, 1000000007);
  decimal(t, x);
  tell(t);
  putchar('\n');
  mpz_clears(p, b, m, r, x, t, NULL);
  return 0;
}
