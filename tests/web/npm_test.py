#!/usr/bin/python3
"""The tarn command of the npm package, as a user gets it: `npm pack` makes the tarball, which is
installed into a scratch folder, and its `tarn` runs every golden case and example beside the
native tarn, compared byte for byte (output, error line, exit status); then on a terminal (tmux)
for the console BLANK and for input typed while it runs.

  npm_test.py --tarn build/release/src/driver/tarn
"""

import argparse
import json
import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from suite import run_tests

ROOT = pathlib.Path(__file__).resolve().parents[2]
PACKAGE = ROOT / "web" / "npm"
ARGS = None


def cases():
    """(program, arguments, stdin) for every golden case and every example with an expected output."""
    found = []
    for source in sorted((ROOT / "tests" / "e2e" / "cases").rglob("*.tn")):
        found.append(source)
    for source in sorted((ROOT / "examples").glob("*.tn")):
        if source.with_suffix(".out").exists():
            found.append(source)
    for source in found:
        args_file = source.with_suffix(".args")
        args = shlex.split(args_file.read_text()) if args_file.exists() else []
        stdin_file = source.with_suffix(".in")
        yield source, args, stdin_file.read_bytes() if stdin_file.exists() else b""


def run(tarn, source, args, stdin):
    done = subprocess.run([tarn, *args, source.name], cwd=source.parent, input=stdin,
                          capture_output=True, timeout=120)
    return done.stdout, done.stderr, done.returncode


class Tmux:
    """One command on a terminal of 80 x 24 that tmux draws. A shell around it writes its exit
    status when it ends and keeps the terminal open for a while."""

    def __init__(self, command, cwd):
        self.name = f"tarn-npm-{os.getpid()}-{time.monotonic_ns()}"
        wrapped = f"{command}; echo \"[exit $?]\"; sleep 60"
        subprocess.run(["tmux", "new-session", "-d", "-s", self.name, "-x", "80", "-y", "24", "-c", str(cwd),
                        "sh", "-c", wrapped], check=True)

    def screen(self):
        return subprocess.run(["tmux", "capture-pane", "-p", "-t", self.name],
                              capture_output=True, text=True, check=True).stdout.rstrip("\n")

    def keys(self, *keys):
        subprocess.run(["tmux", "send-keys", "-t", self.name, *keys], check=True)

    def wait(self, predicate, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if predicate(self.screen()):
                return
            time.sleep(0.05)
        raise AssertionError(f"timed out; the screen shows:\n{self.screen()}")

    def wait_end(self):
        """The exit status, once the command has ended; the screen before it in self.lines."""
        self.wait(lambda screen: re.search(r"^\[exit \d+\]$", screen, re.M))
        lines = self.screen().split("\n")
        end = next(i for i, line in enumerate(lines) if re.fullmatch(r"\[exit \d+\]", line))
        self.lines = lines[:end]
        return int(lines[end][len("[exit "):-1])

    def close(self):
        subprocess.run(["tmux", "kill-session", "-t", self.name], capture_output=True)


class NpmPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = pathlib.Path(tempfile.mkdtemp(prefix="tarn-npm-"))
        packed = subprocess.run(["npm", "pack", "--json", "--pack-destination", str(cls.work)],
                                cwd=PACKAGE, capture_output=True, text=True)
        if packed.returncode != 0:
            raise RuntimeError("npm pack failed:\n" + packed.stdout + packed.stderr)
        # The package's build (its prepack script) reports on standard error.
        report = json.loads(packed.stdout)
        cls.tarball = cls.work / report[0]["filename"]
        cls.files = sorted(entry["path"] for entry in report[0]["files"])
        scratch = cls.work / "scratch"
        scratch.mkdir()
        (scratch / "package.json").write_text('{"name": "scratch", "private": true}\n')
        subprocess.run(["npm", "install", "--no-audit", "--no-fund", "--offline", str(cls.tarball)],
                       cwd=scratch, check=True, capture_output=True)
        cls.tarn = str(scratch / "node_modules" / ".bin" / "tarn")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_tarball_holds_the_command_and_nothing_else(self):
        self.assertEqual(self.files, ["bin/tarn.js", "lib/tarn-node.js", "lib/tarn-node.wasm", "package.json",
                                      "tarn.1"])

    def test_golden_cases_byte_for_byte_against_native(self):
        count = 0
        for source, args, stdin in cases():
            with self.subTest(case=str(source.relative_to(ROOT)), args=args):
                self.assertEqual(run(self.tarn, source, args, stdin), run(ARGS.tarn, source, args, stdin))
                count += 1
        self.assertGreater(count, 0)

    def test_command_line_faults_as_native(self):
        # No file, too many arguments, a missing file, a folder, an unknown option, output to a
        # pipe with -d.
        hello = ROOT / "examples" / "hello.tn"
        for arguments in [[], ["a", "b", "c"], ["no-such-file"], [str(ROOT / "examples")], ["-x", str(hello)],
                          ["-d", str(hello)], [str(hello), "-3"]]:
            with self.subTest(arguments=arguments):
                ours = subprocess.run([self.tarn, *arguments], capture_output=True, timeout=60)
                theirs = subprocess.run([ARGS.tarn, *arguments], capture_output=True, timeout=60)
                self.assertEqual((ours.stdout, ours.stderr, ours.returncode),
                                 (theirs.stdout, theirs.stderr, theirs.returncode))

    def test_console_blank_on_a_terminal(self):
        # -d homes the cursor and erases the screen, so "after" ends on the top line; on the
        # same terminal native tarn leaves the same screen.
        with tempfile.TemporaryDirectory() as folder:
            program = pathlib.Path(folder) / "clear.tn"
            program.write_text('TELL "one" NEXT "two" NEXT BLANK TELL "after" NEXT')
            screens = []
            for tarn in (self.tarn, ARGS.tarn):
                terminal = Tmux(f"{shlex.quote(tarn)} -d clear.tn", folder)
                try:
                    self.assertEqual(terminal.wait_end(), 0)
                    screens.append(terminal.lines)
                finally:
                    terminal.close()
            self.assertEqual(screens[0], ["after"])
            self.assertEqual(screens[0], screens[1])

    def test_input_typed_on_a_terminal(self):
        with tempfile.TemporaryDirectory() as folder:
            program = pathlib.Path(folder) / "ask.tn"
            program.write_text('ASK a TELL "got " a NEXT ASK b TELL "then " b NEXT')
            terminal = Tmux(f"{shlex.quote(self.tarn)} ask.tn", folder)
            try:
                terminal.keys("hi", "Enter")
                terminal.wait(lambda screen: "got hi" in screen)
                terminal.keys("C-d")
                self.assertEqual(terminal.wait_end(), 0)
                self.assertEqual(terminal.lines, ["hi", "got hi", "then"])
            finally:
                terminal.close()


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tarn", required=True, help="the native tarn to compare with")
    ARGS, rest = parser.parse_known_args()
    ARGS.tarn = str(pathlib.Path(ARGS.tarn).resolve())
    return run_tests(NpmPackageTest, [name for name in rest if name.startswith("test")], "npm package")


if __name__ == "__main__":
    sys.exit(main())
