"""sqrt2: floor(sqrt(2 * 10^(2n))) by Newton's iteration on integers, printed modulo
1000000007."""

from tarn_io import decimal, power_of_ten, read_n, tell


def main():
    n = read_n()
    p = power_of_ten(n)
    s = 2 * p * p
    x = 2 * p
    while True:
        y = (x + s // x) // 2
        falling = x > y
        if falling:
            x = y
        if not falling:
            break
    tell(decimal(x % 1000000007))
    tell(10)


main()
