"""primes: how many primes lie below n, found by trial division."""

from tarn_io import decimal, read_n, tell


def sgn(x):
    return (x > 0) - (x < 0)


def main():
    n = read_n()
    count = 0
    c = 2
    while True:
        d = 2
        while c % d > 0 and c + 1 - d * d > 0:
            d = d + 1
        # c is prime exactly when the divisor search ran past the square root.
        count = count + (1 + sgn(d * d - c)) // 2
        c = c + 1
        if n - c <= 0:
            break
    tell(decimal(count))
    tell(10)


main()
