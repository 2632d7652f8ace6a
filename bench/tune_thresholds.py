#!/usr/bin/env python3
"""Tunes the switch sizes of src/bigint/thresholds.h by measurement and rewrites the header.

  tune_thresholds.py [--only NAME] [--dry-run]

For each threshold in the header's tuned block, one at a time and the others as they stand, every
candidate value (the current one scaled by 1/2 .. 2) is written into the header, int_bench is
rebuilt in the release preset and timed (int_bench --huge-sizes) on the operation the threshold
switches, at sizes spread around the candidates; the candidate whose times, each over the best
time any candidate reached at that size, sum to the least is kept (so that no one size weighs
more than another).
The header is left with the chosen values (with --dry-run, as it was). Slow: a rebuild per
candidate. Run it on a quiet machine.

  tune_thresholds.py --crossover [--only NAME] [--dry-run]

The product switch sizes by crossover instead, without rebuilding: int_bench --methods times the
two methods on either side of each switch, called directly (the products inside them through the
dispatcher as it stands), at sizes from a third to three times the current value; each time is
the fastest of seven runs, taken in random order among the others so that a drift of the
machine's speed falls on all of them alike. The switch is put at the measured size that costs
least over all of them: the lower method's time below it and the upper method's from it on,
each over the faster of the two at that size, summed over the sizes. The upper method's cost can
step up and down with the size (the transform's lengths), so one size where it loses does not
move the switch past the sizes where it wins. The shapes that Toom-Cook does not take
(transformUnbalanced, transformShorter and their vector and portable forms) have no series here
and are left as they are.

The transform runs on vector units where the processor has them: tune transform and
transformSquare with TARN_CPU_DISABLE=all in the environment (int_bench passes it to the library),
and vectorTransform and vectorTransformSquare without it, each with --only. The portable build's
switches (portable...) are measured under Node, not here.
"""

import argparse
import json
import math
import os
import re
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
HEADER = os.path.join(ROOT, "src", "bigint", "thresholds.h")
BENCH = os.path.join(ROOT, "build", "release", "bench", "int_bench")
DECIMAL_PER_DIGIT = 32 * math.log10(2)

# threshold: (benchmark operation, digits of one operand for a threshold value t)
OPERATIONS = {
    "karatsuba": ("Multiply", lambda t: t / 2),
    "karatsubaSquare": ("Square", lambda t: t),
    "toom3": ("Multiply", lambda t: t / 2),
    "toom3Square": ("Square", lambda t: t),
    "toom4": ("Multiply", lambda t: t / 2),
    "toom4Square": ("Square", lambda t: t),
    "transform": ("Multiply", lambda t: t / 2),
    "transformSquare": ("Square", lambda t: t),
    "vectorTransform": ("Multiply", lambda t: t / 2),
    "vectorTransformSquare": ("Square", lambda t: t),
    "transformWrapped": ("ToString", lambda t: 4 * t),
    "newtonDivisor": ("DivMod", lambda t: t),
    "newtonQuotient": ("DivMod", lambda t: t),
    "newtonRepeated": ("ToString", lambda t: 4 * t),
    "recursiveDivisor": ("DivMod", lambda t: t),
    "recursiveQuotient": ("DivMod", lambda t: t),
    "recursiveBase": ("DivMod", lambda t: 8 * t),
    "reciprocalBase": ("DivMod", lambda t: 40 * t),
}
SCALES = [0.5, 0.7, 1.0, 1.4, 2.0, 2.8]

# threshold: (int_bench --methods series, lower method, upper method, whether the threshold is a
# sum of two operand lengths or the length of one)
CROSSOVERS = {
    "karatsuba": ("Multiply", "schoolbook", "karatsuba", True),
    "karatsubaSquare": ("Square", "schoolbook", "karatsuba", False),
    "toom3": ("Multiply", "karatsuba", "toom3", True),
    "toom3Square": ("Square", "karatsuba", "toom3", False),
    "toom4": ("Multiply", "toom3", "toom4", True),
    "toom4Square": ("Square", "toom3", "toom4", False),
    "transform": ("Multiply", "toom4", "transform", True),
    "transformSquare": ("Square", "toom4", "transform", False),
    "vectorTransform": ("Multiply", "toom4", "transform", True),
    "vectorTransformSquare": ("Square", "toom4", "transform", False),
}
CROSSOVER_SCALES = [1 / 3, 0.45, 0.6, 0.8, 1.0, 1.25, 1.6, 2.0, 2.5, 3.0]


def crossover(name, value):
    """The measured switch size for one threshold, after printing the times it rests on."""
    series, lower, upper, is_sum = CROSSOVERS[name]
    operand = value / 2 if is_sum else value
    sizes = sorted({max(16, round(operand * s)) for s in CROSSOVER_SCALES})
    out = subprocess.run([BENCH, "--methods=" + ",".join(map(str, sizes)),
                          f"--benchmark_filter=Method{series}/({lower}|{upper})/",
                          "--benchmark_format=json", "--benchmark_min_time=0.05",
                          "--benchmark_repetitions=7", "--benchmark_enable_random_interleaving=true"],
                         check=True, stdout=subprocess.PIPE).stdout
    best = {}
    for entry in json.loads(out)["benchmarks"]:
        if entry.get("run_type") == "aggregate":
            continue
        _, method, size = entry["name"].split("/")[:3]
        key = (method, int(size))
        best[key] = min(best.get(key, math.inf), entry["real_time"])
    for size in sizes:
        ratio = best[(upper, size)] / best[(lower, size)]
        print(f"{name}: {size} digits, {upper} / {lower} = {ratio:.3f}", flush=True)

    # A switch at s runs the lower method below s and the upper from s on; the cost of a switch
    # is its time over the faster method's, summed over the sizes (switching above every size
    # measured is a candidate too).
    def cost(switch):
        return sum(best[(lower if size < switch else upper, size)] /
                   min(best[(lower, size)], best[(upper, size)]) for size in sizes)
    chosen = min(sizes + [2 * sizes[-1]], key=cost)
    return 2 * chosen if is_sum else chosen


def read_values(text):
    return {m.group(1): int(m.group(2)) for m in
            re.finditer(r"inline constexpr std::size_t (\w+) = (\d+);", text)}


def write_values(text, values):
    for name, value in values.items():
        text = re.sub(rf"(inline constexpr std::size_t {name} = )\d+;", rf"\g<1>{value};", text)
    return text


def measure(operation, decimal_sizes):
    """The median time of the operation at each size, as a dict size -> ns."""
    subprocess.run(["cmake", "--build", "--preset", "release", "--target", "int_bench", "-j5"],
                   cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    sizes = ",".join(str(int(s)) for s in decimal_sizes)
    out = subprocess.run([BENCH, f"--huge-sizes={sizes}", f"--benchmark_filter=Huge{operation}/Int/",
                          "--benchmark_format=json", "--benchmark_min_time=0.1",
                          "--benchmark_repetitions=5"], check=True, stdout=subprocess.PIPE).stdout
    times = {}
    for entry in json.loads(out)["benchmarks"]:
        if entry.get("aggregate_name") == "median":
            times[entry["name"].split("/")[2].removesuffix("_median")] = entry["real_time"]
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--only", action="append")
    parser.add_argument("--dry-run", action="store_true")
    parser.add_argument("--crossover", action="store_true")
    args = parser.parse_args()
    with open(HEADER) as f:
        original = f.read()
    begin, end = original.index("// BEGIN TUNED"), original.index("// END TUNED")
    values = read_values(original[begin:end])
    try:
        for name in args.only or (list(CROSSOVERS) if args.crossover else list(values)):
            if args.crossover:
                # Built with the switches chosen so far, which the products inside the methods
                # go through.
                with open(HEADER, "w") as f:
                    f.write(original[:begin] + write_values(original[begin:end], values) +
                            original[end:])
                subprocess.run(["cmake", "--build", "--preset", "release", "--target",
                                "int_bench", "-j5"], cwd=ROOT, check=True,
                               stdout=subprocess.DEVNULL)
                values[name] = crossover(name, values[name])
                print(f"{name}: keeping {values[name]}", flush=True)
                continue
            if name not in OPERATIONS:
                # The unbalanced shapes have no benchmark series here; measured by hand.
                print(f"{name}: not tuned here, keeping {values[name]}", flush=True)
                continue
            operation, operand = OPERATIONS[name]
            candidates = sorted({max(8, round(values[name] * s)) for s in SCALES})
            sizes = sorted({operand(c) * DECIMAL_PER_DIGIT for c in candidates})
            timings = {}
            for c in candidates:
                trial = dict(values, **{name: c})
                with open(HEADER, "w") as f:
                    f.write(original[:begin] + write_values(original[begin:end], trial) +
                            original[end:])
                timings[c] = measure(operation, sizes)
            best = {size: min(t[size] for t in timings.values()) for size in timings[candidates[0]]}
            scores = {c: sum(t[size] / best[size] for size in best) for c, t in timings.items()}
            for c in candidates:
                print(f"{name} = {c}: {scores[c]:.3f} (relative time summed over {len(best)} sizes)",
                      flush=True)
            values[name] = min(scores, key=scores.get)
            print(f"{name}: keeping {values[name]}", flush=True)
    finally:
        final = original if args.dry_run else (
            original[:begin] + write_values(original[begin:end], values) + original[end:])
        with open(HEADER, "w") as f:
            f.write(final)


if __name__ == "__main__":
    main()
