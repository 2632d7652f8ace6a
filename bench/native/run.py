#!/usr/bin/env python3
"""Times the loop workloads of loops.py: tarn with its native tier and without it (TARN_JIT=0),
Lua 5.4, LuaJIT with its compiler off and on, and C at -O2, side by side in one run.

  run.py --tarn build/release/src/driver/tarn [--before OTHER_TARN] [--repeat 3]
         [--only count,primes] [--scale 1.0]

Each figure is the median wall time of whole processes, input included. Every contestant must
write the same bytes, or the run fails. Prints one table row per workload: the seconds of each
contestant, then tarn native over LuaJIT, over C, and the interpreter over native. With
--before, a build of an earlier tarn (without the tier) runs too, as the column "before".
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


def timed(command, stdin_text, env=None, repeat=3):
    times = []
    output = None
    for _ in range(repeat):
        start = time.perf_counter()
        done = subprocess.run(command, input=stdin_text.encode(), capture_output=True, env=env,
                              check=False)
        times.append(time.perf_counter() - start)
        if done.returncode != 0:
            sys.exit(f"{' '.join(command)} failed: {done.stderr.decode(errors='replace')}")
        output = done.stdout
    return statistics.median(times), output


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tarn", required=True)
    parser.add_argument("--before", help="an earlier tarn to run beside")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--only", default="")
    parser.add_argument("--scale", type=float, default=1.0, help="multiplies every n")
    arguments = parser.parse_args()

    work = tempfile.mkdtemp(prefix="tarn-native-bench-")
    try:
        subprocess.run([sys.executable, os.path.join(HERE, "loops.py"), "--out", work], check=True)
        names = sorted(f[:-3] for f in os.listdir(work) if f.endswith(".tn"))
        if arguments.only:
            names = [n for n in names if n in arguments.only.split(",")]
        columns = ["native", "interp", "lua5.4", "luajit-joff", "luajit", "C-O2"]
        if arguments.before:
            columns.append("before")
        print("| workload | " + " | ".join(columns) +
              " | native/luajit | native/C | interp/native |")
        print("|" + "---|" * (len(columns) + 4))
        for name in names:
            path = os.path.join(work, name)
            with open(path + ".n") as f:
                n = int(int(f.read()) * arguments.scale)
            line = f"{n}\n"
            subprocess.run(["gcc", "-O2", "-o", path + ".exe", path + ".c"], check=True)
            interp_env = dict(os.environ, TARN_JIT="0")
            native_env = {k: v for k, v in os.environ.items() if k != "TARN_JIT"}
            runs = [
                ([arguments.tarn, path + ".tn"], native_env),
                ([arguments.tarn, path + ".tn"], interp_env),
                (["lua5.4", path + ".lua"], None),
                (["luajit", "-joff", path + ".luajit.lua"], None),
                (["luajit", path + ".luajit.lua"], None),
                ([path + ".exe"], None),
            ]
            if arguments.before:
                runs.append(([arguments.before, path + ".tn"], None))
            results = [timed(command, line, env, arguments.repeat) for command, env in runs]
            outputs = {output for _, output in results}
            if len(outputs) != 1:
                sys.exit(f"{name}: the contestants disagree: {[o for _, o in results]}")
            t = [seconds for seconds, _ in results]
            print(f"| {name} (n={n}) | " + " | ".join(f"{s:.3f}" for s in t) +
                  f" | {t[0] / t[4]:.2f} | {t[0] / t[5]:.2f} | {t[1] / t[0]:.2f} |", flush=True)
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
