"""pidigits: the first n digits of pi by the unbounded spigot, ten a line."""
import sys

from tarn_io import decimal, read_n, tell


def main():
    n = read_n()
    out = sys.stdout.buffer
    acc = 0
    den = 1
    num = 1
    k = 0
    i = 0
    while True:
        k = k + 1
        kk = k * 2 + 1
        acc = acc + num * 2
        acc = acc * kk
        den = den * kk
        num = num * k
        if num - acc > 0:
            continue
        q = (num * 3 + acc) // den
        if (num * 4 + acc) // den - q > 0:
            continue
        out.write(bytes((48 + q,)))
        i = i + 1
        if i % 10 <= 0:
            out.write(b"\t:")
            tell(decimal(i))
            tell(10)
        acc = (acc - den * q) * 10
        num = num * 10
        if n - i <= 0:
            break
    r = n % 10
    if r > 0:
        j = 10 - r
        while True:
            out.write(b" ")
            j = j - 1
            if j <= 0:
                break
        out.write(b"\t:")
        tell(decimal(n))
        tell(10)


main()
