"""A small Debug Adapter Protocol client for the adapter's own tests: starts tarn-dap, sends
requests, and collects responses and events with a deadline, so that a hang fails the test."""

import json
import os
import queue
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from protocol_framing import frame, read_messages  # noqa: E402


class DapClient:
    def __init__(self, adapter, timeout=10.0):
        self.process = subprocess.Popen([adapter], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
        self.timeout = timeout
        self.seq = 1
        self.messages = queue.Queue()
        self.events = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for message in read_messages(self.process.stdout):
            self.messages.put(message)
        self.messages.put(None)

    def send_raw(self, data):
        self.process.stdin.write(data)
        self.process.stdin.flush()

    def send_body(self, body):
        self.send_raw(frame(body))

    def send(self, command, arguments=None):
        seq = self.seq
        self.seq += 1
        message = {"seq": seq, "type": "request", "command": command}
        if arguments is not None:
            message["arguments"] = arguments
        self.send_body(json.dumps(message).encode())
        return seq

    def next_message(self, deadline):
        left = deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError("no message in time")
        message = self.messages.get(timeout=left)
        if message is None:
            raise EOFError("the adapter closed its output")
        return message

    def response(self, seq):
        deadline = time.monotonic() + self.timeout
        while True:
            message = self.next_message(deadline)
            if message["type"] == "event":
                self.events.append(message)
            elif message["type"] == "response" and message["request_seq"] == seq:
                return message

    def request(self, command, arguments=None):
        return self.response(self.send(command, arguments))

    def event(self, name):
        """The first event of that name not yet taken."""
        for i, message in enumerate(self.events):
            if message["event"] == name:
                return self.events.pop(i)
        deadline = time.monotonic() + self.timeout
        while True:
            message = self.next_message(deadline)
            if message["type"] == "event" and message["event"] == name:
                return message
            if message["type"] == "event":
                self.events.append(message)

    def output(self):
        return "".join(e["body"]["output"] for e in self.events
                       if e["event"] == "output" and e["body"]["category"] == "stdout")

    def close(self):
        try:
            self.process.stdin.close()
        except OSError:
            pass
        try:
            return self.process.wait(timeout=self.timeout)
        finally:
            if self.process.poll() is None:
                self.process.kill()
                self.process.wait()
            self.process.stdout.close()
            self.process.stderr.close()
