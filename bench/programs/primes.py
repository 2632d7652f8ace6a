"""primes: how many primes lie below n, found by trial division."""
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
