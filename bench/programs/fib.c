/* fib: the n-th Fibonacci number for n >= 1, printed in decimal. */
#include "common_gmp.h"

int main(void) {
  unsigned long n = read_n();
  mpz_t a, b, c, t;
  mpz_init_set_ui(a, 0);
  mpz_init_set_ui(b, 1);
  mpz_inits(c, t, NULL);
  unsigned long i = 0;
  do {
    mpz_add(c, a, b);
    mpz_set(a, b);
    mpz_set(b, c);
    i = i + 1;
  } while (n > i);
  decimal(t, a);
  tell(t);
  putchar('\n');
  mpz_clears(a, b, c, t, NULL);
  return 0;
}
