"""A small language server protocol client for the tests: starts the server, frames messages,
and reads what comes back with a deadline, so that a server that hangs fails the test instead of
stalling it."""
import json
import os
import queue
import resource
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from protocol_framing import frame, read_messages  # noqa: E402


class Client:
    def __init__(self, command, address_space=None):
        """`address_space`: a limit in bytes on the server's memory, as `ulimit -v` sets it."""
        def limit():
            if address_space:
                resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))
        # The server's standard error is the test's, so that a sanitizer's report shows.
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        preexec_fn=limit)
        self.peak_kib = None
        self.cpu_seconds = None
        self.incoming = queue.Queue()
        self.next_id = 1
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for message in read_messages(self.process.stdout):
            self.incoming.put(message)
        self.incoming.put(None)

    def send_bytes(self, data):
        self.process.stdin.write(data)
        self.process.stdin.flush()

    def send(self, message):
        body = json.dumps(message).encode()
        self.send_bytes(frame(body))

    def notify(self, method, params):
        self.send({"jsonrpc": "2.0", "method": method, "params": params})

    def request(self, method, params, timeout=30):
        request_id = self.next_id
        self.next_id += 1
        self.send({"jsonrpc": "2.0", "id": request_id, "method": method, "params": params})
        return self.wait(lambda m: m.get("id") == request_id, timeout)

    def wait(self, accept, timeout=30):
        """The next message that `accept` takes, skipping others; fails after `timeout`."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("no answer from the server within %d s" % timeout)
            try:
                message = self.incoming.get(timeout=left)
            except queue.Empty:
                continue
            if message is None:
                raise AssertionError("the server closed its output (status %s)"
                                     % self.process.poll())
            if accept(message):
                return message

    def diagnostics(self, uri, timeout=30):
        return self.wait(lambda m: m.get("method") == "textDocument/publishDiagnostics"
                         and m["params"]["uri"] == uri, timeout)["params"]["diagnostics"]

    def initialize(self):
        answer = self.request("initialize", {"processId": None, "rootUri": None,
                                             "capabilities": {}})
        self.notify("initialized", {})
        return answer

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        for stream in (self.process.stdin, self.process.stdout):
            if not stream.closed:
                stream.close()

    def close(self, timeout=30):
        """Shuts the server down and returns its exit status; its peak memory is then in
        `peak_kib`."""
        self.request("shutdown", None, timeout)
        self.notify("exit", None)
        self.process.stdin.close()
        deadline = time.monotonic() + timeout
        while True:
            pid, status, usage = os.wait4(self.process.pid, os.WNOHANG)
            if pid:
                self.process.returncode = os.waitstatus_to_exitcode(status)
                self.peak_kib = usage.ru_maxrss
                self.cpu_seconds = usage.ru_utime + usage.ru_stime
                return self.process.returncode
            if time.monotonic() > deadline:
                raise AssertionError("the server did not exit within %d s" % timeout)
            time.sleep(0.01)
