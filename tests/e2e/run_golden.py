#!/usr/bin/env python3
"""Golden tests for tarn: runs every Tarn program under the given folders and compares its
standard output, standard error and exit status with the files beside it.

For a case <name>.tn:
  <name>.args    arguments placed before the file name (shell-style quoting), e.g. -r
  <name>.in      standard input (absent: empty input)
  <name>.out     expected standard output (absent: empty)
  <name>.err     expected standard error (absent: empty)
  <name>.status  expected exit status (absent: 0)
The program runs in its own folder with the bare file name as its last argument, so that
messages which name the file are the same on every machine.
"""

import argparse
import difflib
import pathlib
import shlex
import subprocess
import sys

TIMEOUT_SECONDS = 60
SOURCE_LINES_SHOWN = 40


def read_bytes(path, default=b""):
    return path.read_bytes() if path.exists() else default


def visible_lines(data):
    """The bytes as text lines with every unprintable byte escaped, so diffs show them."""
    lines = []
    line = []
    for byte in data:
        if byte == 0x0A:
            lines.append("".join(line) + "\\n\n")
            line = []
        elif 0x20 <= byte < 0x7F and byte != 0x5C:
            line.append(chr(byte))
        else:
            line.append("\\\\" if byte == 0x5C else "\\x%02x" % byte)
    if line:
        lines.append("".join(line) + "\n")
    return lines


def show_difference(what, expected, actual):
    print("  --- %s: expected %d bytes, got %d ---" % (what, len(expected), len(actual)))
    diff = difflib.unified_diff(visible_lines(expected), visible_lines(actual),
                                "expected", "actual", n=2)
    shown = 0
    for line in diff:
        if shown == 60:
            print("    ... (diff cut short)")
            break
        print("    " + line, end="")
        shown += 1


def run_case(tarn, source):
    stem = source.with_suffix("")
    args_file = stem.with_suffix(".args")
    args = shlex.split(args_file.read_text()) if args_file.exists() else []
    command = [tarn] + args + [source.name]
    expected_out = read_bytes(stem.with_suffix(".out"))
    expected_err = read_bytes(stem.with_suffix(".err"))
    status_file = stem.with_suffix(".status")
    expected_status = int(status_file.read_text().strip()) if status_file.exists() else 0

    try:
        result = subprocess.run(command, cwd=source.parent,
                                input=read_bytes(stem.with_suffix(".in")),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                timeout=TIMEOUT_SECONDS)
        actual = (result.stdout, result.stderr, result.returncode)
        problem = None
    except subprocess.TimeoutExpired as timeout:
        actual = (timeout.stdout or b"", timeout.stderr or b"", None)
        problem = "did not finish within %d seconds" % TIMEOUT_SECONDS

    if problem is None and actual == (expected_out, expected_err, expected_status):
        return True

    print("FAIL %s" % source)
    print("  command: (cd %s && %s)" % (shlex.quote(str(source.parent)),
                                        " ".join(shlex.quote(str(c)) for c in command)))
    if problem:
        print("  " + problem)
    text = source.read_bytes().decode("latin-1").splitlines()
    print("  --- program ---")
    for line in text[:SOURCE_LINES_SHOWN]:
        print("    " + line)
    if len(text) > SOURCE_LINES_SHOWN:
        print("    ... (%d more lines)" % (len(text) - SOURCE_LINES_SHOWN))
    if actual[0] != expected_out:
        show_difference("stdout", expected_out, actual[0])
    if actual[1] != expected_err:
        show_difference("stderr", expected_err, actual[1])
    if actual[2] != expected_status:
        print("  --- status: expected %d, got %s ---" % (expected_status, actual[2]))
    return False


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tarn", required=True, help="the tarn executable")
    parser.add_argument("--require-out", action="store_true",
                        help="run only programs that have a .out file beside them")
    parser.add_argument("folders", nargs="+", type=pathlib.Path)
    options = parser.parse_args()
    tarn = str(pathlib.Path(options.tarn).resolve())

    passed = failed = 0
    for folder in options.folders:
        if not folder.is_dir():
            print("FAIL %s: no such folder" % folder)
            failed += 1
            continue
        for source in sorted(folder.resolve().rglob("*.tn")):
            if options.require_out and not source.with_suffix(".out").exists():
                continue
            if run_case(tarn, source):
                passed += 1
            else:
                failed += 1
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
