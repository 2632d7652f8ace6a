#!/usr/bin/env python3
"""The two set-up commands without touching this machine: ./tarn.sh and ./test.sh are copied into
a scratch folder and run with PATH pointed at stubs (the package query, apt-get, id, and in the
run tests cmake, ctest and the other steps' scripts), as root and not.

  check_setup.py SOURCE_DIR
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import textwrap
import time
import unittest

SOURCE = None
# What the scripts run before the package check, linked into the stub PATH one by one, so that
# a command missing from it (node, npm) is really missing.
TOOLS = ["bash", "env", "sed", "grep", "cat", "dirname", "mktemp", "rm", "mkdir", "sort", "cut",
         "tr", "flock", "date", "realpath", "find", "awk", "ps", "seq", "sleep", "tail", "kill",
         "python3", "ls", "cp", "head", "wc", "nproc", "renice"]
SUMMARY = re.compile(r"^(\d+) passed, (\d+) failed, (\d+) skipped$")


def write(path, text, mode=0o755):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(textwrap.dedent(text))
    os.chmod(path, mode)


class Scratch:
    """A copy of the set-up scripts and a stub folder that is all of PATH."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="tarn-setup-")
        self.tree = os.path.join(self.dir, "tree")
        self.bin = os.path.join(self.dir, "bin")
        os.makedirs(self.bin)
        for name in ["tarn.sh", "test.sh", "scripts"]:
            source = os.path.join(SOURCE, name)
            target = os.path.join(self.tree, name)
            if os.path.isdir(source):
                shutil.copytree(source, target)
            else:
                os.makedirs(self.tree, exist_ok=True)
                shutil.copy2(source, target)
        for tool in TOOLS:
            found = shutil.which(tool)
            if found:
                os.symlink(found, os.path.join(self.bin, tool))
        self.apt_log = os.path.join(self.dir, "apt.log")
        # The package query: every package asked for is installed except those in $STUB_MISSING.
        write(os.path.join(self.bin, "dpkg-query"), """\
            #!/bin/bash
            shift 2
            for p; do
              case " $STUB_MISSING " in *" $p "*) ;; *) echo "$p install ok installed" ;; esac
            done
            """)
        # apt-get records what it was asked and fails to install, so that a run stops there.
        write(os.path.join(self.bin, "apt-get"), f"""\
            #!/bin/bash
            echo "$*" >>{self.apt_log}
            [ "$1" = update ]
            """)
        write(os.path.join(self.bin, "id"), """\
            #!/bin/bash
            case "$1" in -u) echo "$STUB_UID" ;; *) echo stub-user ;; esac
            """)

    def command(self, name, text):
        write(os.path.join(self.bin, name), text)

    def run(self, script, uid, missing="", extra_env=None, **kwargs):
        env = {"PATH": self.bin, "STUB_UID": str(uid), "STUB_MISSING": missing,
               "HOME": self.dir, **(extra_env or {})}
        return subprocess.run([os.path.join(self.tree, script)], env=env, cwd=self.dir,
                              capture_output=True, text=True, timeout=120, **kwargs)

    def apt_calls(self):
        if not os.path.exists(self.apt_log):
            return []
        with open(self.apt_log, encoding="utf-8") as f:
            return f.read().splitlines()

    def remove(self):
        shutil.rmtree(self.dir, ignore_errors=True)


class PackageCheck(unittest.TestCase):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.remove)

    def test_not_root_prints_the_one_command_and_stops(self):
        cases = [  # script, missing, commands on PATH, the install command it must print
            ("tarn.sh", "libncurses-dev", ["node", "npm"], "sudo apt-get install libncurses-dev"),
            ("test.sh", "libgtest-dev", [], "sudo apt-get install libgtest-dev nodejs npm"),
            ("test.sh", "libgtest-dev", ["node"], "sudo apt-get install libgtest-dev npm"),
        ]
        for script, missing, commands, install in cases:
            with self.subTest(script=script, commands=commands):
                for name in ["node", "npm"]:
                    path = os.path.join(self.scratch.bin, name)
                    if os.path.exists(path):
                        os.remove(path)
                    if name in commands:
                        self.scratch.command(name, "#!/bin/bash\n")
                result = self.scratch.run(script, uid=1000, missing=missing)
                self.assertEqual(result.returncode, 1, result.stderr)
                lines = result.stderr.splitlines()
                self.assertIn("  " + install, lines)
                # Each missing package comes with its reason from the list.
                reason = [line for line in lines if line.startswith(f"  {missing}: ")]
                self.assertEqual(len(reason), 1, result.stderr)
                self.assertGreater(len(reason[0]), len(missing) + 8)
                self.assertEqual(self.scratch.apt_calls(), [])
                # It stopped before configuring or building anything.
                self.assertFalse(os.path.exists(os.path.join(self.scratch.tree, "build")))

    def test_root_installs_what_is_missing_saying_why(self):
        self.scratch.command("node", "#!/bin/bash\n")
        self.scratch.command("npm", "#!/bin/bash\n")
        result = self.scratch.run("test.sh", uid=0, missing="libgtest-dev tmux")
        self.assertEqual(result.returncode, 1)  # the stub apt-get installs nothing
        self.assertEqual(self.scratch.apt_calls(),
                         ["update -q", "install -y -q libgtest-dev tmux"])
        self.assertIn("installing 2 missing Debian package(s)", result.stderr)
        self.assertIn("  tmux: the console tests drive tarn in a terminal", result.stderr)
        self.assertIn("apt-get could not install libgtest-dev tmux", result.stderr)

    def test_nothing_missing_is_silent(self):
        check = os.path.join(self.scratch.tree, "scripts", "check-packages.sh")
        self.scratch.command("node", "#!/bin/bash\n")
        self.scratch.command("npm", "#!/bin/bash\n")
        for uid in [0, 1000]:
            result = subprocess.run([check, "test.sh", "build", "test", "bench"],
                                    env={"PATH": self.scratch.bin, "STUB_UID": str(uid)},
                                    capture_output=True, text=True, timeout=60)
            self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))
        self.assertEqual(self.scratch.apt_calls(), [])


class TestRun(unittest.TestCase):
    """test.sh itself over stub builds: what it prints, the lock, and the clean-up."""

    def setUp(self):
        self.scratch = s = Scratch()
        self.addCleanup(self.scratch.remove)
        s.command("node", "#!/bin/bash\n")
        s.command("npm", "#!/bin/bash\n")
        self.pids = os.path.join(s.dir, "pids")
        # cmake --preset NAME: "fail" fails, "slow" and "hold" start a long sleep (a build that
        # takes its time) and record its pid; any other preset builds at once.
        s.command("cmake", f"""\
            #!/bin/bash
            [ "$1" = --preset ] || exit 0
            case "$2" in
              fail) echo "compiler error in $2"; exit 1 ;;
              slow | hold) sleep 300 & echo $! >>{self.pids}; wait ;;
            esac
            """)
        # ctest: two passed tests and one skipped with its reason, as a JUnit file.
        s.command("ctest", """\
            #!/bin/bash
            while [ $# -gt 0 ]; do [ "$1" = --output-junit ] && junit="$2"; shift; done
            cat >"$junit" <<'XML'
            <testsuite>
              <testcase name="a.one" status="run"/>
              <testcase name="a.two" status="run"/>
              <testcase name="a.skip" status="notrun"><skipped message="SKIP_RETURN_CODE=77"/>
                <system-out>looking for a tool
            skipped: no such tool here</system-out></testcase>
            </testsuite>
            XML
            """)
        s.command("clang++", "#!/bin/bash\n")
        write(os.path.join(s.tree, "fuzz", "build.sh"), "#!/bin/bash\n")
        write(os.path.join(s.tree, "fuzz", "smoke.sh"), """\
            #!/bin/bash
            echo "fuzz one: 1234 inputs in 15s, no finding"
            echo "fuzz smoke run: 1 passed, 0 failed, 0 skipped"
            """)
        write(os.path.join(s.tree, "web", "build.sh"), "#!/bin/bash\n")
        write(os.path.join(s.tree, "tests", "web", "run.sh"),
              "#!/bin/bash\necho 'playground: 3 passed, 0 failed'\n")

    def recorded_pids(self):
        with open(self.pids, encoding="utf-8") as f:
            return [int(line) for line in f.read().split()]

    def assert_all_ended(self, pids):
        def running(pid):
            try:
                with open(f"/proc/{pid}/stat", encoding="utf-8") as f:
                    return f.read().rsplit(")", 1)[1].split()[0] != "Z"
            except FileNotFoundError:
                return False
        for pid in pids:
            self.assertFalse(running(pid), f"pid {pid} still running")

    def test_passing_run_adds_up_every_build_and_shows_skip_reasons(self):
        result = self.scratch.run("test.sh", uid=1000, extra_env={"TARN_TEST_PRESETS": "x y"})
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        lines = result.stdout.splitlines()
        self.assertEqual(lines[-1], "8 passed, 0 failed, 2 skipped")
        skip_line = "  skipped a.skip: skipped: no such tool here"
        self.assertEqual(lines.count(skip_line), 2)
        self.assertIn("  fuzz one: 1234 inputs in 15s, no finding", lines)
        self.assertIn("logs: build/test-logs", lines)
        self.assertLessEqual(len(lines), 25)

    def test_failure_stops_every_background_build(self):
        result = self.scratch.run("test.sh", uid=1000,
                                  extra_env={"TARN_TEST_PRESETS": "fail slow slow"})
        self.assertEqual(result.returncode, 1)
        pids = self.recorded_pids()
        self.assertEqual(len(pids), 2)  # both later builds had started
        self.assert_all_ended(pids)
        self.assertIn("compiler error in fail", result.stdout)
        self.assertIn("fail build failed", result.stderr)
        self.assertNotIn("Terminated", result.stdout + result.stderr)
        self.assertIn("build/test-logs/fail-build.log", result.stderr)
        last = SUMMARY.match(result.stdout.splitlines()[-1])
        self.assertIsNotNone(last, result.stdout)
        self.assertEqual(last.group(2), "1")

    def test_second_run_is_refused_naming_the_holder_and_ctrl_c_stops_the_first(self):
        env = {"PATH": self.scratch.bin, "STUB_UID": "1000", "STUB_MISSING": "",
               "HOME": self.scratch.dir, "TARN_TEST_PRESETS": "hold"}
        first = subprocess.Popen([os.path.join(self.scratch.tree, "test.sh")], env=env,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            for _ in range(200):
                if os.path.exists(self.pids):
                    break
                time.sleep(0.05)
            second = self.scratch.run("test.sh", uid=1000, extra_env={"TARN_TEST_PRESETS": "x"})
            self.assertEqual(second.returncode, 1)
            self.assertRegex(second.stderr,
                             rf"build is in use by test.sh \(pid {first.pid}, user stub-user, since ")
            first.send_signal(signal.SIGINT)
            out, err = first.communicate(timeout=30)
        finally:
            if first.poll() is None:
                first.kill()
        self.assertEqual(first.returncode, 130)
        self.assertIn("interrupted", err)
        self.assertNotIn("Terminated", out + err)
        self.assertRegex(out.splitlines()[-1], SUMMARY)
        self.assert_all_ended(self.recorded_pids())
        # With the first run gone, the lock is free again.
        third = self.scratch.run("test.sh", uid=1000, extra_env={"TARN_TEST_PRESETS": "x"})
        self.assertEqual(third.returncode, 0, third.stderr)


def main():
    global SOURCE
    SOURCE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
