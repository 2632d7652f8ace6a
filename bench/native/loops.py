#!/usr/bin/env python3
"""Loop workloads for the native tier, each as a Tarn program and its peers in Lua and C.

  loops.py --out DIR

writes, for every workload W, DIR/W.tn, DIR/W.lua (Lua 5.4), DIR/W.luajit.lua (LuaJIT, which speaks
Lua 5.1), DIR/W.c and DIR/W.n, the input line.
Every program reads n from one line of decimal digits on standard input and writes one decimal
number and a line end. The peers run the same algorithm with while loops on 64-bit integers (Lua
5.4 integers, LuaJIT doubles, exact below 2^53, which every result stays under); the Tarn programs
choose where control goes by the label shape the workload is named after.
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "programs"))
# The prologue that reads n and the decimal print of x, shared with the interpreter's loop
# workloads.
from gen_loops import PRINT, PROLOGUE  # noqa: E402

# Statement 1 jumps over the spare labels to the prologue; the spares are labels that label
# expressions may name while they have nothing to select.
SPARES = (1, 9, 10, 19, 20, 29, 30, 39, 40, 49, 50, 89, 90)

LUA_HEAD = """\
local n = math.floor(tonumber(io.read("l")))
local function sgn(v) if v > 0 then return 1 elseif v < 0 then return -1 end return 0 end
"""

C_HEAD = """\
#include <stdio.h>
#include <stdint.h>
static int64_t sgn(int64_t v) { return (v > 0) - (v < 0); }
static int64_t fdiv(int64_t a, int64_t b) { int64_t q = a / b; return q - ((a % b != 0) && ((a < 0) != (b < 0))); }
static int64_t fmod_(int64_t a, int64_t b) { int64_t r = a % b; return r != 0 && ((r < 0) != (b < 0)) ? r + b : r; }
int main(void) {
  long long nn;
  if (scanf("%lld", &nn) != 1) return 1;
  volatile int64_t vn = nn;
  int64_t n = vn;
  (void)sgn; (void)fdiv; (void)fmod_;
"""

C_TAIL = """\
  printf("%lld\\n", (long long)x);
  return 0;
}
"""


def tarn(title, lines, extra):
    head = [f"NOTE {title}"] + [f"{label} NOTE spare" for label in SPARES + tuple(extra)]
    return "\n".join(head + [PROLOGUE] + lines + [PRINT]) + "\n"


# Each workload: (Tarn lines computing x, Lua lines computing x, C lines computing x, n).
WORKLOADS = {}


def workload(name, n):
    def register(function):
        WORKLOADS[name] = (function, n)
        return function
    return register


@workload("count", 100_000_000)
def count():
    t = ["CALL 0 s", "CALL 0 i", "COME FROM 20 + SGN(n - i)", "CALL s + i s", "21 CALL i + 1 i",
         "CALL s x"]
    lua = "local s, i = 0, 0\nwhile i < n do s = s + i; i = i + 1 end\nlocal x = s\n"
    c = "  int64_t s = 0, i = 0;\n  while (i < n) { s += i; i += 1; }\n  int64_t x = s;\n"
    return t, lua, c, ()


@workload("primes", 300_000)
def primes():
    # Trial division: for each c in [2, n), try d from 2 while d * d <= c and d does not divide c.
    t = ["CALL 0 x", "CALL 2 c", "COME FROM 30 + SGN(n - c)", "42 CALL 2 d",
         "COME FROM 40 + SGN(c MOD d) * SGN(c + 1 - d * d)", "CALL d + 1 d", "COME FROM 42",
         "41 NOTE test", "CALL x + (1 + SGN(d * d - c)) // 2 x", "31 CALL c + 1 c"]
    lua = ("local x, c = 0, 2\nwhile c < n do\n  local d = 2\n"
           "  while c % d > 0 and c + 1 - d * d > 0 do d = d + 1 end\n"
           "  if d * d > c then x = x + 1 end\n  c = c + 1\nend\n")
    c = ("  int64_t x = 0, c = 2;\n  while (c < n) {\n    int64_t d = 2;\n"
         "    while (c % d > 0 && c + 1 - d * d > 0) d += 1;\n"
         "    x += fdiv(1 + sgn(d * d - c), 2);\n    c += 1;\n  }\n")
    return t, lua, c, ()


@workload("nested", 10_000)
def nested():
    t = ["CALL 0 x", "CALL 0 i", "COME FROM 30 + SGN(n - i)", "CALL 0 j",
         "COME FROM 40 + SGN(n - j)", "CALL x + i MOD 7 x", "41 CALL j + 1 j",
         "31 CALL i + 1 i"]
    lua = ("local x, i = 0, 0\nwhile i < n do\n  local j = 0\n"
           "  while j < n do x = x + i % 7; j = j + 1 end\n  i = i + 1\nend\n")
    c = ("  int64_t x = 0, i = 0;\n  while (i < n) {\n    int64_t j = 0;\n"
         "    while (j < n) { x += fmod_(i, 7); j += 1; }\n    i += 1;\n  }\n")
    return t, lua, c, ()


@workload("divlabel", 50_000_000)
def divlabel():
    # The loop's label is a floor division of the counter: 21 while i < n, 20 at i = n.
    t = ["CALL 0 s", "CALL 0 i", "COME FROM 21 - i // n", "CALL s + i MOD 5 s",
         "21 CALL i + 1 i", "CALL s x"]
    lua = "local s, i = 0, 0\nwhile i < n do s = s + i % 5; i = i + 1 end\nlocal x = s\n"
    c = ("  int64_t s = 0, i = 0;\n  while (i < n) { s += fmod_(i, 5); i += 1; }\n"
         "  int64_t x = s;\n")
    return t, lua, c, ()


@workload("modlabel", 50_000_000)
def modlabel():
    # MOD of the counter picks which of two blocks run: a COME FROM placed after a block names
    # the label before it to step over it.
    t = ["CALL 0 s", "CALL 0 i", "COME FROM 20 + SGN(n - i)", "CALL i MOD 3 r", "52 NOTE a",
         "CALL s + 1 s", "COME FROM 52 + 10 * r", "53 NOTE b", "CALL s + 2 s",
         "COME FROM 53 + 10 * ((r + 2) MOD 3)", "21 CALL i + 1 i", "CALL s x"]
    lua = ("local s, i = 0, 0\nwhile i < n do\n  local r = i % 3\n"
           "  if r ~= 0 then s = s + 1 end\n  if r ~= 1 then s = s + 2 end\n"
           "  i = i + 1\nend\nlocal x = s\n")
    c = ("  int64_t s = 0, i = 0;\n  while (i < n) {\n    int64_t r = fmod_(i, 3);\n"
         "    if (r != 0) s += 1;\n    if (r != 1) s += 2;\n    i += 1;\n  }\n  int64_t x = s;\n")
    return t, lua, c, (62, 63, 72, 73)


@workload("sgnsum", 50_000_000)
def sgnsum():
    # A sum of SGN terms selects the label: 22 while i < n, 21 at i = n.
    t = ["CALL 0 s", "CALL 0 i", "COME FROM 20 + SGN(n - i) + SGN(i + 1)",
         "CALL s + SGN(i MOD 4 - 1) s", "22 CALL i + 1 i", "CALL s x"]
    extra = (21,)
    lua = ("local s, i = 0, 0\nwhile i < n do s = s + sgn(i % 4 - 1); i = i + 1 end\n"
           "local x = s\n")
    c = ("  int64_t s = 0, i = 0;\n  while (i < n) { s += sgn(fmod_(i, 4) - 1); i += 1; }\n"
         "  int64_t x = s;\n")
    return t, lua, c, extra


@workload("state", 50_000_000)
def state():
    # A variable holds the label the loop goes back to: 21 while i < n, then 20.
    t = ["CALL 0 s", "CALL 0 i", "CALL 21 f", "COME FROM f", "CALL s + i * 3 s",
         "CALL i + 1 i", "21 CALL 21 - (i + 1) // (n + 1) f", "CALL s x"]
    lua = ("local s, i = 0, 0\nwhile true do\n  s = s + i * 3; i = i + 1\n"
           "  if IDIV(i + 1, n + 1) > 0 then break end\nend\nlocal x = s\n")
    c = ("  int64_t s = 0, i = 0;\n  for (;;) {\n    s += i * 3; i += 1;\n"
         "    if (fdiv(i + 1, n + 1) > 0) break;\n  }\n  int64_t x = s;\n")
    return t, lua, c, ()


@workload("comefroms", 20_000_000)
def comefroms():
    # Sixteen more COME FROMs read the counter; they name labels that are never performed again,
    # so each assignment checks them all and none takes control. The peers are the counting loop.
    spares = [f"{100 + k} NOTE spare" for k in range(16)]
    checks = [f"COME FROM {100 + k} + 0 * i" for k in range(16)]
    t = (["CALL 0 s"] + spares + ["CALL 0 i"] + checks +
         ["COME FROM 20 + SGN(n - i)", "CALL s + i s", "21 CALL i + 1 i", "CALL s x"])
    _, lua, c, _ = count()
    return t, lua, c, ()


@workload("collatz", 300_000)
def collatz():
    # Steps of the 3x + 1 walk from every start in [2, n): a branch on y MOD 2 at each step. A
    # Tarn loop's body runs before its first test, so the walks start above 1.
    t = ["CALL 0 x", "CALL 2 c", "COME FROM 30 + SGN(n - c)", "CALL c y",
         "COME FROM 40 + SGN(y - 1)", "CALL y MOD 2 p", "60 NOTE branch", "CALL y // 2 y",
         "61 CALL x + 1 x", "COME FROM 60 + 10 * (1 - p)", "CALL 3 * y + 1 y", "CALL x + 1 x",
         "COME FROM 61 + 10 * p", "41 NOTE step", "31 CALL c + 1 c"]
    lua = ("local x, c = 0, 2\nwhile c < n do\n  local y = c\n  while y > 1 do\n"
           "    if y % 2 == 0 then y = IDIV(y, 2) else y = 3 * y + 1 end\n    x = x + 1\n"
           "  end\n  c = c + 1\nend\n")
    c = ("  int64_t x = 0, c = 2;\n  while (c < n) {\n    int64_t y = c;\n    while (y > 1) {\n"
         "      if (fmod_(y, 2) == 0) y = fdiv(y, 2); else y = 3 * y + 1;\n      x += 1;\n"
         "    }\n    c += 1;\n  }\n")
    return t, lua, c, (70, 71)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True)
    arguments = parser.parse_args()
    os.makedirs(arguments.out, exist_ok=True)
    for name, (function, n) in WORKLOADS.items():
        t, lua, c, extra = function()
        with open(os.path.join(arguments.out, name + ".tn"), "w") as f:
            f.write(tarn(name, t, extra))
        # Lua 5.4 has integer floor division; LuaJIT computes in doubles, exact at these sizes.
        for suffix, idiv in ((".lua", r"((\1) // (\2))"), (".luajit.lua", r"math.floor((\1) / (\2))")):
            text = re.sub(r"IDIV\(([^,]+), ([^)]+\)?)\)", idiv, lua)
            with open(os.path.join(arguments.out, name + suffix), "w") as f:
                f.write(LUA_HEAD + text + 'io.write(string.format("%d\\n", x))\n')
        with open(os.path.join(arguments.out, name + ".c"), "w") as f:
            f.write(C_HEAD + c + C_TAIL)
        with open(os.path.join(arguments.out, name + ".n"), "w") as f:
            f.write(f"{n}\n")


if __name__ == "__main__":
    main()
