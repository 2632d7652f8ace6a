#!/usr/bin/env python3
"""Writes the COME FROM stress workload with a chosen number of constant COME FROMs.

  gen_comefrom.py --come-froms K [--computed] [--body B] --out DIR

gives DIR/comefrom_K.tn and its Python peer DIR/comefrom_K.py (comefrom_Kc with --computed). Both read n and run a loop n times
over B labelled statements that each add one to x, then print x. After every labelled statement
the Tarn interpreter evaluates the label expression of every COME FROM in the program, so the K
constant COME FROMs (which name spare labels and never take control) add K evaluations to each
labelled statement; comparing K = 1 with K = 200 gives the cost of one such evaluation. With
--computed the K label expressions read a variable z (set to 0), so that an interpreter cannot
settle them before the run. The Python peer does the loop's own work only.
"""

import argparse
import os

PROLOGUE = """\
COME FROM 1
NOTE read n from one input line of decimal digits
ASK v
CALL 0 n
COME FROM 10 + SGN(v)
CALL n * 10 + v MOD 256 - 48 n
11 CALL v // 256 v
"""

PRINT = """\
NOTE print x in decimal: the digits go into t as bytes, the last one peeled lowest
CALL 0 t
COME FROM 90 + SGN(x)
CALL t * 256 + 48 + x MOD 10 t
91 CALL x // 10 x
TELL t NEXT
"""

PYTHON_HEAD = '''\
"""comefrom: the loop of the COME FROM stress workload, without the COME FROMs."""
import sys

sys.path.insert(0, {programs!r})
from tarn_io import decimal, read_n, tell  # noqa: E402


def main():
    n = read_n()
    x = 0
    i = 0
    while True:
'''

PYTHON_TAIL = '''\
        i = i + 1
        if n - i <= 0:
            break
    tell(decimal(x))
    tell(10)


main()
'''


def tarn_source(come_froms, body, computed):
    lines = [f"NOTE comefrom: a loop over {body} labelled statements, with {come_froms} "
             "constant come froms that never match",
             "1 NOTE start", "9 NOTE spare", "10 NOTE spare", "19 NOTE spare", "20 NOTE spare",
             "89 NOTE spare", "90 NOTE spare"]
    for j in range(come_froms):
        lines.append(f"{5000 + j} NOTE spare")
        lines.append(f"COME FROM z + {5000 + j}" if computed else f"COME FROM {5000 + j}")
    lines.append(PROLOGUE.rstrip("\n"))
    if computed:
        lines.append("CALL 0 z")
    lines += ["CALL 0 x", "CALL 0 i", "COME FROM 20 + SGN(n - i)"]
    lines += [f"{1000 + j} CALL x + 1 x" for j in range(body)]
    lines.append("21 CALL i + 1 i")
    lines.append(PRINT.rstrip("\n"))
    return "\n".join(lines) + "\n"


def python_source(body):
    # The generated peer lives in a work directory and finds the shared helpers here.
    head = PYTHON_HEAD.replace("{programs!r}", repr(os.path.dirname(os.path.abspath(__file__))))
    return head + "".join("        x = x + 1\n" for _ in range(body)) + PYTHON_TAIL


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--come-froms", type=int, required=True)
    parser.add_argument("--computed", action="store_true")
    parser.add_argument("--body", type=int, default=50)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    suffix = "c" if args.computed else ""
    stem = os.path.join(args.out, f"comefrom_{args.come_froms}{suffix}")
    with open(stem + ".tn", "w") as f:
        f.write(tarn_source(args.come_froms, args.body, args.computed))
    with open(stem + ".py", "w") as f:
        f.write(python_source(args.body))


if __name__ == "__main__":
    main()
