#!/usr/bin/env python3
"""Times the operations of int_bench on CPython's int, at the same sizes.

  int_cpython.py [--json] [--min-time SECONDS]

prints one line per benchmark with the time of one operation, or with --json a JSON object that
maps each benchmark name (BM_Multiply/1000, ...) to nanoseconds, for int_ratios.py --cpython.
Sizes count 32-bit digits, except for BM_ToString and BM_FromString, whose sizes count decimal
digits, as in int_bench.
"""

import argparse
import json
import random
import sys
import timeit

BALANCED = [2, 10, 100, 1000, 10000]
DECIMAL = [100, 1000, 10000]


def random_digits(count, salt):
    # A number of exactly `count` 32-bit digits; the values differ from int_bench's (another
    # generator), but the sizes, which decide the cost, are the same.
    generator = random.Random(count * 7919 + salt)
    value = generator.getrandbits(32 * count)
    return value | (1 << (32 * count - 1))


def random_decimal(count, salt):
    generator = random.Random(count * 104729 + salt)
    text = "".join(generator.choice("0123456789") for _ in range(count))
    return "7" + text[1:] if text[0] == "0" else text


def cases():
    for n in BALANCED:
        yield "BM_Add", str(n), "x + y", random_digits(n, 1), random_digits(n, 2)
    for n in BALANCED:
        yield "BM_Subtract", str(n), "x - y", random_digits(n, 1), random_digits(n, 2)
    for n in BALANCED:
        yield "BM_Multiply", str(n), "x * y", random_digits(n, 1), random_digits(n, 2)
    yield "BM_Multiply", "1000x10", "x * y", random_digits(1000, 1), random_digits(10, 2)
    for n in BALANCED:
        yield "BM_Square", str(n), "x * x", random_digits(n, 1), None
    for n in BALANCED:
        yield "BM_DivMod", str(n), "divmod(x, y)", random_digits(2 * n, 3), random_digits(n, 4)
    for n in BALANCED:
        yield "BM_DivModDigit", str(n), "divmod(x, y)", random_digits(n, 3), random_digits(1, 4)
    for n in DECIMAL:
        yield "BM_ToString", str(n), "str(x)", int(random_decimal(n, 5)), None
    for n in DECIMAL:
        yield "BM_FromString", str(n), "int(x)", random_decimal(n, 6), None


def measure(statement, x, y, min_time):
    timer = timeit.Timer(statement, globals={"x": x, "y": y})
    number, _ = timer.autorange()
    while True:
        best = min(timer.repeat(repeat=3, number=number))
        if best >= min_time:
            return best / number * 1e9
        number *= 2


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--json", action="store_true")
    parser.add_argument("--min-time", type=float, default=0.1)
    args = parser.parse_args()
    sys.set_int_max_str_digits(0)
    results = {}
    for operation, size, statement, x, y in cases():
        results[f"{operation}/{size}"] = measure(statement, x, y, args.min_time)
        if not args.json:
            print(f"{operation + '/CPython/' + size:<30} {results[operation + '/' + size]:14.1f} ns")
    if args.json:
        json.dump(results, sys.stdout, indent=1)
        print()


if __name__ == "__main__":
    main()
