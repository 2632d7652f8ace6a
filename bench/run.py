#!/usr/bin/env python3
"""Runs the whole-program workloads on tarn and its peers and prints their times side by side.

  run.py [--rounds R] [--only WORKLOAD] [--quick] [--tarn PATH]

Each workload is a Tarn program in programs/ (or generated from there) with a Python program of
the same algorithm, for the loop workloads a Lua program (run by Lua 5.4, and by LuaJIT with and
without its compiler; a peer whose interpreter is missing is skipped) and, for the big-number
workloads, a C program on GMP. The runner builds the C programs, runs the contestants
alternately (tarn, CPython, Lua, ..., tarn, ...) for R rounds, checks that every run of every
contestant wrote the same bytes, and prints the median wall times, the ratios of tarn's time to
each peer's, and each contestant's peak resident set size. --quick uses small sizes and one
round, and serves as a smoke test: it fails when an output differs or a program fails.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PROGRAMS = os.path.join(HERE, "programs")
DEFAULT_TARN = os.path.join(ROOT, "build", "release", "src", "driver", "tarn")

# name: (source stem, whether generated, GMP peer, default n, quick n). The default sizes make
# the CPython program take about one second; the COME FROM and large-source workloads are sized
# for tarn instead, since their Python peers do only a sliver of the work. A workload has Lua
# peers when <stem>.lua (and, for LuaJIT, <stem>.luajit.lua, else the same file) exists.
# The loop workloads come in label-expression shapes (see programs/gen_loops.py).
WORKLOADS = {
    "count_sgn": ("count_sgn", True, False, 15000000, 10000),
    "count_div": ("count_div", True, False, 15000000, 10000),
    "count_flag": ("count_flag", True, False, 15000000, 10000),
    "shapes_prod": ("shapes_prod", True, False, 15000000, 10000),
    "shapes_signs": ("shapes_signs", True, False, 15000000, 10000),
    "shapes_extra": ("shapes_extra", True, False, 15000000, 10000),
    "shapes_floor": ("shapes_floor", True, False, 15000000, 10000),
    "shapes_state": ("shapes_state", True, False, 15000000, 10000),
    "shapes_mod2": ("shapes_mod2", True, False, 15000000, 10000),
    "primes_sgn": ("primes_sgn", True, False, 300000, 2000),
    "primes_div": ("primes_div", True, False, 300000, 2000),
    "primes_flag": ("primes_flag", True, False, 300000, 2000),
    "comefroms_const": ("comefroms_const", True, False, 70000, 100),
    "comefroms_plusz": ("comefroms_plusz", True, False, 70000, 100),
    "comefroms_sgnz": ("comefroms_sgnz", True, False, 70000, 100),
    "nested_sgn": ("nested_sgn", True, False, 3000, 100),
    "nested_div": ("nested_div", True, False, 3000, 100),
    "nested_flag": ("nested_flag", True, False, 3000, 100),
    "wide64_sgn": ("wide64_sgn", True, False, 5000000, 10000),
    "wide64_div": ("wide64_div", True, False, 5000000, 10000),
    "wide64_flag": ("wide64_flag", True, False, 5000000, 10000),
    "wide100_sgn": ("wide100_sgn", True, False, 5000000, 10000),
    "wide100_div": ("wide100_div", True, False, 5000000, 10000),
    "wide100_flag": ("wide100_flag", True, False, 5000000, 10000),
    "straight_100000": ("straight_100000", True, False, 0, 0),
    "straight_1000000": ("straight_1000000", True, False, 0, 0),
    "pidigits": ("pidigits", False, True, 5000, 300),
    "count": ("count", False, False, 14000000, 10000),
    "factorial": ("factorial", False, True, 9000, 300),
    "fib": ("fib", False, True, 130000, 1000),
    "primes": ("primes", False, False, 200000, 2000),
    "comefrom_1": ("comefrom_1", True, False, 100000, 100),
    "comefrom_200": ("comefrom_200", True, False, 100000, 100),
    "comefrom_1c": ("comefrom_1c", True, False, 2000, 100),
    "comefrom_200c": ("comefrom_200c", True, False, 2000, 100),
    "largesource_1": ("largesource_1", True, False, 0, 0),
    "largesource_10": ("largesource_10", True, False, 0, 0),
    "sqrt2": ("sqrt2", False, True, 50000, 500),
    "modpow": ("modpow", False, True, 8000, 100),
    "pow3": ("pow3", False, True, 5000000, 10000),
}
# Labelled statements that one iteration of the COME FROM loop passes: its body and its back edge.
COMEFROM_LABELLED_PER_ITERATION = 51
# The two straight-line sources, in statements (a hundredth of each with --quick).
STRAIGHT_SMALL = 100000
STRAIGHT_LARGE = 1000000
# How much smaller the straight-line programs are than their names say (100 with --quick).
STRAIGHT_SCALE = [1]
# The peers in the order of the table's columns.
PEERS = ["cpython", "lua", "luajit-joff", "luajit", "gmp"]
PEER_TITLES = {"cpython": "CPython", "lua": "Lua", "luajit-joff": "LuaJIT-joff",
               "luajit": "LuaJIT", "gmp": "GMP"}


def script_peers(folder, stem):
    """The interpreted peers of a workload whose programs are in folder."""
    peers = [("cpython", [sys.executable, os.path.join(folder, stem + ".py")])]
    lua = os.path.join(folder, stem + ".lua")
    luajit = os.path.join(folder, stem + ".luajit.lua")
    if not os.path.exists(luajit):
        luajit = lua
    if os.path.exists(lua) and shutil.which("lua5.4"):
        peers.append(("lua", ["lua5.4", lua]))
    if os.path.exists(luajit) and shutil.which("luajit"):
        peers.append(("luajit-joff", ["luajit", "-joff", luajit]))
        peers.append(("luajit", ["luajit", luajit]))
    return peers


class Failure(Exception):
    pass


def generate(work, quick):
    """Writes the generated workloads into the work directory."""
    for come_froms in (1, 200):
        for kind in ([], ["--computed"]):
            subprocess.run([sys.executable, os.path.join(PROGRAMS, "gen_comefrom.py"),
                            "--come-froms", str(come_froms), "--out", work] + kind, check=True)
    blocks = "100" if quick else "1000"
    for scale in (1, 10):
        subprocess.run([sys.executable, os.path.join(PROGRAMS, "gen_largesource.py"),
                        "--scale", str(scale), "--blocks", blocks, "--out", work], check=True)
    subprocess.run([sys.executable, os.path.join(PROGRAMS, "gen_loops.py"), "--out", work],
                   check=True)
    for statements in (STRAIGHT_SMALL, STRAIGHT_LARGE):
        subprocess.run([sys.executable, os.path.join(PROGRAMS, "gen_straight.py"),
                        "--statements", str(statements // (100 if quick else 1)),
                        "--name", f"straight_{statements}", "--out", work],
                       check=True)
    with open(os.path.join(work, "hello.tn"), "w") as f:
        f.write('TELL "Hello, world!" NEXT\n')


def build_gmp_peer(stem, work):
    binary = os.path.join(work, stem + "_gmp")
    subprocess.run(["cc", "-O2", "-o", binary, os.path.join(PROGRAMS, stem + ".c"), "-lgmp"],
                   check=True)
    return binary


def ensure_tarn(path):
    if os.path.exists(path):
        return path
    if path != DEFAULT_TARN:
        raise Failure(f"no tarn executable at {path}")
    print("building the release tarn ...", file=sys.stderr)
    subprocess.run(["cmake", "--preset", "release"], cwd=ROOT, check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "release", "--target", "tarn"], cwd=ROOT,
                   check=True, stdout=subprocess.DEVNULL)
    return path


def build_peak_rss(work):
    binary = os.path.join(work, "peak_rss")
    subprocess.run(["cc", "-O2", "-o", binary, os.path.join(HERE, "peak_rss.c")], check=True)
    return binary


def run_once(command, stdin_bytes, peak_rss, work):
    """Runs a command to its end; returns (seconds, stdout bytes, peak RSS in KiB).

    The time is the wall time of the launcher and the command together (the launcher's own part
    is the fork and wait of a process of a few hundred KiB). The peak RSS is ru_maxrss of the
    command, which the launcher takes from wait4 (see peak_rss.c for why not ours)."""
    rss_file = os.path.join(work, "rss")
    with tempfile.TemporaryFile() as errors:
        start = time.perf_counter()
        process = subprocess.Popen([peak_rss, rss_file] + command, stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=errors)
        # The inputs are one short line, far below a pipe's capacity, so writing it all before
        # reading cannot block; a program that reads no input may have closed the pipe already.
        try:
            process.stdin.write(stdin_bytes)
            process.stdin.close()
        except BrokenPipeError:
            pass
        output = process.stdout.read()
        process.stdout.close()
        _, status, _ = os.wait4(process.pid, 0)
        elapsed = time.perf_counter() - start
        process.returncode = os.waitstatus_to_exitcode(status)
        if process.returncode != 0:
            errors.seek(0)
            message = errors.read().decode(errors="replace").strip()
            raise Failure(f"{' '.join(command)} ended with status {process.returncode}: {message}")
    with open(rss_file) as f:
        peak = int(f.read())
    return elapsed, output, peak


def compare_outputs(name, reference, output, who):
    if output != reference[1]:
        raise Failure(f"{name}: the output of {who} differs from that of {reference[0]} "
                      f"({len(output)} bytes against {len(reference[1])}; first bytes "
                      f"{output[:40]!r} against {reference[1][:40]!r})")


def run_workload(name, contestants, n, rounds, peak_rss, work, same_output=True):
    """contestants: list of (label, command). Returns {label: (median s, max RSS KiB)}.

    With same_output every run must write the bytes of the first run; without it each
    contestant must only agree with its own first run."""
    stdin_bytes = f"{n}\n".encode()
    times = {label: [] for label, _ in contestants}
    rss = {label: 0 for label, _ in contestants}
    references = {}
    for _ in range(rounds):
        for label, command in contestants:
            elapsed, output, peak = run_once(command, stdin_bytes, peak_rss, work)
            key = None if same_output else label
            if key not in references:
                references[key] = (label, output)
            else:
                compare_outputs(name, references[key], output, label)
            times[label].append(elapsed)
            rss[label] = max(rss[label], peak)
    return {label: (statistics.median(times[label]), rss[label]) for label in times}


def format_seconds(value):
    return "-" if value is None else f"{value:.3f}"


def format_ratio(numerator, denominator):
    return "-" if numerator is None or denominator is None else f"{numerator / denominator:.2f}"


def format_rss(value):
    return "-" if value is None else f"{value / 1024:.1f}"


def print_table(rows):
    present = [p for p in PEERS if any(p in result for _, _, result in rows)]
    header = ["workload", "n", "tarn s"]
    header += [PEER_TITLES[p] + " s" for p in present]
    header += ["tarn/" + PEER_TITLES[p] for p in present]
    header += ["tarn MiB"] + [PEER_TITLES[p] + " MiB" for p in present]
    cells = [header]
    for name, n, result in rows:
        tarn = result["tarn"]
        peers = [result.get(p, (None, None)) for p in present]
        cells.append([name, str(n), format_seconds(tarn[0])] +
                     [format_seconds(peer[0]) for peer in peers] +
                     [format_ratio(tarn[0], peer[0]) for peer in peers] +
                     [format_rss(tarn[1])] + [format_rss(peer[1]) for peer in peers])
    widths = [max(len(row[i]) for row in cells) for i in range(len(header))]
    for row in cells:
        print("  ".join(c.ljust(w) if i == 0 else c.rjust(w)
                        for i, (c, w) in enumerate(zip(row, widths))))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--only", action="append", choices=sorted(WORKLOADS) + ["startup"],
                        help="run only this workload (may be given more than once)")
    parser.add_argument("--quick", action="store_true", help="small sizes, one round")
    parser.add_argument("--tarn", default=DEFAULT_TARN)
    args = parser.parse_args()
    rounds = 1 if args.quick else args.rounds
    STRAIGHT_SCALE[0] = 100 if args.quick else 1
    selected = args.only or list(WORKLOADS) + ["startup"]
    try:
        tarn = ensure_tarn(args.tarn)
        work = tempfile.mkdtemp(prefix="tarn-bench-")
        try:
            generate(work, args.quick)
            peak_rss = build_peak_rss(work)
            rows = []
            for name in (w for w in WORKLOADS if w in selected):
                stem, generated, has_gmp, default_n, quick_n = WORKLOADS[name]
                n = quick_n if args.quick else default_n
                folder = work if generated else PROGRAMS
                contestants = [("tarn", [tarn, os.path.join(folder, stem + ".tn")])]
                contestants += script_peers(folder, stem)
                if has_gmp:
                    contestants.append(("gmp", [build_gmp_peer(stem, work)]))
                print(f"running {name} (n = {n}) ...", file=sys.stderr)
                rows.append((name, n, run_workload(name, contestants, n, rounds, peak_rss, work)))
            if rows:
                print_table(rows)
            print_derived(rows)
            if "startup" in selected:
                result = run_workload("startup", [("tarn", [tarn, os.path.join(work, "hello.tn")]),
                                                  ("true", ["/bin/true"])], 0, max(rounds, 5) * 4,
                                      peak_rss, work, same_output=False)
                # /bin/true writes nothing, so each is compared only with itself above; the
                # greeting is checked here.
                _, output, _ = run_once([tarn, os.path.join(work, "hello.tn")], b"", peak_rss, work)
                if output != b"Hello, world!\n":
                    raise Failure(f"hello world wrote {output!r}")
                print(f"startup: tarn hello world {result['tarn'][0] * 1e3:.2f} ms, "
                      f"/bin/true {result['true'][0] * 1e3:.2f} ms, ratio "
                      f"{result['tarn'][0] / result['true'][0]:.2f}; peak RSS tarn "
                      f"{format_rss(result['tarn'][1])} MiB, /bin/true "
                      f"{format_rss(result['true'][1])} MiB")
        finally:
            shutil.rmtree(work, ignore_errors=True)
    except (Failure, subprocess.CalledProcessError) as error:
        print(f"run.py: {error}", file=sys.stderr)
        return 1
    return 0


def print_derived(rows):
    """The two numbers that the generated pairs of workloads exist to show."""
    by_name = {name: (n, result) for name, n, result in rows}
    for suffix, kind in (("", "constant"), ("c", "computed")):
        if f"comefrom_1{suffix}" not in by_name or f"comefrom_200{suffix}" not in by_name:
            continue
        n, one = by_name[f"comefrom_1{suffix}"]
        many = by_name[f"comefrom_200{suffix}"][1]
        evaluations = n * COMEFROM_LABELLED_PER_ITERATION * 199
        if evaluations:
            extra = many["tarn"][0] - one["tarn"][0]
            print(f"comefrom: {extra / evaluations * 1e9:.1f} ns per {kind} COME FROM "
                  f"after a labelled statement")
    if "largesource_1" in by_name and "largesource_10" in by_name:
        small = by_name["largesource_1"][1]
        large = by_name["largesource_10"][1]
        print(f"largesource: 10x the source takes {large['tarn'][0] / small['tarn'][0]:.1f}x "
              f"the time in tarn, {large['cpython'][0] / small['cpython'][0]:.1f}x in CPython")
    small_name, large_name = f"straight_{STRAIGHT_SMALL}", f"straight_{STRAIGHT_LARGE}"
    if small_name in by_name and large_name in by_name:
        small = by_name[small_name][1]
        large = by_name[large_name][1]
        # From the difference of the two sizes, so that the fixed part of a process drops out.
        extra = (STRAIGHT_LARGE - STRAIGHT_SMALL) // STRAIGHT_SCALE[0]
        for who in ["tarn"] + [p for p in PEERS if p in large]:
            per_statement = (large[who][1] - small[who][1]) * 1024 / extra
            print(f"straight: {who} {large[who][0] / small[who][0]:.1f}x the time for 10x the "
                  f"source, {per_statement:.0f} bytes of peak memory a statement")


if __name__ == "__main__":
    sys.exit(main())
