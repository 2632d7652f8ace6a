#!/usr/bin/env python3
"""The language server's work grows linearly with what it reads: for each shape of document, a
session (open, semantic tokens, symbols, hovers, references, definitions, many ranged edits) at
size n and 8n costs the server at most a generous factor more than 8 times the CPU time. A cost
quadratic in a line's length, a token's or the number of COME FROMs would be 64 times.

  check_cost.py TARN_LSP
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lsp_client import Client  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "trace"))
from cost_ratio import assert_linear  # noqa: E402

SERVER = None
URI = "file:///cost.tn"
# 8 for linear work; the rest is room for a loaded machine's noise and for the front end's
# reading of constants, whose conversion from decimal costs n log^2 n (16 to 24 times at this
# size, the more in a debug build).
LIMIT = 8 * 4
SIZE = 128 * 1024


def long_line(n):
    # Tokens, duplicate COME FROMs and a label on one line.
    return "CALL 1 x COME FROM 1 " * (n // 21) + "1 NOTE end"


def short_lines(n):
    return "CALL 1 x\nCOME FROM 1\n" * (n // 21) + "1 NOTE end\n"


def deep_nesting(n):
    depth = n // 8
    return "10 NOTE x\nCOME FROM " + "SGN(" * depth + "x" + ")" * depth + " + 10\n"


def big_constants(n):
    b = "9" * (n // 4)
    return "1 NOTE t COME FROM ((x MOD 32) * %s) * ((y MOD 32) * %s)\nCALL %s z\n" % (b, b, b)


def session_cpu(text):
    """CPU seconds the server spends on one session over `text`."""
    client = Client([SERVER])
    try:
        client.initialize()
        client.notify("textDocument/didOpen", {"textDocument": {
            "uri": URI, "languageId": "tarn", "version": 1, "text": text}})
        client.diagnostics(URI, timeout=600)
        document = {"textDocument": {"uri": URI}}
        client.request("textDocument/semanticTokens/full", document, timeout=600)
        client.request("textDocument/documentSymbol", document, timeout=600)
        lines = text.count("\n")
        for line, character in [(0, 0), (0, len(text) // 2), (lines, 0), (lines // 2, 5)]:
            at = dict(document, position={"line": line, "character": character},
                      context={"includeDeclaration": True})
            for method in ("hover", "references", "definition"):
                client.request("textDocument/" + method, at, timeout=600)
        # Ranged edits, one for every 64 bytes, each at a place of its own.
        changes = []
        for i in range(len(text) // 64):
            at = {"line": (i * 7919) % (lines + 1), "character": (i * 104729) % 97}
            changes.append({"range": {"start": at, "end": at}, "text": "x"})
        client.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": 2},
                                                 "contentChanges": changes})
        client.diagnostics(URI, timeout=600)
        status = client.close(timeout=600)
        if status != 0:
            raise AssertionError("the server ended with status %d" % status)
        return client.cpu_seconds
    finally:
        client.kill()


class Cost(unittest.TestCase):
    def test_each_shape_grows_linearly(self):
        assert_linear(self, (long_line, short_lines, deep_nesting, big_constants), session_cpu,
                      SIZE, LIMIT)


if __name__ == "__main__":
    SERVER = sys.argv[1]
    unittest.main(argv=sys.argv[:1], verbosity=2)
