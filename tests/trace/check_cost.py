#!/usr/bin/env python3
"""tarn-trace's work grows linearly with the program it reads and the trace it writes: for each
shape of program, a traced run with values shown (-v) at size n and 8n costs at most a generous
factor more than 8 times the CPU time, and so does a parse error at the end of one long line. A
cost quadratic in a line's length or in a value's digits would be 64 times.

  check_cost.py TARN_TRACE WORK_DIR
"""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cost_ratio import assert_linear  # noqa: E402

TRACE = None
WORK = None
# 8 for linear work; the rest is room for a loaded machine's noise and for the conversion of
# long constants from decimal, which costs n log^2 n (up to 24 times at this size, the more in a
# debug build).
LIMIT = 8 * 4
SIZE = 512 * 1024


def long_line(n):
    return "CALL 1 x " * (n // 9) + "TELL x"


def short_lines(n):
    return "CALL 1 x\n" * (n // 9) + "TELL x\n"


def deep_nesting(n):
    depth = n // 8
    return "CALL " + "SGN(" * depth + "1" + ")" * depth + " x\nCALL x + 1 x\n"


def big_constants(n):
    # The values shown by their ends, and the constant in the statement's text too.
    return "CALL %s x\nCALL x * 3 y\nCALL y - x x\nCALL 0 - x z\n" % ("7" * (n // 2))


def parse_error(n):
    return "CALL 1 x " * (n // 9) + "TELL )"


def run_cpu(text):
    path = os.path.join(WORK, "cost.tn")
    with open(path, "w") as f:
        f.write(text)
    process = subprocess.Popen([TRACE, "-v", path], stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    expected = 1 if text.endswith(")") else 0
    if process.returncode != expected:
        raise AssertionError("tarn-trace ended with status %d" % process.returncode)
    return usage.ru_utime + usage.ru_stime


class Cost(unittest.TestCase):
    def test_each_shape_grows_linearly(self):
        assert_linear(self, (long_line, short_lines, deep_nesting, big_constants, parse_error),
                      run_cpu, SIZE, LIMIT)


if __name__ == "__main__":
    TRACE, WORK = sys.argv[1], sys.argv[2]
    os.makedirs(WORK, exist_ok=True)
    unittest.main(argv=sys.argv[:1], verbosity=2)
