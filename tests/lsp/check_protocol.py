#!/usr/bin/env python3
"""tarn-lsp over its protocol, with a client of our own: the semantic tokens of a sample, the
answers the Neovim test does not reach, and bad input of every kind, after which the server must
still answer (or, at the end of its input, exit) within a deadline.

  check_protocol.py TARN_LSP SAMPLE
"""
import json
import os
import random
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lsp_client import Client  # noqa: E402

SERVER = None
SAMPLE = None
# Whether the server was built with the sanitizers, whose memory use is not the server's own.
SANITIZED = os.environ.get("TARN_SANITIZED", "OFF").upper() in ("ON", "1", "TRUE", "YES")
URI = "file:///sample.tn"
TYPES = ["label", "keyword", "variable", "number", "string", "comment", "operator"]


def utf16_length(text):
    return len(text.encode("utf-16-le")) // 2


class Server(unittest.TestCase):
    def setUp(self):
        self.client = Client([SERVER])

    def tearDown(self):
        self.client.kill()

    def open(self, text, uri=URI):
        self.client.notify("textDocument/didOpen", {"textDocument": {
            "uri": uri, "languageId": "tarn", "version": 1, "text": text}})
        return self.client.diagnostics(uri)

    def expect_alive(self):
        """The server still answers a well-formed request."""
        answer = self.client.request("textDocument/documentSymbol",
                                     {"textDocument": {"uri": "file:///none.tn"}})
        self.assertIn("result", answer)

    def expect_error(self, code):
        answer = self.client.wait(lambda m: "error" in m)
        self.assertEqual(answer["error"]["code"], code, answer)
        return answer


class SemanticTokens(Server):
    def decoded(self, text):
        self.client.initialize()
        self.open(text)
        data = self.client.request("textDocument/semanticTokens/full",
                                   {"textDocument": {"uri": URI}})["result"]["data"]
        self.assertEqual(len(data) % 5, 0)
        tokens, line, start = [], 0, 0
        lines = text.split("\n")
        for i in range(0, len(data), 5):
            delta_line, delta_start, length, kind, modifiers = data[i:i + 5]
            line += delta_line
            start = start + delta_start if delta_line == 0 else delta_start
            # Columns are UTF-16 units: find the text by walking the line's characters.
            chars, units, column = lines[line], 0, 0
            while units < start:
                units += utf16_length(chars[column])
                column += 1
            end, units = column, 0
            while units < length:
                units += utf16_length(chars[end])
                end += 1
            tokens.append((line, chars[column:end], TYPES[kind]))
            self.assertEqual(modifiers, 0)
        return tokens

    def test_every_token_has_the_part_the_parser_gave_it(self):
        with open(SAMPLE, encoding="utf-8") as f:
            tokens = self.decoded(f.read())
        for expected in [
            (0, "NOTE", "keyword"), (0, "count", "comment"), (0, "three", "comment"),
            (1, "10", "label"), (1, "CALL", "keyword"), (1, "1", "number"), (1, "i", "variable"),
            (3, "COME", "keyword"), (3, "FROM", "keyword"), (3, "10", "number"),
            (4, "SGN", "operator"), (4, "(", "operator"), (4, "-", "operator"),
            (5, "NEXT", "keyword"), (5, '"é😀"', "string"), (7, "20", "label"),
            (8, '"two ways in"', "string"),
        ]:
            self.assertIn(expected, tokens)
        # The two NEXTs on line 5 come on both sides of the string with its four-byte character.
        self.assertEqual([t for t in tokens if t[0] == 5 and t[1] == "NEXT"], [(5, "NEXT", "keyword")] * 2)

    def test_a_character_of_several_bytes_is_one_token(self):
        # Outside a string each byte above 127 is a token of its own: those that continue a
        # character would be tokens of no width.
        self.assertEqual(self.decoded("NOTE \u00e9 \U0001F600 x"),
                         [(0, "NOTE", "keyword"), (0, "\u00e9", "comment"),
                          (0, "\U0001F600", "comment"), (0, "x", "comment")])

    def test_the_traps_of_comments(self):
        # A number ending a comment labels the next statement; a NOTE with no words takes the
        # next token, a number included, as its comment; a number after FROM or an operator is
        # no label, even directly before a keyword.
        text = ("NOTE a multiple of 5\nTELL 1\n19 NOTE\n29 NOTE x\n"
                "COME FROM 10 TELL \"x\"\nCALL 1 x TELL x + 20 ASK y\n")
        tokens = self.decoded(text)
        for expected in [(0, "5", "label"), (2, "19", "label"), (3, "29", "comment"),
                         (4, "10", "number"), (5, "20", "number"), (5, "ASK", "keyword")]:
            self.assertIn(expected, tokens)

    def test_a_string_across_lines_is_one_token_a_line(self):
        tokens = self.decoded('TELL "one\ntwo" NEXT')
        self.assertEqual(tokens, [(0, "TELL", "keyword"), (0, '"one', "string"),
                                  (1, 'two"', "string"), (1, "NEXT", "keyword")])

    def test_parsing_resumes_after_a_parse_error(self):
        # The failing statement's tokens keep their lexical kind; the label after it is a label.
        tokens = self.decoded('TELL (1 2\n10 TELL "x" NOTE a 5 TELL 3\nTELL "open')
        for expected in [(0, "TELL", "keyword"), (0, "1", "number"), (1, "10", "label"),
                         (1, "a", "comment"), (1, "5", "label"), (2, '"open', "string")]:
            self.assertIn(expected, tokens)


class Answers(Server):
    def setUp(self):
        super().setUp()
        self.client.initialize()
        with open(SAMPLE, encoding="utf-8") as f:
            self.diagnostics = self.open(f.read())

    def at(self, method, line, character, **extra):
        params = {"textDocument": {"uri": URI}, "position": {"line": line, "character": character}}
        params.update(extra)
        return self.client.request(method, params)["result"]

    def test_document_symbols_are_the_labels_with_their_notes(self):
        symbols = self.client.request("textDocument/documentSymbol",
                                      {"textDocument": {"uri": URI}})["result"]
        self.assertEqual([(s["name"], s["detail"]) for s in symbols],
                         [("10", "CALL 1 i"), ("19", "spare label: the loop's exit"),
                          ("20", "foot of the loop"), ("30", 'TELL "two ways in"')])
        self.assertEqual(symbols[1]["selectionRange"],
                         {"start": {"line": 2, "character": 0}, "end": {"line": 2, "character": 2}})

    def test_a_computed_come_from_goes_to_each_label_it_can_name(self):
        targets = self.at("textDocument/definition", 4, 3)
        self.assertEqual(sorted(t["range"]["start"]["line"] for t in targets), [2, 7])
        self.assertIsNone(self.at("textDocument/definition", 11, 3))  # names no label

    def test_references_include_the_declaration_when_asked(self):
        found = self.at("textDocument/references", 1, 0, context={"includeDeclaration": True})
        self.assertEqual([r["range"]["start"]["line"] for r in found], [1, 3])

    def test_every_parse_error_and_no_come_from_check_after_one(self):
        # COME FROM 5 names no label, but a program that does not parse is never checked.
        diagnostics = self.open("TELL (1 + 2\nCOME FROM 5\nASK X\n10 NOTE x 10 CALL 1 y\n"
                                "TELL 1 +", "file:///broken.tn")
        self.assertEqual([(d["message"], d["range"]["start"]) for d in diagnostics], [
            ("Unterminated bracket", {"line": 0, "character": 5}),
            ("Expected identifier, but found X", {"line": 2, "character": 4}),
            ("Duplicate label 10", {"line": 3, "character": 10}),
            ("Expected operand, but found end of program", {"line": 4, "character": 8})])
        diagnostics = self.open('TELL 1 +\nTELL "open', "file:///open.tn")
        self.assertEqual([(d["message"], d["range"]["start"]) for d in diagnostics], [
            ("Expected operand, but found TELL", {"line": 1, "character": 0}),
            ("Unterminated string", {"line": 1, "character": 5})])

    def test_changes_are_applied_and_closing_clears_the_diagnostics(self):
        self.client.notify("textDocument/didChange", {
            "textDocument": {"uri": URI, "version": 2},
            "contentChanges": [{"text": "TELL 1"},
                               {"range": {"start": {"line": 0, "character": 5},
                                          "end": {"line": 0, "character": 6}}, "text": "x +"}]})
        self.assertEqual([d["message"] for d in self.client.diagnostics(URI)],
                         ["Expected operand, but found end of program"])
        self.client.notify("textDocument/didClose", {"textDocument": {"uri": URI}})
        self.assertEqual(self.client.diagnostics(URI), [])


class Hostile(Server):
    """Messages made to break the server: each gets its answer, and the server goes on."""

    def setUp(self):
        super().setUp()
        self.client.initialize()

    def send_body(self, body):
        self.client.send_bytes(b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def test_params_nested_150000_deep(self):
        self.send_body(b'{"jsonrpc":"2.0","id":7,"method":"textDocument/hover","params":'
                       + b"[" * 150000 + b"]" * 150000 + b"}")
        self.assertEqual(self.expect_error(-32602)["id"], 7)
        self.expect_alive()

    def test_a_body_of_millions_of_values_is_refused_before_its_tree_is_built(self):
        self.send_body(b'{"jsonrpc":"2.0","id":8,"method":"textDocument/hover","params":['
                       + b"0," * 1100000 + b"0]}")
        answer = self.expect_error(-32600)
        self.assertEqual(answer["id"], 8)
        self.assertIn("JSON values", answer["error"]["message"])
        self.expect_alive()

    def test_out_of_memory_while_reading_a_message_is_an_answer(self):
        if SANITIZED:
            self.skipTest("a sanitizer's shadow memory needs more address space than the limit")
        self.client.kill()
        self.client = Client([SERVER], address_space=512 << 20)
        self.client.initialize()
        pad = b"x" * (200 << 20)
        self.send_body(b'{"jsonrpc":"2.0","id":9,"method":"textDocument/hover","params":{"pad":"'
                       + pad + b'"}}')
        answer = self.expect_error(-32603)
        self.assertEqual(answer["error"]["message"], "out of memory")
        self.expect_alive()

    def test_a_header_line_without_a_colon_costs_only_its_own_message(self):
        body = json.dumps({"jsonrpc": "2.0", "id": 3, "method": "textDocument/documentSymbol",
                           "params": {"textDocument": {"uri": "file:///none.tn"}}}).encode()
        self.client.send_bytes(b"no colon\r\nContent-Length: %d\r\n\r\n" % len(body) + body)
        self.expect_error(-32700)
        self.expect_alive()


class Warnings(Server):
    def test_a_computed_come_from_that_can_name_no_label(self):
        self.client.initialize()
        text = ("10 NOTE x\n39 NOTE a\n40 NOTE b\n41 NOTE c\n"
                "COME FROM 20 + SGN(i)\nCOME FROM 9 + SGN(i)\nCOME FROM (i MOD 3) // 0\n"
                "COME FROM 40 - SGN((a - b) * (a - b))\n")
        diagnostics = self.open(text)
        self.assertEqual([(d["range"]["start"]["line"], d["severity"], d["message"])
                          for d in diagnostics], [
            (4, 2, "This COME FROM never takes control: no value its label expression can take "
                   "names a label"),
            (6, 2, "This COME FROM never takes control: every evaluation of its label expression "
                   "fails")])
        hover = self.client.request("textDocument/hover", {
            "textDocument": {"uri": URI},
            "position": {"line": 7, "character": 0}})["result"]["contents"]["value"]
        # Never 41: a and b are read twice, so the square is never negative.
        self.assertIn("- 39: after", hover)
        self.assertIn("- 40: after", hover)
        self.assertNotIn("41", hover.split("Its values:")[1].split("Whether")[0])


class BadInput(Server):
    def test_requests_before_initialize_are_refused(self):
        self.client.send({"jsonrpc": "2.0", "id": 1, "method": "textDocument/hover", "params": {}})
        self.expect_error(-32002)

    def test_malformed_messages_get_protocol_errors(self):
        self.client.initialize()
        cases = [
            (b"{not json", -32700),
            (b"[1, 2]", -32600),
            (b"42", -32600),
            (b'{"jsonrpc": "2.0", "id": 7}', -32600),
            (b'{"jsonrpc": "2.0", "id": [1], "method": "shutdown"}', -32600),
            (b'{"jsonrpc": "2.0", "id": 3, "method": "no/such/method"}', -32601),
            (b'{"jsonrpc": "2.0", "id": 4, "method": "textDocument/hover", "params": 5}', -32602),
            (b'{"jsonrpc": "2.0", "id": 5, "method": "textDocument/hover", "params": '
             b'{"textDocument": {"uri": "file:///a"}, "position": {"line": "x", "character": 0}}}',
             -32602),
            (b'{"jsonrpc": "2.0", "id": 6, "method": "textDocument/definition", "params": '
             b'{"textDocument": {"uri": "file:///a"}, "position": {"line": -1, "character": 0}}}',
             -32602),
        ]
        for body, code in cases:
            self.client.send_bytes(b"Content-Length: %d\r\n\r\n" % len(body) + body)
            self.expect_error(code)
        # Frames that cannot be read, then a notification of an unknown method and a document
        # notification with the wrong shape: the first ones answered, the others ignored.
        for frame in [b"Content-Type: text/plain\r\n\r\n", b"Content-Length: ten\r\n\r\n",
                      b"X" * 20000 + b"\r\n\r\n"]:
            self.client.send_bytes(frame)
            self.expect_error(-32700)
        self.client.notify("no/such/notification", {})
        self.client.notify("textDocument/didOpen", {"textDocument": 3})
        self.expect_alive()

    def test_random_bytes_as_the_stream_and_as_a_document(self):
        self.client.initialize()
        noise = random.Random(14).randbytes(1 << 20)
        self.client.send_bytes(noise + b"\r\n\r\n")
        self.expect_alive()
        text = random.Random(15).randbytes(200000).decode("latin-1")
        self.open(text, "file:///noise.tn")
        data = self.client.request("textDocument/semanticTokens/full",
                                   {"textDocument": {"uri": "file:///noise.tn"}})["result"]["data"]
        self.assertEqual(len(data) % 5, 0)
        self.client.request("textDocument/hover", {"textDocument": {"uri": "file:///noise.tn"},
                                                   "position": {"line": 3, "character": 10**9}})
        self.assertEqual(self.client.close(), 0)

    def test_a_document_of_100_mb_gets_a_diagnostic(self):
        # Generous deadlines, for a loaded machine of two cores; what is checked is that the
        # server answers and how much memory it took.
        self.client.initialize()
        size = 100 * 1024 * 1024
        text = "TELL 1\n" * (size // 7)
        self.client.notify("textDocument/didOpen", {"textDocument": {
            "uri": "file:///huge.tn", "languageId": "tarn", "version": 1, "text": text}})
        diagnostics = self.client.diagnostics("file:///huge.tn", timeout=600)
        self.assertEqual(len(diagnostics), 1)
        self.assertIn("not analysed", diagnostics[0]["message"])
        answer = self.client.request("textDocument/semanticTokens/full",
                                     {"textDocument": {"uri": "file:///huge.tn"}}, timeout=600)
        self.assertEqual(answer["result"]["data"], [])
        self.assertEqual(self.client.close(timeout=600), 0)
        if not SANITIZED:
            self.assertLess(self.client.peak_kib * 1024, 6 * size)

    def test_answers_are_cut_to_a_size_an_editor_can_show(self):
        self.client.initialize()
        diagnostics = self.open("COME FROM 1 " * 1500, "file:///many.tn")
        self.assertEqual(len(diagnostics), 1001)
        self.assertEqual(diagnostics[0]["message"], "No statement with label 1")
        self.assertEqual(diagnostics[-1]["message"], "tarn-lsp: 500 more problems, not listed")
        self.open("1 NOTE x " + "COME FROM x " * 30, "file:///may.tn")
        hover = self.client.request("textDocument/hover", {
            "textDocument": {"uri": "file:///may.tn"},
            "position": {"line": 0, "character": 0}})["result"]["contents"]["value"]
        self.assertEqual(hover.count("- may: "), 21)
        self.assertIn("- may: and 10 more", hover)

    def test_a_body_larger_than_taken_is_skipped_and_the_end_of_input_ends_the_server(self):
        self.client.initialize()
        self.client.send_bytes(b"Content-Length: 300000000\r\n\r\n" + b"x" * 1000)
        self.client.process.stdin.close()
        self.assertEqual(self.client.process.wait(timeout=30), 1)

    def test_exit_without_shutdown_is_status_1(self):
        self.client.initialize()
        self.client.notify("exit", None)
        self.assertEqual(self.client.process.wait(timeout=30), 1)


if __name__ == "__main__":
    SERVER, SAMPLE = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
