"""fib: the n-th Fibonacci number for n >= 1, printed in decimal."""
import sys


def read_n():
    # The input line as a base-256 number, first byte lowest, then its decimal digits peeled
    # off the low end, exactly as the Tarn prologue does it.
    v = int.from_bytes(sys.stdin.buffer.readline().rstrip(b"\r\n"), "little")
    n = 0
    while True:
        n = n * 10 + v % 256 - 48
        v = v // 256
        if v <= 0:
            return n


def tell(value):
    # What TELL writes for a positive value: its base-256 digits, lowest first.
    sys.stdout.buffer.write(value.to_bytes((value.bit_length() + 7) // 8, "little"))


def decimal(x):
    # The decimal text of x >= 0 as a number whose lowest byte is the first character.
    t = 0
    while True:
        t = t * 256 + 48 + x % 10
        x = x // 10
        if x <= 0:
            return t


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
