#!/usr/bin/env python3
"""Reads the JUnit file of one ctest run and prints what a person needs from it: a line for each
skipped test with its reason, and for each failed test its name and the end of its output; then
one line `NAME: N passed, N failed, N skipped`, which test.sh adds up over every build.

  ctest_summary.py NAME JUNIT_FILE LOG_FILE
"""

import sys
import xml.etree.ElementTree as ET

FAILED_TAIL = 25  # lines of a failed test's output shown; the whole is in the log


def output_lines(case):
    out = case.findtext("system-out") or ""
    # ctest cuts a long output and says so in a line of its own: not part of what the test said.
    return [line for line in out.splitlines()
            if line.strip() and not line.startswith("[This part of the test output was removed")]


def skip_reason(case):
    """GoogleTest prints its GTEST_SKIP message between "file:line: Skipped" and "[  SKIPPED ]";
    a script that exits with the skip status says why in its last line."""
    lines = output_lines(case)
    for i, line in enumerate(lines):
        if line.endswith(": Skipped"):
            message = []
            for after in lines[i + 1:]:
                if after.startswith("[  SKIPPED ]"):
                    break
                message.append(after.strip())
            if message:
                return " ".join(message)
    if lines:
        return lines[-1].strip()
    skipped = case.find("skipped")
    return skipped.get("message", "no reason given") if skipped is not None else "no reason given"


def main():
    name, junit, log = sys.argv[1:4]
    try:
        cases = ET.parse(junit).getroot().iter("testcase")
    except (OSError, ET.ParseError) as error:
        print(f"{name}: no test results ({error}); see {log}")
        print(f"{name}: 0 passed, 1 failed, 0 skipped")
        return
    passed, failed, skipped = [], [], []
    for case in cases:
        if case.find("failure") is not None or case.find("error") is not None or \
                case.get("status") == "fail":
            failed.append(case)
        elif case.find("skipped") is not None or case.get("status") in ("notrun", "disabled"):
            skipped.append(case)
        else:
            passed.append(case)
    for case in skipped:
        print(f"  skipped {case.get('name')}: {skip_reason(case)}")
    for case in failed:
        print(f"  FAILED {case.get('name')}:")
        for line in output_lines(case)[-FAILED_TAIL:]:
            print(f"    {line}")
    if failed:
        print(f"  (every test's full output: {log})")
    print(f"{name}: {len(passed)} passed, {len(failed)} failed, {len(skipped)} skipped")


if __name__ == "__main__":
    main()
