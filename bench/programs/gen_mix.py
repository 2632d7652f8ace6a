#!/usr/bin/env python3
"""Writes the realistic mix for memory figures: a long straight program that runs.

  gen_mix.py --statements N --out DIR

gives DIR/mix_N.tn: blocks of ten statements, seven of them arithmetic CALLs of five to nine
nodes, three labelled, two COME FROMs with constant labels (each naming a labelled CALL before it
in the block, so control skips a statement forward) and a comment. Values stay below a few
thousand, so the memory is the program's, not its numbers'. It prints one line at the end.
"""

import argparse
import os

NAMES = ["alpha", "beta", "gamma", "delta", "eps", "zeta", "eta", "theta", "iota", "kappa",
         "lam", "mu", "nu", "xi", "omicron", "pi", "rho", "sigma", "tau", "ups"]

# Expressions of five to nine nodes over three variables a, b, c and a constant k.
SHAPES = [
    "(a + k) MOD 1000 + b // 7",                     # 7 nodes
    "(a * 3 + b - k) MOD 997",                       # 9 nodes
    "SGN(b - k) * 4 + c MOD 13",                     # 8 nodes
    "(c + a) // 2",                                  # 5 nodes
    "(a * b + k) MOD 1009 - SGN(c)",                 # 9 nodes
    "b MOD 17 + c // 3",                             # 7 nodes
    "(a - b) MOD 101",                               # 5 nodes
]


def block(j):
    v = [NAMES[(j * s + o) % 20] for s, o in ((1, 0), (7, 3), (13, 5))]
    base = 10 + 3 * j

    def call(i, target):
        a, b, c = v[i % 3], v[(i + 1) % 3], v[(i + 2) % 3]
        expression = SHAPES[(j + i) % len(SHAPES)].replace("a", "\0").replace("b", "\1")
        expression = expression.replace("c", "\2").replace("k", str((j * 31 + i) % 97 + 1))
        expression = expression.replace("\0", a).replace("\1", b).replace("\2", c)
        return f"CALL {expression} {target}"

    return [
        f"{base} {call(0, v[0])}",
        call(1, v[1]),
        f"COME FROM {base}",
        f"{base + 1} {call(2, v[2])}",
        call(3, v[0]),
        f"{base + 2} {call(4, v[1])}",
        f"COME FROM {base + 2}",
        f"NOTE block {j} keeps words and numbers like {j * 31 % 1000} in a comment",
        call(5, v[2]),
        call(6, v[0]),
    ]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--statements", type=int, required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    lines = [f"CALL {i + 1} {name}" for i, name in enumerate(NAMES)]
    for j in range(args.statements // 10):
        lines += block(j)
    lines.append('TELL "ok" NEXT')
    with open(os.path.join(args.out, f"mix_{args.statements}.tn"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
