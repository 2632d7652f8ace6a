"""fib: the n-th Fibonacci number for n >= 1, printed in decimal."""

from tarn_io import decimal, read_n, tell


def main():
    n = read_n()
    a = 0
    b = 1
    i = 0
    while True:
        c = a + b
        a = b
        b = c
        i = i + 1
        if n - i <= 0:
            break
    tell(decimal(a))
    tell(10)


main()
