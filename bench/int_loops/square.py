"""square: n squares of the numbers from 2^70 up, each one just past 128 bits; prints the last
square in decimal, as square.tn does."""

import sys


def main():
    n = int(sys.stdin.readline())
    i = 1180591620717411303424
    e = i + n
    while True:
        p = i * i
        i = i + 1
        if e - i <= 0:
            break
    sys.stdout.write(str(p) + "\n")


main()
