#!/usr/bin/env python3
"""Runs the integer loops here on tarn, Debian's CPython and PyPy, in turn, and prints the median
wall times and tarn's ratio to each.

  run.py [--rounds R] [--n N] [--tarn PATH]

Each loop is a Tarn program <name>.tn with a Python twin <name>.py that writes the same bytes;
the runner checks that they do. A peer that is not installed is skipped.
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
LOOPS = {"square": 10000000}


def timed(command, stdin):
    start = time.perf_counter()
    done = subprocess.run(command, input=stdin, stdout=subprocess.PIPE, check=True)
    return time.perf_counter() - start, done.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--n", type=int)
    parser.add_argument("--tarn", default=os.path.join(ROOT, "build", "release", "src", "driver",
                                                       "tarn"))
    args = parser.parse_args()
    for name, default_n in LOOPS.items():
        stdin = f"{args.n or default_n}\n".encode()
        contestants = {"tarn": [args.tarn, os.path.join(HERE, name + ".tn")]}
        for peer, interpreter in (("CPython", "/usr/bin/python3"), ("PyPy", "/usr/bin/pypy3")):
            if os.path.exists(interpreter):
                contestants[peer] = [interpreter, os.path.join(HERE, name + ".py")]
        times = {who: [] for who in contestants}
        expected = None
        for _ in range(args.rounds):
            for who, command in contestants.items():
                seconds, output = timed(command, stdin)
                if expected is None:
                    expected = output
                elif output != expected:
                    sys.exit(f"{name}: {who} wrote {output!r}, expected {expected!r}")
                times[who].append(seconds)
        medians = {who: statistics.median(t) for who, t in times.items()}
        row = "  ".join(f"{who} {m:.3f} s" for who, m in medians.items())
        ratios = "  ".join(f"tarn/{who} {medians['tarn'] / m:.2f}" for who, m in medians.items()
                           if who != "tarn")
        print(f"{name}: {row}  {ratios}")


if __name__ == "__main__":
    main()
