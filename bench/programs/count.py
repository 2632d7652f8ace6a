"""count: the sum of the whole numbers below n, printed in decimal."""

from tarn_io import decimal, read_n, tell


def main():
    n = read_n()
    s = 0
    i = 0
    while True:
        s = s + i
        i = i + 1
        if n - i <= 0:
            break
    tell(decimal(s))
    tell(10)


main()
