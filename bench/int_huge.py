#!/usr/bin/env python3
"""Runs int_bench --huge and prints, per operation and size in decimal digits, Int over GMP.

  int_huge.py [--bench PATH] [--repetitions N] [--json FILE] [-- extra int_bench flags]

The times are medians over the repetitions of one run, both libraries in the same process. The
last columns are the growth exponents from 10^5 to 10^7 decimal digits (log of the time ratio
over log of the size ratio), for Int and for GMP, where both sizes were measured. Extra flags go
to int_bench, e.g. -- --huge-max=1000000 --huge-skip=DivMod:10000000. The library's huge products
use the hardware's threads unless TARN_THREADS says otherwise: set TARN_THREADS=1 for the
single-threaded table (GMP has one thread either way).
"""

import argparse
import json
import math
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_BENCH = os.path.join(HERE, "..", "build", "release", "bench", "int_bench")
SCALE = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}


def median_times(report):
    samples = {}
    for entry in report["benchmarks"]:
        if entry.get("run_type") == "aggregate":
            continue
        operation, library, size = entry["name"].split("/")[:3]
        samples.setdefault((operation, int(size), library), []).append(
            entry["real_time"] * SCALE[entry["time_unit"]])
    return {key: sorted(v)[len(v) // 2] for key, v in samples.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bench", default=DEFAULT_BENCH)
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--json")
    parser.add_argument("extra", nargs="*")
    args = parser.parse_args()
    if args.json:
        with open(args.json) as f:
            report = json.load(f)
    else:
        command = [args.bench, "--huge", "--benchmark_format=json", "--benchmark_min_time=0.2",
                   f"--benchmark_repetitions={args.repetitions}"] + args.extra
        report = json.loads(subprocess.run(command, check=True, stdout=subprocess.PIPE).stdout)
    times = median_times(report)
    operations = sorted({op for op, _, _ in times}, key=lambda op: list(times).index(
        next(k for k in times if k[0] == op)))
    sizes = sorted({size for _, size, _ in times})
    def label(size):
        exponent = math.floor(math.log10(size) + 1e-9)
        mantissa = size / 10 ** exponent
        return f"10^{exponent}" if mantissa == 1 else f"{mantissa:g}*10^{exponent}"
    header = ["operation"] + [label(s) for s in sizes] + ["exp Int", "exp GMP"]
    rows = []
    for op in operations:
        row = [op.removeprefix("BM_Huge")]
        for s in sizes:
            t, g = times.get((op, s, "Int")), times.get((op, s, "Gmp"))
            row.append(f"{t / g:.2f}" if t and g else "-")

        def exponent(library):
            low, high = times.get((op, 100000, library)), times.get((op, 10000000, library))
            return f"{math.log10(high / low) / 2:.2f}" if low and high else "-"
        row += [exponent("Int"), exponent("Gmp")]
        rows.append(row)
        rows.append(["  Int ms"] + [f"{times[(op, s, 'Int')] / 1e6:.3g}" if (op, s, "Int") in times
                                    else "-" for s in sizes] + ["", ""])
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(len(header))]
    for row in [header] + rows:
        print("  ".join(c.ljust(w) if i == 0 else c.rjust(w) for i, (c, w) in
                        enumerate(zip(row, widths))))


if __name__ == "__main__":
    main()
