"""modpow: b^e modulo m = 10^n + 61 with b = m // 7 and e = 1000003 n + 17, by squaring from
the lowest bit of e, printed modulo 1000000007."""

from tarn_io import decimal, power_of_ten, read_n, tell


def main():
    n = read_n()
    p = power_of_ten(n)
    m = p + 61
    b = m // 7
    e = 1000003 * n + 17
    r = 1
    while True:
        r = r * (1 + (b - 1) * (e % 2)) % m
        b = b * b % m
        e = e // 2
        if e <= 0:
            break
    tell(decimal(r % 1000000007))
    tell(10)


main()
