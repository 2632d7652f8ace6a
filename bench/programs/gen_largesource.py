#!/usr/bin/env python3
"""Writes the large-source workload: a long program that is parsed and checked but not run.

  gen_largesource.py --scale S [--blocks B] --out DIR

gives DIR/largesource_S.tn and its Python peer DIR/largesource_S.py, with S * B blocks of
statements. Each block has labelled statements, arithmetic expressions, a TELL with a string, a
comment, a COME FROM with a constant label (checked before the run) and one with a computed label
(whose variable has no value, so the check passes it by). The first statement jumps to the end,
so the run itself only prints "ok": the time is the parse and the COME FROM check. The Python peer
holds the same statements in a function that is compiled but never called.
"""

import argparse
import os

NAMES = ["alpha", "beta", "gamma", "delta", "eps", "zeta", "eta", "theta", "iota", "kappa",
         "lam", "mu", "nu", "xi", "omicron", "pi", "rho", "sigma", "tau", "ups"]


def block(j):
    a, b, c = NAMES[j % 20], NAMES[(j * 7 + 3) % 20], NAMES[(j * 13 + 5) % 20]
    base = 100 + 4 * j
    tarn = [
        f"{base} CALL ({a} + {j % 97 + 1}) * {b} - {c} // 7 {a}",
        f"CALL {a} MOD 13 + SGN({b} - {j % 5}) * 4 {b}",
        f'{base + 1} TELL "block" {a} 32 {b} NEXT',
        f"NOTE block {j} keeps its words and numbers like {j * 31 % 1000} in a comment",
        f"{base + 2} CALL ((({c} * 3) + {a}) MOD 1000003) - SGN({b}) {c}",
        f"COME FROM {base}",
        f"COME FROM {base + 1} + SGN({c})",
    ]
    python = [
        f"{a} = ({a} + {j % 97 + 1}) * {b} - {c} // 7",
        f"{b} = {a} % 13 + sgn({b} - {j % 5}) * 4",
        f'tell(b"block", {a}, 32, {b}, 10)',
        f"# block {j} keeps its words and numbers like {j * 31 % 1000} in a comment",
        f"{c} = ((({c} * 3) + {a}) % 1000003) - sgn({b})",
        "pass",
        f"if sgn({c}) > 0: pass",
    ]
    return tarn, python


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--scale", type=int, required=True)
    parser.add_argument("--blocks", type=int, default=1000)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    count = args.scale * args.blocks
    tarn = ["NOTE largesource: parsed and checked, then skipped", "1 NOTE start"]
    python = ['"""largesource: compiled, never called."""', "import sys", "", "",
              "def sgn(x):", "    return (x > 0) - (x < 0)", "", "",
              "def tell(*values):", "    pass", "", "", "def unused():"]
    python.append("    " + ", ".join(NAMES) + " = " + ", ".join("0" for _ in NAMES))
    for j in range(count):
        tarn_lines, python_lines = block(j)
        tarn += tarn_lines
        python += ["    " + line for line in python_lines]
    tarn += ["COME FROM 1", 'TELL "ok" NEXT']
    python += ["", "", 'sys.stdout.write("ok\\n")']
    stem = os.path.join(args.out, f"largesource_{args.scale}")
    with open(stem + ".tn", "w") as f:
        f.write("\n".join(tarn) + "\n")
    with open(stem + ".py", "w") as f:
        f.write("\n".join(python) + "\n")


if __name__ == "__main__":
    main()
