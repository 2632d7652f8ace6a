"""What the Tarn benchmark programs do with input and output, in Python: read n from a line
of decimal digits, write a value as TELL does, and turn a number into its decimal text the
way the Tarn programs build it. Every CPython peer imports these, so all run the same code."""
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


def power_of_ten(n):
    # 10^n by squaring from the lowest bit of n, the order in which the Tarn programs build it.
    p = 1
    b = 10
    while True:
        if n % 2 == 1:
            p = p * b
        b = b * b
        n = n // 2
        if n <= 0:
            return p


def decimal(x):
    # The decimal text of x >= 0 as a number whose lowest byte is the first character.
    t = 0
    while True:
        t = t * 256 + 48 + x % 10
        x = x // 10
        if x <= 0:
            return t
