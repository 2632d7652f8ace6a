"""Measures the debugger's two targets on whole processes (not a test; figures vary with the
machine's load, so it reports medians of several runs):
  1. running to a breakpoint under tarn-dap against tarn-trace with its trace to /dev/null;
  2. on a run of 10^7 statements: how long a step back takes to answer, and the history's
     memory with the whole run still reachable backwards.
Usage: measure_targets.py BUILD_DIR [RUNS]"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from dap_client import DapClient  # noqa: E402

build = os.path.abspath(sys.argv[1])
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
adapter = os.path.join(build, "src/driver/dap/tarn-dap")
trace = os.path.join(build, "src/driver/trace/tarn-trace")

# 4 statements a time round: 2.5 million times round is 10^7 statements.
PROGRAM = """CALL 0 n
CALL 0 s
1 NOTE start
21 NOTE spare
COME FROM 1
COME FROM 21 + SGN (n - 2500000)
  CALL n + 1 n
  CALL s + n MOD 7 s
20 NOTE foot
TELL 72 NEXT
"""
BREAK_LINE = 10


def history(c):
    scopes = c.request("scopes", {"frameId": 0})["body"]["scopes"]
    reference = [s for s in scopes if s["name"] == "History"][0]["variablesReference"]
    shown = c.request("variables", {"variablesReference": reference})["body"]["variables"]
    return {v["name"]: v["value"] for v in shown}


def to_breakpoint(path):
    c = DapClient(adapter, timeout=120)
    c.request("initialize", {"adapterID": "tarn"})
    c.request("launch", {"program": path})
    c.request("setBreakpoints", {"source": {"path": path}, "breakpoints": [{"line": BREAK_LINE}]})
    start = time.monotonic()
    c.request("configurationDone")
    stop = c.event("stopped")
    elapsed = time.monotonic() - start
    assert stop["body"]["reason"] == "breakpoint", stop
    return c, elapsed


def main():
    with tempfile.TemporaryDirectory() as directory:
        path = os.path.join(directory, "count.tn")
        with open(path, "w") as f:
            f.write(PROGRAM)
        traced, debugged = [], []
        for _ in range(runs):
            start = time.monotonic()
            subprocess.run([trace, path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
            traced.append(time.monotonic() - start)
            c, elapsed = to_breakpoint(path)
            debugged.append(elapsed)
            c.request("disconnect")
            c.close()
        t, d = statistics.median(traced), statistics.median(debugged)
        print(f"to the breakpoint after 10^7 statements: tarn-dap {d:.3f} s, tarn-trace to /dev/null "
              f"{t:.3f} s (medians of {runs}): ratio {d / t:.2f}")

        c, _ = to_breakpoint(path)
        held = history(c)
        print("history at the breakpoint:", held)
        backs = []
        for _ in range(20):
            start = time.monotonic()
            c.request("stepBack", {"threadId": 1})
            c.event("stopped")
            backs.append(time.monotonic() - start)
        print(f"step back: median {statistics.median(backs) * 1000:.2f} ms, "
              f"slowest {max(backs) * 1000:.2f} ms of 20")
        start = time.monotonic()
        c.request("reverseContinue", {"threadId": 1})
        stop = c.event("stopped")
        whole = time.monotonic() - start
        frames = c.request("stackTrace", {"threadId": 1})["body"]["stackFrames"]
        print(f"reverse continue to the start: {whole * 1000:.0f} ms: {stop['body']['description']!r}, "
              f"at line {frames[0]['line']}, history {history(c)}")
        c.request("disconnect")
        c.close()


if __name__ == "__main__":
    main()
