"""factorial: n factorial printed in decimal."""

from tarn_io import decimal, read_n, tell


def main():
    n = read_n()
    f = 1
    i = 1
    while True:
        f = f * i
        i = i + 1
        if n - i + 1 <= 0:
            break
    tell(decimal(f))
    tell(10)


main()
