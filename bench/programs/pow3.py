"""pow3: 3^n in full by repeated squaring from the top bit of n, printed modulo 1000000007."""

from tarn_io import decimal, read_n, tell


def main():
    n = read_n()
    h = 1
    while True:
        h = h * 2
        if 2 * h > n:
            break
    r = 1
    while True:
        r = r * r * (1 + 2 * (n // h % 2))
        h = h // 2
        if h <= 0:
            break
    tell(decimal(r % 1000000007))
    tell(10)


main()
