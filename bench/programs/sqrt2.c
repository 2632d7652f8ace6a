/* sqrt2: floor(sqrt(2 * 10^(2n))) by Newton's iteration on integers, printed modulo
 * 1000000007. */
#include "common_gmp.h"

int main(void) {
  unsigned long n = read_n();
  mpz_t p, b, s, x, y, t, d;
  mpz_init_set_ui(p, 1);
  mpz_init_set_ui(b, 10);
  mpz_inits(s, x, y, t, d, NULL);
  power_of_ten(p, b, n);
  mpz_mul(s, p, p);
  mpz_mul_ui(s, s, 2);
  /* Starting above the root makes the estimates fall until they reach its floor; a start below
     would end the loop at once. */
  mpz_mul_ui(x, p, 2);
  int falling;
  do {
    mpz_fdiv_q(y, s, x);
    mpz_add(y, y, x);
    mpz_fdiv_q_2exp(y, y, 1);
    /* For n = 1, s is 200 and x goes 20, 15, 14, then y is 14 again and x stays. */
    falling = mpz_cmp(x, y) > 0;
    if (falling) mpz_set(x, y);
  } while (falling);
  mpz_fdiv_r_ui(x, x, 1000000007);
  decimal(t, x);
  tell(t);
  putchar('\n');
  mpz_clears(p, b, s, x, y, t, d, NULL);
  return 0;
}
