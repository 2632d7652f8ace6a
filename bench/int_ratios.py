#!/usr/bin/env python3
"""Runs int_bench and prints, per operation and size, how many times slower Int is than GMP.

  int_ratios.py [--bench PATH] [--cpython] [--json FILE] [-- extra int_bench flags]

--cpython also runs int_cpython.py and adds the column tarn/CPython; --json reads the output of
an earlier `int_bench --benchmark_format=json` run instead of running int_bench.
"""

import argparse
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_BENCH = os.path.join(HERE, "..", "build", "release", "bench", "int_bench")


def bench_times(args):
    if args.json:
        with open(args.json) as f:
            report = json.load(f)
    else:
        command = [args.bench, "--benchmark_format=json"] + args.extra
        report = json.loads(subprocess.run(command, check=True, stdout=subprocess.PIPE).stdout)
    times = {}
    for entry in report["benchmarks"]:
        operation, library, size = entry["name"].split("/")[:3]
        scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[entry["time_unit"]]
        times[(operation, size, library)] = entry["cpu_time"] * scale
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bench", default=DEFAULT_BENCH)
    parser.add_argument("--json")
    parser.add_argument("--cpython", action="store_true")
    parser.add_argument("extra", nargs="*")
    args = parser.parse_args()
    times = bench_times(args)
    cpython = {}
    if args.cpython:
        output = subprocess.run([sys.executable, os.path.join(HERE, "int_cpython.py"), "--json"],
                                check=True, stdout=subprocess.PIPE).stdout
        cpython = json.loads(output)
    rows = []
    for (operation, size, library), tarn_time in times.items():
        if library != "Int" or (operation, size, "Gmp") not in times:
            continue
        row = [operation, size, f"{tarn_time:.0f}", f"{tarn_time / times[(operation, size, 'Gmp')]:.2f}"]
        if args.cpython:
            peer = cpython.get(f"{operation}/{size}")
            row.append(f"{tarn_time / peer:.2f}" if peer else "-")
        rows.append(row)
    header = ["operation", "size", "Int ns", "tarn/GMP"] + (["tarn/CPython"] if args.cpython else [])
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(len(header))]
    for row in [header] + rows:
        print("  ".join(cell.ljust(w) if i < 2 else cell.rjust(w)
                        for i, (cell, w) in enumerate(zip(row, widths))))


if __name__ == "__main__":
    main()
