#!/usr/bin/env python3
"""Writes the straight-line workload: a long program without a loop, run once from top to bottom.

  gen_straight.py --statements N [--name NAME] --out DIR

gives DIR/NAME.tn (NAME is straight_N unless given) with N statements (blocks of a labelled CALL, two more CALLs and a NOTE,
with constants that vary from block to block), then the decimal print of the result, and its
peers DIR/NAME.py and DIR/NAME.lua (for Lua 5.4 and LuaJIT alike), the same
assignments in the same order. The time is mostly reading and preparing the program, and the
peak memory a statement is what the interpreter keeps for each.
"""

import argparse
import os

PRINT = """\
89 NOTE spare
90 NOTE spare
CALL y x
CALL 0 t
COME FROM 90 + SGN(x)
CALL t * 256 + 48 + x MOD 10 t
91 CALL x // 10 x
TELL t NEXT
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--statements", type=int, required=True)
    parser.add_argument("--name")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    stem = os.path.join(args.out, args.name or f"straight_{args.statements}")
    blocks = args.statements // 4
    programs = os.path.dirname(os.path.abspath(__file__))
    with open(stem + ".tn", "w") as tn, open(stem + ".py", "w") as py, \
            open(stem + ".lua", "w") as lua:
        tn.write("CALL 0 x\nCALL 0 y\n")
        py.write(f"import sys\nsys.path.insert(0, {programs!r})\n"
                 "from tarn_io import decimal, tell  # noqa: E402\nx = 0\ny = 0\n")
        lua.write("local x, y = 0, 0\n")
        for j in range(blocks):
            a, b = j % 97 + 1, j % 13 + 2
            tn.write(f"{100 + j} CALL x + {a} x\nCALL y + x * {b} y\nCALL y MOD 1000003 y\n"
                     f"NOTE block {j}\n")
            py.write(f"x = x + {a}\ny = y + x * {b}\ny = y % 1000003\n# block {j}\n")
            lua.write(f"x = x + {a}\ny = y + x * {b}\ny = y % 1000003\n-- block {j}\n")
        tn.write(PRINT)
        py.write("tell(decimal(y))\ntell(10)\n")
        lua.write('io.write(string.format("%d\\n", y))\n')


if __name__ == "__main__":
    main()
