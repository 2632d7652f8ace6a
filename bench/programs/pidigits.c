/* pidigits: the first n digits of pi by the unbounded spigot, ten a line. */
#include "common_gmp.h"

/* Folds one series term per pass into acc, num and den, and prints a digit once the estimates q
   and q4 agree on it. */
int main(void) {
  unsigned long n = read_n();
  mpz_t acc, den, num, q, q4, tmp;
  mpz_init_set_ui(acc, 0);
  mpz_init_set_ui(den, 1);
  mpz_init_set_ui(num, 1);
  mpz_inits(q, q4, tmp, NULL);
  unsigned long k = 0, i = 0;
  for (;;) {
    k = k + 1;
    unsigned long kk = k * 2 + 1;
    mpz_addmul_ui(acc, num, 2);
    mpz_mul_ui(acc, acc, kk);
    mpz_mul_ui(den, den, kk);
    mpz_mul_ui(num, num, k);
    if (mpz_cmp(num, acc) > 0) continue;
    mpz_mul_ui(tmp, num, 3);
    mpz_add(tmp, tmp, acc);
    mpz_fdiv_q(q, tmp, den);
    mpz_mul_ui(tmp, num, 4);
    mpz_add(tmp, tmp, acc);
    mpz_fdiv_q(q4, tmp, den);
    if (mpz_cmp(q4, q) != 0) continue;
    unsigned long digit = mpz_get_ui(q);
    putchar((int)('0' + digit));
    i = i + 1;
    if (i % 10 == 0) printf("\t:%lu\n", i);
    /* Takes out the printed digit and scales by ten: after the first 3, acc goes 6 - 3 * 3 = -3,
       then -30, so acc can be negative. */
    mpz_submul_ui(acc, den, digit);
    mpz_mul_ui(acc, acc, 10);
    mpz_mul_ui(num, num, 10);
    if (i >= n) break;
  }
  if (n % 10 != 0) printf("%*s\t:%lu\n", (int)(10 - n % 10), "", n);
  mpz_clears(acc, den, num, q, q4, tmp, NULL);
  return 0;
}
