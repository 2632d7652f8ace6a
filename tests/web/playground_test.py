#!/usr/bin/python3
"""The playground in a real browser: headless Chromium, driven by Selenium, loads the built page
from a static server on the loopback address and runs programs in it by its own buttons. Every
run that tarn can also do is compared with the native tarn on the same program, input and
option: output bytes, error line and exit status.

  playground_test.py --page build/web --tarn build/checked/src/driver/tarn
  playground_test.py --page build/web --tarn build/release/src/driver/tarn --speed

--speed times the pidigits and counting-loop workloads in the page and natively instead of
testing, and prints the ratios (no time is asserted anywhere). --screenshot FILE runs an
example in the page and saves a picture of it.
"""

import argparse
import base64
import functools
import http.server
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from suite import run_tests
from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXAMPLES = os.path.join(ROOT, "examples")
BENCH = os.path.join(ROOT, "bench", "programs")

ARGS = None


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


class StaticServer:
    """The built page on 127.0.0.1, at a port the system picks; can be stopped and started again
    on the same port to see the page work offline."""

    def __init__(self, folder, wasm_type="application/wasm"):
        class QuietHandler(http.server.SimpleHTTPRequestHandler):
            extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                              ".wasm": wasm_type}

            def log_message(self, *args):
                pass

        self.handler = functools.partial(QuietHandler, directory=folder)
        self.port = 0
        self.start()

    def start(self):
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", self.port), self.handler)
        self.port = self.server.server_port
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()

    def url(self, path="index.html"):
        return f"http://127.0.0.1:{self.port}/{path}"


def start_browser():
    options = Options()
    for argument in ["--headless=new", "--no-sandbox", "--disable-dev-shm-usage",
                     "--window-size=1400,900"]:
        options.add_argument(argument)
    driver = webdriver.Chrome(options=options)
    driver.set_script_timeout(120)
    return driver


def limit_memory():
    # The page's programs have at most the module's 2 GB; the native ones get 4 GB of address
    # space. (The browser itself cannot run under such a limit: it reserves far more for wasm.)
    resource.setrlimit(resource.RLIMIT_AS, (4_000_000_000, 4_000_000_000))


def native(program, stdin="", option="", tarn=None):
    """tarn (or the tarn given) on the same program: (stdout bytes, stderr text, status)."""
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "program.tn")
        with open(path, "w", encoding="utf-8") as f:
            f.write(program)
        arguments = [tarn or ARGS.tarn] + ([option] if option else []) + [path]
        # Node reserves more address space for WebAssembly's memory than the limit allows.
        done = subprocess.run(arguments, input=stdin.encode(), capture_output=True, timeout=120,
                              preexec_fn=None if tarn else limit_memory)
    return done.stdout, done.stderr.decode(), done.returncode


class Page:
    """The playground page, used through its controls."""

    def __init__(self, driver, server):
        self.driver = driver
        self.server = server

    def open(self, url=None, live_input=True):
        self.driver.get(url or self.server.url())
        self.wait_ready(live_input)

    def wait_ready(self, live_input=True):
        # On the first visit the page loads a second time, once its service worker can make it
        # cross-origin isolated: only then can a run wait for typed input.
        WebDriverWait(self.driver, 30, poll_frequency=0.05).until(lambda d: d.execute_script(
            "const p = window.tarnPlayground;"
            "if (p && p.ready && !p.watched) { p.watched = true; p.ready.then(() => (p.settled = true)); }"
            "return Boolean(p && p.settled && (p.liveInput || !arguments[0]));", live_input))

    def element(self, id):
        return self.driver.find_element(By.ID, id)

    def load(self, program, stdin="", option="", input_mode="box"):
        self.driver.execute_script(
            "window.tarnPlayground.load({program: arguments[0], input: arguments[1], option: arguments[2],"
            " inputMode: arguments[3]})", program, stdin, option, input_mode)

    def choose_example(self, name):
        Select(self.element("examples")).select_by_value(name)
        expected = read(os.path.join(EXAMPLES, name))
        WebDriverWait(self.driver, 10).until(
            lambda d: d.execute_script("return window.tarnPlayground.program()") == expected)

    def set_budget(self, statements):
        field = self.element("budget")
        field.clear()
        field.send_keys(str(statements))

    def click_run(self):
        runs = self.driver.execute_script("return window.tarnPlayground.runs")
        self.element("run").click()
        return runs

    def wait_run(self, runs_before, timeout=120):
        WebDriverWait(self.driver, timeout, poll_frequency=0.02).until(
            lambda d: d.execute_script("return window.tarnPlayground.runs") > runs_before)

    def wait_result(self, runs_before, timeout=120):
        self.wait_run(runs_before, timeout)
        result = self.driver.execute_script(
            "const r = window.tarnPlayground.lastRun; const parts = [];"
            "for (let i = 0; i < r.output.length; i += 0x8000)"
            "  parts.push(String.fromCharCode(...r.output.subarray(i, i + 0x8000)));"
            "return {...r, output: btoa(parts.join(''))};")
        result["output"] = base64.b64decode(result["output"])
        return result

    def set_jumps(self, on):
        box = self.element("trace-jumps")
        if box.is_selected() != on:
            box.click()

    def run(self, program, stdin="", option="", budget=0, jumps=True):
        self.load(program, stdin, option)
        self.set_budget(budget)
        self.set_jumps(jumps)
        return self.wait_result(self.click_run())

    def output_text(self):
        """What the terminal shows, one line per row, trailing blanks cut."""
        return self.driver.execute_script("return window.tarnPlayground.screen()")

    def type(self, keys):
        """Keys typed into the terminal, as a user types them."""
        self.driver.find_element(By.CSS_SELECTOR, "#terminal .xterm-helper-textarea").send_keys(keys)

    def wait_screen(self, predicate, timeout=20):
        WebDriverWait(self.driver, timeout, poll_frequency=0.02).until(
            lambda d: predicate(self.output_text()))

    def wait_for_input(self):
        WebDriverWait(self.driver, 20, poll_frequency=0.02).until(
            lambda d: "waiting for input" in self.element("status").text)


class PlaygroundTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = StaticServer(ARGS.page)
        cls.driver = start_browser()
        cls.page = Page(cls.driver, cls.server)
        cls.page.open()

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.stop()

    def setUp(self):
        # A test that failed half way may have left a run waiting for input.
        self.driver.execute_script("window.tarnPlayground.stop()")

    def assertSameAsTarn(self, program, stdin="", option="", jumps=True):
        got = self.page.run(program, stdin, option, jumps=jumps)
        stdout, stderr, status = native(program, stdin, option)
        self.assertEqual(got["output"], stdout)
        self.assertEqual(got["errorText"], stderr)
        self.assertEqual(got["status"], status)
        # What the page shows is what the run gave.
        self.assertEqual(self.page.element("error-line").text, stderr.rstrip("\n"))
        self.assertIn(f"exit status {status}", self.page.element("status").text)
        return got

    def test_hello(self):
        got = self.assertSameAsTarn(read(os.path.join(EXAMPLES, "hello.tn")))
        self.assertEqual(self.page.output_text(), "Hello, world!")

    def test_cat_copies_input_and_draws_its_jumps(self):
        stdin = read(os.path.join(EXAMPLES, "cat.in"))
        got = self.assertSameAsTarn(read(os.path.join(EXAMPLES, "cat.tn")), stdin)
        self.assertTrue(got["output"])
        # The loop goes back from label 30 once for each line copied.
        lines = got["output"].count(b"\n")
        back = [jump for jump in got["jumps"] if jump["label"] == "30"]
        self.assertEqual(len(back), 1)
        self.assertEqual(back[0]["count"], lines)
        self.assertEqual(back[0]["comeFrom"], "COME FROM 30")
        rows = self.driver.find_elements(By.CSS_SELECTOR, "#jump-table tr")
        self.assertEqual(len(rows), len(got["jumps"]) + 1)
        arcs = self.driver.find_elements(By.CSS_SELECTOR, "#jump-arcs path.jump-arc")
        self.assertEqual(len(arcs), len(got["jumps"]))

    def test_input_end_and_line_ends(self):
        # ASK after the end of input reads empty lines; a last line needs no line end.
        program = "ASK a ASK b ASK c ASK d TELL a QUOTE b QUOTE c QUOTE d QUOTE NEXT"
        for stdin in ["", "x\ny\n\nz\n", "one"]:
            with self.subTest(stdin=stdin):
                self.assertSameAsTarn(program, stdin)

    def test_endless_loop_is_stopped_and_the_next_run_works(self):
        # Observed (counting the jumps) and plain: either way output streams in while the loop
        # runs, the tab stays responsive and Stop ends the run.
        for jumps in (True, False):
            with self.subTest(jumps=jumps):
                self.page.load('COME FROM 1 1 TELL "tick" NEXT')
                self.page.set_budget(0)
                self.page.set_jumps(jumps)
                runs = self.page.click_run()
                WebDriverWait(self.driver, 30).until(lambda d: "tick" in self.page.output_text())
                self.assertFalse(self.page.element("stop").get_attribute("disabled"))
                self.page.element("stop").click()
                got = self.page.wait_result(runs, timeout=10)
                self.assertTrue(got["stopped"])
                self.assertIsNone(got["status"])
                self.assertTrue(got["output"].startswith(b"tick\ntick\n"))
                self.assertIn("stopped", self.page.element("status").text)
                # An observed run has shown its jumps so far.
                loops = [jump["count"] for jump in got["jumps"] if jump["label"] == "1"]
                self.assertEqual(len(loops), 1 if jumps else 0)
                if jumps:
                    self.assertGreater(loops[0], 1)
                self.assertSameAsTarn(read(os.path.join(EXAMPLES, "hello.tn")))

    def test_step_budget_ends_an_endless_loop(self):
        got = self.page.run("COME FROM 1 1 NOTE again", budget=1000)
        self.assertTrue(got["budgetUsedUp"])
        self.assertEqual(got["steps"], 1000)
        self.assertEqual(got["errorText"], "")
        self.assertIn("budget", self.page.element("status").text)

    def test_parse_errors_are_shown_where_they_stand(self):
        cases = [
            # program, line, column of the token the error is about
            ("CALL 1 2", 1, 8),
            ("NOTE fine\n  TELL \"a\" NEXT\n  CALL 3 +\n", 3, 11),
            ("TELL 007", 1, 6),
            ("10 NOTE a\n10 NOTE b", 2, 1),
        ]
        for program, line, column in cases:
            with self.subTest(program=program):
                got = self.assertSameAsTarn(program)
                self.assertEqual((got["parseError"]["line"], got["parseError"]["column"]),
                                 (line, column))
                caret = self.driver.find_element(By.CSS_SELECTOR, ".cm-problem-message").text
                message = got["errorText"][len("Error: "):].rstrip("\n")
                self.assertEqual(caret.strip(), f"^ {line}:{column}: {message}")
                marked = self.driver.find_element(By.CSS_SELECTOR, ".cm-problem-line").text
                self.assertEqual(marked, program.split("\n")[line - 1])

    def test_runtime_errors_keep_the_output_before_them(self):
        # program, the line of the failing statement, the line of the COME FROM to blame (0: none)
        cases = [
            ('TELL "a" NEXT\nTELL 1 // 0', 2, 0),
            ('TELL "before" NEXT\nTELL x', 2, 0),
            ('NOTE the label 5 does not exist\nCALL 5 x\nCOME FROM x', 2, 3),
            ('1 NOTE a\n2 NOTE b\nCOME FROM 1\nCOME FROM 3 - 2', 1, 4),
        ]
        for program, failing, culprit in cases:
            with self.subTest(program=program):
                got = self.assertSameAsTarn(program)
                self.assertEqual(got["status"], 1)
                self.assertEqual(got["runFailed"], {"failingLine": failing, "culpritLine": culprit})
                marked = self.driver.find_element(By.CSS_SELECTOR, ".cm-problem-line").text
                self.assertEqual(marked, program.split("\n")[failing - 1])
                message = self.driver.find_element(By.CSS_SELECTOR, ".cm-problem-message").text
                self.assertEqual(message, got["errorText"].rstrip("\n"))
                blamed = self.driver.find_elements(By.CSS_SELECTOR, ".cm-culprit-line")
                self.assertEqual([line.text for line in blamed],
                                 [program.split("\n")[culprit - 1]] if culprit else [])

    def test_blank_in_each_mode(self):
        program = 'TELL "a" BLANK "b" NEXT BLANK'
        for option in ["", "-a", "-r", "-3", "-0", "-007", "-abc", "-x", "-99999999999"]:
            with self.subTest(option=option):
                self.assertSameAsTarn(program, option=option)
        # Bytes that would not show are shown as escapes: the program's escapes never drive the
        # terminal.
        self.page.run(program, option="-a")
        self.assertEqual(self.page.output_text(), "a\\x1B[2Jb\n\\x1B[2J")
        self.page.run(program, option="-r")
        self.assertEqual(self.page.output_text(), "a\\x0Cb\n\\x0C")

    def test_bytes_that_would_not_show_are_made_visible(self):
        # A well-formed UTF-8 character shows as itself; a byte that is not part of one, DEL and
        # the control bytes show as escapes.
        self.assertSameAsTarn('TELL "\u00e9" 255 QUOTE 127 1 NEXT')
        self.assertEqual(self.page.output_text(), '\u00e9\\xFF"\\x7F\\x01')
        # A character split between two writes is still one character.
        self.assertSameAsTarn('TELL 195 NEXT TELL 169 NEXT TELL 226 130 NEXT 172 NEXT')

    def test_console_blank_clears_the_terminal(self):
        # Natively -d needs a terminal; the page has one. The clear homes the cursor and erases
        # the screen, so what follows it starts at the top.
        got = self.page.run('TELL "a" NEXT "long line" NEXT BLANK "b" NEXT', option="-d")
        self.assertEqual(got["status"], 0)
        self.assertEqual(got["clears"], 1)
        self.assertEqual(got["output"], b"a\nlong line\nb\n")
        self.assertEqual(self.page.output_text(), "b")
        # Output written and then cleared in one batch is cleared all the same.
        got = self.page.run('TELL "a" NEXT BLANK TELL "b" NEXT BLANK TELL "end" NEXT', option="-d")
        self.assertEqual((got["clears"], got["output"]), (2, b"a\nb\nend\n"))
        self.assertEqual(self.page.output_text(), "end")

    def test_share_link_round_trip(self):
        program = 'ASK a TELL "you said \u2192 " a NEXT BLANK'
        self.page.load(program, "hello th\u00e9re\nsecond", "-2")
        self.page.element("share").click()
        WebDriverWait(self.driver, 10).until(
            lambda d: self.page.element("share-link").get_attribute("value"))
        link = self.page.element("share-link").get_attribute("value")
        self.assertIn("#run=", link)
        self.page.load("TELL 1", "", "")
        self.driver.get("about:blank")
        self.page.open(link)
        self.assertEqual(self.driver.execute_script("return window.tarnPlayground.program()"), program)
        self.assertEqual(self.driver.execute_script("return window.tarnPlayground.input()"),
                         "hello th\u00e9re\nsecond")
        self.assertEqual(self.driver.execute_script("return window.tarnPlayground.option()"), "-2")
        got = self.page.wait_result(self.page.click_run())
        self.assertEqual(got["output"], native(program, "hello th\u00e9re\nsecond", "-2")[0])
        self.page.open()

    def test_thousand_digits_of_pi(self):
        example = read(os.path.join(EXAMPLES, "pi.tn"))
        self.assertIn("(100 - written)", example)
        got = self.assertSameAsTarn(example.replace("(100 - written)", "(1000 - written)"))
        self.assertEqual(len(got["output"].strip()), 1001)
        # Unobserved (no jumps, no budget), as the fastest runs go.
        got = self.assertSameAsTarn(read(os.path.join(BENCH, "pidigits.tn")), "1000\n", jumps=False)
        self.assertEqual(got["jumps"], [])

    def test_examples_are_offered(self):
        names = [option.get_attribute("value") for option in
                 self.driver.find_elements(By.CSS_SELECTOR, "#examples option")]
        expected = sorted(name for name in os.listdir(EXAMPLES) if name.endswith(".tn"))
        self.assertEqual([name for name in names if name], expected)

    def test_module_served_without_its_type(self):
        # A plain static server may send the module as application/octet-stream.
        plain = StaticServer(ARGS.page, wasm_type="application/octet-stream")
        try:
            Page(self.driver, plain).open()
            self.assertSameAsTarn(read(os.path.join(EXAMPLES, "hello.tn")))
        finally:
            plain.stop()
            self.page.open()

    def test_lines_typed_while_it_runs_are_answered(self):
        program = 'ASK a TELL "first: " a NEXT ASK b TELL "second: " b NEXT'
        self.page.load(program, input_mode="terminal")
        runs = self.page.click_run()
        self.page.wait_for_input()
        self.page.type("hello" + Keys.ENTER)
        # Answered while the run goes on, before the second line exists.
        self.page.wait_screen(lambda text: "first: hello" in text)
        self.assertFalse(self.page.element("stop").get_attribute("disabled"))
        self.page.wait_for_input()
        self.page.type("w\u00f6rld" + Keys.ENTER)
        got = self.page.wait_result(runs)
        self.assertEqual(got["output"], native(program, "hello\nw\u00f6rld\n")[0])
        # The typed lines are echoed on the terminal, between the answers; not in the output.
        self.assertEqual(self.page.output_text(), "hello\nfirst: hello\nw\u00f6rld\nsecond: w\u00f6rld")

    def test_ctrl_d_ends_a_line_and_then_the_input(self):
        # Ctrl-D after some text hands that text over without a line end; on an empty line it
        # ends the input, after which ASK reads empty lines. Backspace edits the line first.
        program = 'ASK a ASK b ASK c TELL "[" a "][" b "][" c "]" NEXT'
        self.page.load(program, input_mode="terminal")
        runs = self.page.click_run()
        self.page.wait_for_input()
        self.page.type("onx" + Keys.BACKSPACE + "e" + Keys.ENTER + "tw")
        self.page.type(Keys.CONTROL + "d")
        self.page.wait_screen(lambda text: text.endswith("tw"))
        self.page.type(Keys.CONTROL + "d")
        got = self.page.wait_result(runs)
        self.assertEqual(got["status"], 0)
        self.assertEqual(got["output"], native(program, "one\ntw")[0])
        self.assertEqual(got["output"], b"[one][tw][]\n")

    def test_stop_while_waiting_for_input(self):
        self.page.load("ASK a TELL a", input_mode="terminal")
        runs = self.page.click_run()
        self.page.wait_for_input()
        self.page.element("stop").click()
        got = self.page.wait_result(runs, timeout=10)
        self.assertTrue(got["stopped"])
        self.assertSameAsTarn(read(os.path.join(EXAMPLES, "hello.tn")))

    def test_error_line_of_a_huge_token_is_drawn_bounded(self):
        # One line of 20 MB whose error quotes a 10 MB token: the error stays the bytes tarn
        # writes, and what is drawn of it (the error line, the caret under the program) is short.
        size = 10_000_000
        self.driver.execute_script(
            "window.tarnPlayground.load({program: 'NOTE ' + 'a'.repeat(arguments[0]) + ' CALL 1 '"
            " + '9'.repeat(arguments[0]), inputMode: 'box'})", size)
        self.page.wait_run(self.page.click_run())
        error = self.driver.execute_script(
            "const e = window.tarnPlayground.lastRun.errorText;"
            "return {length: e.length,"
            "        nines: /^Error: Expected identifier, but found 9+\\n$/.test(e),"
            "        status: window.tarnPlayground.lastRun.status};")
        self.assertEqual(error["length"], len("Error: Expected identifier, but found \n") + size)
        self.assertTrue(error["nines"])
        self.assertEqual(error["status"], 1)
        self.assertLess(len(self.page.element("error-line").text), 1000)
        caret = self.driver.find_element(By.CSS_SELECTOR, ".cm-problem-message").text
        self.assertLess(len(caret), 1000)
        self.assertTrue(caret.startswith(f"^ (column {size + 14}) 1:{size + 14}: Expected identifier"))
        self.assertSameAsTarn(read(os.path.join(EXAMPLES, "hello.tn")))

    def test_reference_pane_is_the_guide(self):
        self.page.element("reference-toggle").click()
        WebDriverWait(self.driver, 10).until(
            lambda d: d.find_elements(By.CSS_SELECTOR, "#reference h2"))
        pane = self.page.element("reference")
        self.assertTrue(pane.is_displayed())
        headings = [h.text for h in self.driver.find_elements(By.CSS_SELECTOR, "#reference h2")]
        self.assertEqual(headings, ["Statements", "Expressions", "Idioms"])
        # The statements' table is the guide's, row for row.
        guide = read(os.path.join(ROOT, "docs", "language.md"))
        first_cells = self.driver.execute_script(
            "let at = document.querySelector('#reference h2#statements');"
            "while (at && at.tagName !== 'TABLE') at = at.nextElementSibling;"
            "return [...at.querySelectorAll('tbody tr')].map((row) => row.cells[0].textContent);")
        self.assertIn("COME FROM expression", first_cells)
        for cell in first_cells:
            self.assertIn("`" + cell.split(" ")[0], guide)
        # Its links lead into the whole guide, which has the section they name.
        link = self.driver.find_element(By.CSS_SELECTOR, "#reference a[href='guide.html#come-from']")
        self.assertEqual(link.get_attribute("target"), "_blank")
        guide_page = self.driver.execute_async_script(
            "const done = arguments[0]; fetch('guide.html').then((r) => r.text()).then(done);")
        self.assertIn('<h2 id="come-from">COME FROM</h2>', guide_page)
        self.page.element("reference-toggle").click()
        self.assertFalse(pane.is_displayed())

    def test_unterminated_bracket_points_at_its_open_bracket(self):
        # As tarn-trace and the language server point: at the bracket left open, not where the
        # close one was due.
        for program, line, column in [("TELL (1 + 2 NEXT", 1, 6),
                                      ("NOTE x\n  TELL (1 + (2) + (3 NEXT", 2, 19),
                                      ("CALL (1 + 2", 1, 6)]:
            with self.subTest(program=program):
                got = self.assertSameAsTarn(program)
                self.assertEqual(got["errorText"], "Error: Unterminated bracket\n")
                self.assertEqual((got["parseError"]["line"], got["parseError"]["column"]), (line, column))
                self.assertFalse(got["parseError"]["atEnd"])
                underlined = self.driver.find_element(By.CSS_SELECTOR, ".cm-parse-error-token").text
                self.assertEqual(underlined, "(")

    def test_example_box_follows_the_program(self):
        # Choosing an example loads it; editing it makes the box name no example.
        self.page.choose_example("fizzbuzz.tn")
        self.assertEqual(self.driver.execute_script("return window.tarnPlayground.program()"),
                         read(os.path.join(EXAMPLES, "fizzbuzz.tn")))
        self.assertEqual(self.page.element("examples").get_attribute("value"), "fizzbuzz.tn")
        self.driver.find_element(By.CSS_SELECTOR, "#editor .cm-content").send_keys("NOTE mine ")
        self.assertEqual(self.page.element("examples").get_attribute("value"), "")

    def test_indentation_typed_by_hand_does_not_pile_up(self):
        self.page.load("")
        content = self.driver.find_element(By.CSS_SELECTOR, "#editor .cm-content")
        content.send_keys("NOTE loop" + Keys.ENTER + "  CALL 1 x" + Keys.ENTER + "  TELL x" + Keys.ENTER
                          + "COME FROM 1")
        self.assertEqual(self.driver.execute_script("return window.tarnPlayground.program()"),
                         "NOTE loop\n  CALL 1 x\n  TELL x\nCOME FROM 1")

    def test_nested_jump_counts_do_not_overlap(self):
        got = self.page.run(read(os.path.join(EXAMPLES, "primes.tn")))
        self.assertEqual(got["status"], 0)
        self.assertGreater(len(got["jumps"]), 2)
        boxes = self.driver.execute_script(
            "return [...document.querySelectorAll('#jump-arcs text.jump-count')].map((t) => {"
            " const b = t.getBBox(); return [b.x, b.y, b.x + b.width, b.y + b.height]; });")
        self.assertEqual(len(boxes), len(got["jumps"]))
        for i, a in enumerate(boxes):
            for b in boxes[i + 1:]:
                overlap = a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]
                self.assertFalse(overlap, f"counts at {a} and {b} overlap")

    def test_default_mode_speed_figure(self):
        # A benchmark figure, not a timed assertion: the counting loop with the jumps counted
        # and a budget (the page's default) against the same loop unobserved.
        program = read(os.path.join(BENCH, "count.tn"))
        stdin = "2000000\n"
        expected = native(program, stdin)[0]
        times = {"default": [], "plain": []}
        for _ in range(3):
            for mode, jumps, budget in (("default", True, 100_000_000), ("plain", False, 0)):
                self.page.load(program, stdin)
                self.page.set_budget(budget)
                self.page.set_jumps(jumps)
                got = self.page.wait_result(self.page.click_run())
                self.assertEqual(got["output"], expected)
                times[mode].append(got["runMillis"])
        default, plain = (statistics.median(times[mode]) for mode in ("default", "plain"))
        print(f"\n  counting loop 2M in the page: default {default:.0f} ms, unobserved {plain:.0f} ms,"
              f" default/unobserved {default / plain:.2f}", file=sys.stderr)

    def click_gutter(self, line):
        """A click in the breakpoint gutter beside line `line`."""
        number = next(element for element in self.driver.find_elements(
            By.CSS_SELECTOR, "#editor .cm-lineNumbers .cm-gutterElement") if element.text == str(line))
        gutter = self.driver.find_element(By.CSS_SELECTOR, "#editor .cm-breakpoint-gutter")
        ActionChains(self.driver).move_to_element(number).move_by_offset(
            gutter.location["x"] + 5 - (number.location["x"] + number.size["width"] / 2), 0).click().perform()

    def debug_stop(self, button, stops_before):
        """Clicks a debugger button and waits for the stop it leads to."""
        if button:
            self.page.element(button).click()
        WebDriverWait(self.driver, 20, poll_frequency=0.02).until(lambda d: d.execute_script(
            "const s = window.tarnPlayground.debugState; return s && s.stops > arguments[0];", stops_before))
        return self.driver.execute_script("return window.tarnPlayground.debugState")

    def test_debugger_breakpoint_step_step_back_variables_pause(self):
        program = "CALL 0 i\nCOME FROM 1\nCALL i + 1 i\n1 TELL i NEXT"
        self.page.load(program)
        self.click_gutter(4)
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "#editor .cm-breakpoint")), 1)
        self.page.element("debug").click()
        entry = self.debug_stop(None, 0)
        self.assertEqual(entry["state"]["reason"], "entry")
        self.assertEqual(entry["state"]["frames"][0]["line"], 1)
        # Continue to the breakpoint: before the TELL, with i at 1 and nothing written yet.
        at = self.debug_stop("debug-continue", 1)["state"]
        self.assertEqual((at["reason"], at["frames"][0]["line"]), ("breakpoint", 4))
        self.assertEqual(at["variables"], [{"name": "i", "value": "1"}])
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, "#editor .cm-debug-line").text, "1 TELL i NEXT")
        self.assertEqual([cell.text for cell in self.driver.find_elements(By.CSS_SELECTOR, "#debug-variables td")],
                         ["i", "1"])
        # A step performs the TELL (of the number 1: the byte 1); the COME FROM takes control, and
        # the path shows that jump.
        stepped = self.debug_stop("debug-step", 2)["state"]
        self.page.wait_screen(lambda text: text == "\\x01")
        self.assertNotEqual(stepped["frames"][0]["line"], 4)
        self.assertGreater(len(stepped["frames"]), 1)
        self.assertGreater(len(self.driver.find_elements(By.CSS_SELECTOR, "#debug-path li")), 1)
        # A step back stands before the TELL again, with the values of then.
        back = self.debug_stop("debug-back", 3)["state"]
        self.assertEqual(back["frames"][0]["line"], 4)
        self.assertEqual(back["variables"], [{"name": "i", "value": "1"}])
        # Round the loop again to the breakpoint.
        again = self.debug_stop("debug-continue", 4)["state"]
        self.assertEqual((again["frames"][0]["line"], again["variables"][0]["value"]), (4, "2"))
        # Without the breakpoint the loop runs on until Pause.
        self.click_gutter(4)
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "#editor .cm-breakpoint"), [])
        self.page.element("debug-continue").click()
        self.page.wait_screen(lambda text: len(text.split("\n")) > 50)
        paused = self.debug_stop("debug-pause", 5)["state"]
        self.assertEqual(paused["reason"], "pause")
        self.assertGreater(int(paused["variables"][0]["value"]), 50)
        self.page.element("debug-end").click()
        self.assertFalse(self.page.element("run").get_attribute("disabled"))
        self.assertSameAsTarn(read(os.path.join(EXAMPLES, "hello.tn")))

    def test_debugger_stops_at_a_failure_and_reports_a_parse_error(self):
        self.page.load('TELL "a" NEXT\nTELL 1 // 0')
        self.page.element("debug").click()
        self.debug_stop(None, 0)
        failure = self.debug_stop("debug-continue", 1)["state"]
        self.assertEqual((failure["reason"], failure["frames"][0]["line"]), ("failure", 2))
        self.assertIn("Divide by zero", self.page.element("debug-status").text)
        self.assertEqual(self.page.output_text(), "a")
        self.page.element("debug-end").click()
        # A program that does not parse is not debugged: its error line is tarn's.
        self.page.load("TELL (1 + 2 NEXT")
        self.page.element("debug").click()
        WebDriverWait(self.driver, 20).until(lambda d: self.page.element("error-line").text)
        self.assertEqual(self.page.element("error-line").text, native("TELL (1 + 2 NEXT")[1].rstrip("\n"))
        self.assertFalse(self.page.element("run").get_attribute("disabled"))

    def test_debugger_loads_only_when_used(self):
        loaded = self.driver.execute_script(
            "return performance.getEntriesByType('resource').map((entry) => entry.name.split('/').pop());")
        first = [name for name in loaded if name.startswith("tarn-debug")]
        self.assertEqual(first, [], "the debugger's module is not part of the first load")

    def test_zz_works_offline_once_loaded(self):
        # Named to run last: it takes the server away.
        self.driver.execute_async_script(
            "const done = arguments[0]; navigator.serviceWorker.ready.then(() => done(true));")
        self.server.stop()
        try:
            self.driver.refresh()
            self.page.wait_ready()
            self.assertSameAsTarn(read(os.path.join(EXAMPLES, "hello.tn")))
        finally:
            self.server.start()


def median_ms(samples):
    return statistics.median(samples) * 1000


def measure_speed(rounds):
    """Times each workload natively, in the page in its default mode (the jumps counted and the
    default budget) and unobserved (no jumps, no budget), and with the npm package's command when
    --npm-tarn names it, alternately; prints the medians and the ratios to native."""
    server = StaticServer(ARGS.page)
    driver = start_browser()
    page = Page(driver, server)
    page.open(live_input=False)
    workloads = [("pidigits", "pidigits.tn", "5000\n"), ("count", "count.tn", "14000000\n")]
    modes = [("default", True, 100_000_000), ("plain", False, 0)]
    print(f"page ready after {driver.execute_script('return window.tarnPlayground.readyMillis') or 0:.0f} ms"
          " (first visit, no cache)")
    print(f"{'workload':10} {'native ms':>10} {'default ms':>11} {'plain ms':>9} {'npm ms':>8}"
          f" {'default/native':>15} {'plain/native':>13} {'npm/native':>11}")
    try:
        for name, file, stdin in workloads:
            program = read(os.path.join(BENCH, file))
            times = {"native": [], "default": [], "plain": [], "npm": []}
            expected = native(program, stdin)[0]
            for _ in range(rounds):
                start = time.perf_counter()
                native(program, stdin)
                times["native"].append(time.perf_counter() - start)
                if ARGS.npm_tarn:
                    start = time.perf_counter()
                    if native(program, stdin, tarn=ARGS.npm_tarn)[0] != expected:
                        raise SystemExit(f"{name}: the npm command's output differs from tarn's")
                    times["npm"].append(time.perf_counter() - start)
                for mode, jumps, budget in modes:
                    page.load(program, stdin)
                    page.set_budget(budget)
                    page.set_jumps(jumps)
                    got = page.wait_result(page.click_run())
                    if got["output"] != expected or got["status"] != 0:
                        raise SystemExit(f"{name}: the page's output differs from tarn's")
                    times[mode].append(got["pageMillis"] / 1000)
            n, d, p = (median_ms(times[mode]) for mode in ("native", "default", "plain"))
            m = median_ms(times["npm"]) if times["npm"] else float("nan")
            print(f"{name:10} {n:10.0f} {d:11.0f} {p:9.0f} {m:8.0f} {d / n:15.2f} {p / n:13.2f} {m / n:11.2f}")
    finally:
        driver.quit()
        server.stop()


def take_screenshot(path):
    server = StaticServer(ARGS.page)
    driver = start_browser()
    driver.set_window_size(1400, 860)
    page = Page(driver, server)
    try:
        page.open()
        page.choose_example("fizzbuzz.tn")
        page.wait_result(page.click_run())
        driver.save_screenshot(path)
    finally:
        driver.quit()
        server.stop()


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--page", default=os.path.join(ROOT, "build", "web"))
    parser.add_argument("--tarn", default=os.path.join(ROOT, "build", "checked", "src", "driver", "tarn"))
    parser.add_argument("--speed", action="store_true")
    parser.add_argument("--npm-tarn", help="with --speed: the npm package's tarn command to time too")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--screenshot", metavar="FILE")
    ARGS, rest = parser.parse_known_args()
    ARGS.page = os.path.abspath(ARGS.page)
    if ARGS.speed:
        measure_speed(ARGS.rounds)
        return 0
    if ARGS.screenshot:
        take_screenshot(ARGS.screenshot)
        return 0
    # Test names after the options run only those (e.g. test_hello).
    return run_tests(PlaygroundTest, [name for name in rest if name.startswith("test")], "playground")


if __name__ == "__main__":
    sys.exit(main())
