"""tarn-dap against bad input and hard programs: every request gets a clear answer, nothing
crashes or hangs. Usage: check_protocol.py TARN_DAP"""

import os
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from dap_client import DapClient  # noqa: E402

ADAPTER = None
HERE = os.path.dirname(os.path.abspath(__file__))
LOOP = os.path.join(HERE, "loop.tn")
ENDLESS = os.path.join(HERE, "endless.tn")


def write_program(directory, name, text):
    path = os.path.join(directory, name)
    with open(path, "w") as f:
        f.write(text)
    return path


class Session:
    """A client that has launched `program` and finished configuration."""

    def __init__(self, program, configure=None, **launch):
        self.client = DapClient(ADAPTER, timeout=20)
        self.client.request("initialize", {"adapterID": "tarn"})
        answer = self.client.request("launch", dict(program=program, **launch))
        assert answer["success"], answer
        if configure:
            configure(self.client)
        assert self.client.request("configurationDone")["success"]

    def __enter__(self):
        return self.client

    def __exit__(self, *exc):
        self.client.request("disconnect")
        assert self.client.close() == 0


class BadRequests(unittest.TestCase):
    def setUp(self):
        self.client = DapClient(ADAPTER)

    def tearDown(self):
        self.assertEqual(self.client.close(), 0)

    def test_malformed_and_unknown_messages_get_error_answers_and_the_session_goes_on(self):
        c = self.client
        c.send_body(b"{not json")
        self.assertIn("Malformed JSON", c.response(0)["message"])
        c.send_body(b"[1, 2]")
        self.assertIn("Not a request", c.response(0)["message"])
        c.send_raw(b"Content-Type: text\r\n\r\n")
        self.assertFalse(c.response(0)["success"])
        for command, arguments, message in [
            ("frobnicate", {}, "Unknown request"),
            ("stackTrace", {"threadId": 1}, "Launch a program first"),
            ("continue", {"threadId": 1}, "Launch a program first"),
            ("launch", {}, "\"program\" is missing"),
            ("launch", {"program": 7}, "\"program\" is missing"),
            ("launch", {"program": "/no/such/file.tn"}, "No such file"),
            ("launch", {"program": LOOP, "historyLimitMB": -3}, "historyLimitMB"),
            ("initialize", [], "must be an object"),
        ]:
            answer = c.request(command, arguments)
            self.assertFalse(answer["success"], (command, answer))
            self.assertIn(message, answer["message"], command)
        # Still serving.
        self.assertTrue(c.request("initialize", {"adapterID": "tarn"})["success"])

    def test_a_program_that_does_not_parse_is_named_with_its_place(self):
        with tempfile.TemporaryDirectory() as directory:
            path = write_program(directory, "bad.tn", "NOTE fine\nTELL x\n  ASK 5\n")
            answer = self.client.request("launch", {"program": path})
            self.assertFalse(answer["success"])
            self.assertIn("bad.tn:3:7: Expected identifier, but found 5", answer["message"])

    def test_requests_in_the_wrong_state(self):
        c = self.client
        c.request("initialize", {"adapterID": "tarn"})
        self.assertTrue(c.request("launch", {"program": ENDLESS})["success"])
        self.assertIn("has not been started", c.request("next", {"threadId": 1})["message"])
        self.assertIn("already been launched", c.request("launch", {"program": ENDLESS})["message"])
        c.request("configurationDone")
        self.assertIn("already been started", c.request("configurationDone")["message"])
        for command in ("continue", "stepBack", "stackTrace", "scopes", "dataBreakpointInfo"):
            arguments = {"threadId": 1, "frameId": 0, "name": "n"}
            self.assertIn("running", c.request(command, arguments)["message"], command)
        bad = c.request("setBreakpoints", {"source": {"path": ENDLESS}, "breakpoints": [{"line": "x"}]})
        self.assertIn("\"line\"", bad["message"])
        self.assertIn("nothing to step out of", c.request("stepOut", {"threadId": 1})["message"])
        c.request("pause", {"threadId": 1})
        self.assertEqual(c.event("stopped")["body"]["reason"], "pause")
        self.assertIn("No such variables reference", c.request("variables", {"variablesReference": 99})["message"])
        self.assertIn("No such frame", c.request("scopes", {"frameId": -1})["message"])
        self.assertIn("No such frame", c.request("scopes", {"frameId": 10**6})["message"])
        self.assertIn("not one Tarn expression", c.request("evaluate", {"expression": "n n"})["message"])
        self.assertTrue(c.request("scopes", {"frameId": 0})["success"])
        answer = c.request("setVariable", {"variablesReference": 1, "name": "q", "value": "1"})
        self.assertIn("no variable q", answer["message"])
        self.assertTrue(c.request("disconnect")["success"])


class EditorConfiguration(unittest.TestCase):
    def test_the_vs_code_launch_configurations_launch(self):
        import json
        manifest = os.path.join(HERE, "..", "..", "editors", "textmate", "package.json")
        with open(manifest) as f:
            debugger = json.load(f)["contributes"]["debuggers"][0]
        self.assertEqual(debugger["type"], "tarn")
        properties = debugger["configurationAttributes"]["launch"]["properties"]
        with tempfile.TemporaryDirectory() as directory:
            given = write_program(directory, "input.txt", "")
            for configuration in debugger["initialConfigurations"]:
                arguments = {key: value for key, value in configuration.items()
                             if key not in ("type", "request", "name")}
                self.assertEqual(arguments, {"program": "${file}"})
            # Every attribute the manifest offers, as the adapter reads it: the flags set.
            launch = {name: (given if name == "stdin" else True if spec["type"] == "boolean"
                             else spec.get("default")) for name, spec in properties.items()}
            launch["program"] = write_program(directory, "short.tn", "TELL 72\n")
            c = DapClient(ADAPTER)
            c.request("initialize", {"adapterID": "tarn"})
            self.assertTrue(c.request("launch", launch)["success"])
            c.request("configurationDone")
            self.assertEqual(c.event("stopped")["body"]["reason"], "entry")
            c.request("continue", {"threadId": 1})
            self.assertIn("has ended", c.event("stopped")["body"]["description"])
            c.request("disconnect")
            self.assertEqual(c.close(), 0)


class HardPrograms(unittest.TestCase):
    def test_breakpoint_at_the_end_of_a_million_statements(self):
        with tempfile.TemporaryDirectory() as directory:
            # Mostly NOTEs: cheap to compile in any build, and a step each all the same.
            lines = ["CALL 0 x"] + ["CALL x + 1 x" if i % 1000 == 0 else "NOTE step"
                                    for i in range(1_000_000)] + ["TELL 72 NEXT"]
            path = write_program(directory, "big.tn", "\n".join(lines) + "\n")
            last = len(lines)

            def configure(c):
                answer = c.request("setBreakpoints", {"source": {"path": path},
                                                       "breakpoints": [{"line": last}, {"line": last + 5}]})
                verified = [b["verified"] for b in answer["body"]["breakpoints"]]
                self.assertEqual(verified, [True, False])
            with Session(path, configure) as c:
                self.assertEqual(c.event("stopped")["body"]["reason"], "breakpoint")
                c.request("scopes", {"frameId": 0})
                self.assertEqual(c.request("variables", {"variablesReference": 1})["body"]["variables"][0]["value"], "1000")
                # Back over the whole run: the first step is still there.
                c.request("reverseContinue", {"threadId": 1})
                self.assertIn("earliest step", c.event("stopped")["body"]["description"])
                frames = c.request("stackTrace", {"threadId": 1})["body"]["stackFrames"]
                self.assertEqual(frames[0]["line"], 1)

    def test_an_output_flood_still_answers_pause_and_disconnect(self):
        with tempfile.TemporaryDirectory() as directory:
            path = write_program(directory, "flood.tn", "COME FROM 5\n5 TELL \"flood flood flood\" NEXT\n")
            with Session(path) as c:
                time.sleep(0.3)
                c.request("pause", {"threadId": 1})
                self.assertEqual(c.event("stopped")["body"]["reason"], "pause")
                self.assertIn("flood flood flood\n", c.output())

    def test_a_failing_program_without_the_failure_filter_ends_with_its_error(self):
        def configure(c):
            self.assertTrue(c.request("setExceptionBreakpoints", {"filters": []})["success"])
        with Session(LOOP, configure) as c:
            self.assertEqual(c.event("exited")["body"]["exitCode"], 1)
            errors = "".join(e["body"]["output"] for e in c.events if e["event"] == "output"
                             and e["body"]["category"] == "stderr")
            self.assertEqual(errors, "Error: No statement with label 99\n")
            self.assertEqual(c.output(), "done\n")

    def test_standard_input_from_a_file_and_from_the_console(self):
        with tempfile.TemporaryDirectory() as directory:
            path = write_program(directory, "echo.tn", "ASK a\nASK b\nTELL b a NEXT\n")
            given = write_program(directory, "input.txt", "one\ntwo\n")
            with Session(path, stdin=given) as c:
                c.event("terminated")
                self.assertEqual(c.output(), "twoone\n")
            with Session(path) as c:
                self.assertEqual(c.request("evaluate", {"expression": "<first", "context": "repl"})["success"], True)
                deadline = time.time() + 10
                while not any("waits for input" in e["body"].get("output", "") for e in c.events
                              if e["event"] == "output"):
                    c.request("threads")
                    self.assertLess(time.time(), deadline)
                c.request("evaluate", {"expression": "second", "context": "repl"})
                c.event("terminated")
                self.assertEqual(c.output(), "secondfirst\n")

    def test_the_adapter_ends_when_the_client_vanishes_mid_run(self):
        c = DapClient(ADAPTER)
        c.request("initialize", {"adapterID": "tarn"})
        c.request("launch", {"program": ENDLESS})
        c.request("configurationDone")
        time.sleep(0.2)
        self.assertEqual(c.close(), 0)


if __name__ == "__main__":
    ADAPTER = sys.argv.pop(1)
    unittest.main(verbosity=1)
