#!/usr/bin/env python3
"""Writes the loop workloads, each in several label-expression shapes, with their peers.

  gen_loops.py --out DIR

For every loop workload W and shape S it writes DIR/W_S.tn, and beside them one peer per
language: DIR/W_S.py (CPython) and, where the values fit a 64-bit integer, DIR/W_S.lua (Lua 5.4)
and DIR/W_S.luajit.lua (LuaJIT, which speaks Lua 5.1). The peers run the same algorithm with
while loops and do the same arithmetic in the same order; they do not vary with the shape, which
is how a Tarn program chooses where control goes. Every program reads n from one line of input and writes its result in decimal.

Shapes of the loop test, for a loop that runs while i < n and whose last statement is labelled
21, with the spare labels 19 and 20:
  sgn   COME FROM 20 + SGN(n - i)
  div   COME FROM 21 - i // n            (1 <= i <= n)
  flag  COME FROM 20 + f, with CALL SGN(n - i) f as the loop's last statement
The many-COME-FROMs workload varies the K label expressions instead: constant labels, z + k
and k + SGN(z) with z set to 0.

The shapes workload is the counting loop with label expressions of other forms:
  prod   COME FROM 20 + SGN((n - i) * (i + 1))          a product of the counter's terms
  signs  COME FROM 18 + SGN(n - i) + SGN(i + 1) + SGN(n + n - i)   a sum of three SGN terms
  extra  COME FROM 20 + SGN(n - i * 1)                  one operation more than sgn
  floor  COME FROM 20 + (n + n - 1 - i) // n            a floor division of the counter
  state  COME FROM st, with 21 CALL 20 + SGN(n - i) st  a variable holding label numbers
  mod2   the body adds i only for odd i: COME FROM 61 - i MOD 2 skips the odd-only statement
"""

import argparse
import os
import re

SPARES = (1, 9, 10, 19, 20, 29, 30, 39, 40, 49, 50, 60, 89, 90)

PROLOGUE = """\
COME FROM 1
ASK v
CALL 0 n
COME FROM 10 + SGN(v)
CALL n * 10 + v MOD 256 - 48 n
11 CALL v // 256 v"""

PRINT = """\
CALL 0 t
COME FROM 90 + SGN(x)
CALL t * 256 + 48 + x MOD 10 t
91 CALL x // 10 x
TELL t NEXT"""

PY_HEAD = """\
import sys

sys.path.insert(0, {programs!r})
from tarn_io import decimal, read_n, tell  # noqa: E402


def sgn(x):
    return (x > 0) - (x < 0)


def main():
    n = read_n()
"""

PY_TAIL = """\
    tell(decimal(x))
    tell(10)


main()
"""

LUA_HEAD = """\
local function read_n()
  local line = io.read("l") or ""
  local n = 0
  for k = 1, #line do n = n * 10 + line:byte(k) - 48 end
  return n
end
local n = read_n()
"""

LUA_TAIL = """\
io.write(string.format("%d\\n", x))
"""

SHAPES = ("sgn", "div", "flag")


def loop(var, limit, base, shape, body, step):
    """A Tarn loop `while var < limit`, entered with var = start already set (start < limit),
    whose body is `body` (lines) and whose last statement, labelled base + 1, is `step`. Labels
    base - 1, base are spares. Returns lines."""
    if shape == "sgn":
        return [f"COME FROM {base} + SGN({limit} - {var})"] + body + [f"{base + 1} {step}"]
    if shape == "div":
        return [f"COME FROM {base + 1} - {var} // {limit}"] + body + [f"{base + 1} {step}"]
    flag = "flag" + "abcdefghij"[base // 10]  # variable names are letters only
    return ([f"COME FROM {base} + {flag}"] + body +
            [step, f"{base + 1} CALL SGN({limit} - {var}) {flag}"])


def tarn_program(title, lines):
    head = [f"NOTE {title}"] + [f"{label} NOTE spare" for label in SPARES]
    return "\n".join(head + [PROLOGUE] + lines + [PRINT]) + "\n"


def count(shape):
    tarn = ["CALL 0 s", "CALL 0 i"] + loop("i", "n", 20, shape, ["CALL s + i s"], "CALL i + 1 i")
    tarn += ["CALL s x"]
    py = "    s = 0\n    i = 0\n    while i < n:\n        s = s + i\n        i = i + 1\n    x = s\n"
    lua = "local s, i = 0, 0\nwhile i < n do\n  s = s + i\n  i = i + 1\nend\nlocal x = s\n"
    return tarn, py, lua


LABEL_SHAPES = ("prod", "signs", "extra", "floor", "state", "mod2")


def shaped_count(shape):
    body = ["CALL s + i s"]
    step = "CALL i + 1 i"
    head = {
        "prod": "COME FROM 20 + SGN((n - i) * (i + 1))",
        "signs": "COME FROM 18 + SGN(n - i) + SGN(i + 1) + SGN(n + n - i)",
        "extra": "COME FROM 20 + SGN(n - i * 1)",
        "floor": "COME FROM 20 + (n + n - 1 - i) // n",
        "state": "COME FROM st",
        "mod2": "COME FROM 20 + SGN(n - i)",
    }[shape]
    tarn = ["CALL 0 s", "CALL 0 i"]
    if shape == "state":
        tarn += ["CALL 21 st", head] + body + [step, "21 CALL 20 + SGN(n - i) st"]
    elif shape == "mod2":
        tarn += [head, "61 CALL s + 1 s", "CALL s + i s", "COME FROM 61 - i MOD 2", f"21 {step}"]
    else:
        tarn += [head] + body + [f"21 {step}"]
    tarn += ["CALL s x"]
    if shape == "mod2":
        py = ("    s = 0\n    i = 0\n    while i < n:\n        s = s + 1\n"
              "        if i % 2 == 1:\n            s = s + i\n        i = i + 1\n    x = s\n")
        lua = ("local s, i = 0, 0\nwhile i < n do\n  s = s + 1\n  if i % 2 == 1 then s = s + i end\n"
               "  i = i + 1\nend\nlocal x = s\n")
        return tarn, py, lua
    _, py, lua = count("sgn")
    return tarn, py, lua


def wide_count(offset_text):
    """The counting loop on values near 2^k: i runs over [b, b + n), s sums i - b + 1 ... as
    whole values, so every step adds values of k bits."""
    def make(shape):
        tarn = [f"CALL {offset_text} b", "CALL b + n e", "CALL 0 s", "CALL b i"]
        tarn += loop("i", "e", 20, shape, ["CALL s + i s"], "CALL i + 1 i")
        tarn += ["CALL s - b * n x"]
        py = (f"    b = {offset_text}\n    e = b + n\n    s = 0\n    i = b\n"
              "    while i < e:\n        s = s + i\n        i = i + 1\n    x = s - b * n\n")
        return tarn, py, None
    return make


def primes(shape):
    # Trial division: for each c in [2, n), try d from 2 while d * d <= c and d does not divide c.
    inner_test = {
        "sgn": ("COME FROM 40 + SGN(c MOD d) * SGN(c + 1 - d * d)", "41 NOTE test"),
        "div": ("COME FROM 40 + SGN(c MOD d * (c + 1 - d * d))", "41 NOTE test"),
        "flag": ("COME FROM 40 + g", "41 CALL SGN(c MOD d) * SGN(c + 1 - d * d) g"),
    }[shape]
    body = ["42 CALL 2 d", inner_test[0], "CALL d + 1 d", "COME FROM 42", inner_test[1],
            "CALL x + (1 + SGN(d * d - c)) // 2 x"]
    tarn = ["CALL 0 x", "CALL 2 c"] + loop("c", "n", 30, shape, body, "CALL c + 1 c")
    py = ("    x = 0\n    c = 2\n    while c < n:\n        d = 2\n"
          "        while c % d > 0 and c + 1 - d * d > 0:\n            d = d + 1\n"
          "        x = x + (1 + sgn(d * d - c)) // 2\n        c = c + 1\n")
    lua = ("local function sgn(v) if v > 0 then return 1 elseif v < 0 then return -1 end "
           "return 0 end\n"
           "local x, c = 0, 2\nwhile c < n do\n  local d = 2\n"
           "  while c % d > 0 and c + 1 - d * d > 0 do d = d + 1 end\n"
           "  x = x + IDIV(1 + sgn(d * d - c), 2)\n  c = c + 1\nend\n")
    return tarn, py, lua


def nested(shape):
    inner = loop("j", "n", 40, shape, ["CALL x + i MOD 7 x"], "CALL j + 1 j")
    tarn = ["CALL 0 x", "CALL 0 i"] + loop("i", "n", 30, shape, ["CALL 0 j"] + inner,
                                             "CALL i + 1 i")
    py = ("    x = 0\n    i = 0\n    while i < n:\n        j = 0\n        while j < n:\n"
          "            x = x + i % 7\n            j = j + 1\n        i = i + 1\n")
    lua = ("local x, i = 0, 0\nwhile i < n do\n  local j = 0\n  while j < n do\n"
           "    x = x + i % 7\n    j = j + 1\n  end\n  i = i + 1\nend\n")
    return tarn, py, lua


COME_FROMS = 200
COMEFROM_BODY = 50
COMEFROM_SHAPES = {"const": "{k}", "plusz": "z + {k}", "sgnz": "{k} + SGN(z)"}


def many_comefroms(shape):
    tarn = []
    for j in range(COME_FROMS):
        k = 5000 + j
        tarn += [f"{k} NOTE spare", "COME FROM " + COMEFROM_SHAPES[shape].format(k=k)]
    # The spares and COME FROMs stand before the prologue, which statement 1 jumps to; z is
    # set after it, so every label expression is checked once with its value.
    body = [f"{1000 + j} CALL x + 1 x" for j in range(COMEFROM_BODY)]
    loop_lines = ["CALL 0 z", "CALL 0 x", "CALL 0 i"] + loop("i", "n", 20, "sgn", body, "CALL i + 1 i")
    py = ("    x = 0\n    i = 0\n    while i < n:\n" + "        x = x + 1\n" * COMEFROM_BODY +
          "        i = i + 1\n")
    lua = "local x, i = 0, 0\nwhile i < n do\n" + "  x = x + 1\n" * COMEFROM_BODY + \
          "  i = i + 1\nend\n"
    return tarn, loop_lines, py, lua


def write(out, name, tarn_text, py_body, lua_body):
    programs = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(out, name + ".tn"), "w") as f:
        f.write(tarn_text)
    with open(os.path.join(out, name + ".py"), "w") as f:
        f.write(PY_HEAD.replace("{programs!r}", repr(programs)) + py_body + PY_TAIL)
    if lua_body is not None:
        # LuaJIT speaks Lua 5.1, which has no integer division operator.
        for suffix, idiv in ((".lua", r"(\1) // \2"), (".luajit.lua", r"math.floor((\1) / \2)")):
            body = re.sub(r"IDIV\((.*), (\d+)\)", idiv, lua_body)
            with open(os.path.join(out, name + suffix), "w") as f:
                f.write(LUA_HEAD + body + LUA_TAIL)


# workload: (function of the shape, shapes)
WORKLOADS = {
    "count": (count, SHAPES),
    "shapes": (shaped_count, LABEL_SHAPES),
    "primes": (primes, SHAPES),
    "nested": (nested, SHAPES),
    "wide64": (wide_count("18446744073709551616 - n // 2"), SHAPES),
    "wide100": (wide_count("1267650600228229401496703205376"), SHAPES),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for workload, (make, shapes) in WORKLOADS.items():
        for shape in shapes:
            tarn, py, lua = make(shape)
            write(args.out, f"{workload}_{shape}", tarn_program(f"{workload}, {shape}", tarn),
                  py, lua)
    for shape in COMEFROM_SHAPES:
        before, loop_lines, py, lua = many_comefroms(shape)
        head = [f"NOTE comefroms, {shape}"] + [f"{label} NOTE spare" for label in SPARES]
        text = "\n".join(head + before + [PROLOGUE] + loop_lines + [PRINT]) + "\n"
        write(args.out, f"comefroms_{shape}", text, py, lua)


if __name__ == "__main__":
    main()
