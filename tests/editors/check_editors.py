#!/usr/bin/env python3
"""Checks the editor support against one sample program.

  check_editors.py textmate GRAMMAR SAMPLE   tokenizes SAMPLE with the TextMate grammar
  check_editors.py vim RUNTIMEDIR SAMPLE     highlights SAMPLE in Vim (exit 77 without vim)

Both compare the highlighting of chosen tokens with the table below. The TextMate check runs the
grammar with a small tokenizer of its own over Python's re module: the grammar keeps to regex
features that Python and Oniguruma read alike (classes, look-ahead, fixed look-behind).
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

# (line, token, occurrence of the token on the line, innermost TextMate scope, Vim group). None:
# not checked for that editor, where its grammar language cannot tell (a TextMate grammar reads
# one line at a time, so it cannot see that the next line begins with a keyword).
EXPECTED = [
    (1, "NOTE", 0, "keyword.other.note.tarn", "Statement"),
    (1, "count", 0, "comment.block.note.tarn", "Comment"),
    (1, "10", 0, "entity.name.label.tarn", "Label"),
    (1, "TELL", 0, "keyword.other.statement.tarn", "Statement"),
    (1, "x", 0, "variable.other.tarn", "Identifier"),
    (2, "10", 0, "entity.name.label.tarn", "Label"),
    (2, "CALL", 0, "keyword.other.statement.tarn", "Statement"),
    (2, "1", 0, "constant.numeric.integer.decimal.tarn", "Number"),
    (3, "TELL", 0, "comment.block.note.tarn", "Comment"),
    (3, "comment", 0, "comment.block.note.tarn", "Comment"),
    (3, "ASK", 0, "comment.block.note.tarn", "Comment"),
    (3, "TELL", 1, "comment.block.note.tarn", "Comment"),
    (3, "still", 0, "comment.block.note.tarn", "Comment"),
    (4, "20", 0, "entity.name.label.tarn", "Label"),
    (4, "TELL", 0, "keyword.other.statement.tarn", "Statement"),
    (4, "Hi", 0, "string.quoted.double.tarn", "String"),
    (4, "NEXT", 0, "constant.language.tarn", "Constant"),
    (4, "SGN", 0, "support.function.sgn.tarn", "Function"),
    (4, "(", 0, "punctuation.section.parens.begin.tarn", "Delimiter"),
    (4, "i", 1, "variable.other.tarn", "Identifier"),
    (4, "-", 0, "keyword.operator.arithmetic.tarn", "Operator"),
    (4, "3", 0, "constant.numeric.integer.decimal.tarn", "Number"),
    (4, "MOD", 0, "keyword.operator.word.tarn", "Operator"),
    (4, "//", 0, "keyword.operator.arithmetic.tarn", "Operator"),
    (4, "BLANK", 0, "constant.language.tarn", "Constant"),
    (4, "XYZ", 0, "invalid.illegal.word.tarn", "Error"),
    (4, "TELLS", 0, "invalid.illegal.word.tarn", "Error"),
    (5, "COME", 0, "keyword.control.come-from.tarn", "Repeat"),
    (5, "FROM", 0, "keyword.control.come-from.tarn", "Repeat"),
    (5, "19", 0, "constant.numeric.integer.decimal.tarn", "Number"),
    (5, "10", 0, "constant.numeric.integer.decimal.tarn", "Number"),
    # A number where an operand is expected is no label, even directly before a keyword.
    (6, "10", 0, "constant.numeric.integer.decimal.tarn", "Number"),
    (6, "TELL", 0, "keyword.other.statement.tarn", "Statement"),
    (7, "1", 0, "constant.numeric.integer.decimal.tarn", "Number"),
    (7, "20", 0, "constant.numeric.integer.decimal.tarn", "Number"),
    (7, "ASK", 0, "keyword.other.statement.tarn", "Statement"),
    (8, "10", 0, "constant.numeric.integer.decimal.tarn", "Number"),  # CALL on the next line
    (9, "CALL", 0, "keyword.other.statement.tarn", "Statement"),
    (10, "40", 0, "constant.numeric.integer.decimal.tarn", "Number"),
    (10, "50", 0, "constant.numeric.integer.decimal.tarn", "Number"),
    (10, "60", 0, "constant.numeric.integer.decimal.tarn", "Number"),
    (10, "70", 0, "constant.numeric.integer.decimal.tarn", "Number"),
    # After an operand, a number before a keyword labels the next statement.
    (11, "30", 0, "entity.name.label.tarn", "Label"),
    # The comment traps: a number ending a comment labels the statement on the next line; a
    # NOTE with nothing after it on its line takes the first token of the next as its comment.
    (12, "5", 0, None, "Label"),
    (13, "TELL", 0, "keyword.other.statement.tarn", "Statement"),
    (14, "19", 0, "entity.name.label.tarn", "Label"),
    (15, "29", 0, "comment.block.note.tarn", "Comment"),
    (15, "NOTE", 0, "keyword.other.note.tarn", "Statement"),
    (15, "x", 0, "comment.block.note.tarn", "Comment"),
    (16, "TELL", 0, "keyword.other.statement.tarn", "Statement"),
]


def char_class(c):
    for name, test in (("upper", str.isupper), ("lower", str.islower), ("digit", str.isdigit)):
        if c.isascii() and test(c):
            return name
    return c


def token_column(line_text, token, occurrence):
    """The column of a whole token: one not run together with letters or digits of its class."""
    columns = []
    start = line_text.find(token)
    while start >= 0:
        end = start + len(token)
        joined_before = start > 0 and char_class(line_text[start - 1]) == char_class(token[0])
        joined_after = end < len(line_text) and char_class(line_text[end]) == char_class(token[-1])
        if not joined_before and not joined_after:
            columns.append(start)
        start = line_text.find(token, start + 1)
    return columns[occurrence]


# ---- TextMate ------------------------------------------------------------------------------

class Grammar:
    def __init__(self, path):
        with open(path, encoding="utf-8") as f:
            self.json = json.load(f)
        self.repository = self.json.get("repository", {})
        self.regexes = {}

    def regex(self, pattern):
        if pattern not in self.regexes:
            self.regexes[pattern] = re.compile(pattern)
        return self.regexes[pattern]

    def rules(self, patterns):
        """The rules of a pattern list with every include expanded, in order."""
        result = []
        for rule in patterns:
            if "include" in rule:
                target = self.repository[rule["include"].lstrip("#")]
                result.extend(self.rules([target]))
            elif "match" in rule or "begin" in rule:
                result.append(rule)
            else:
                result.extend(self.rules(rule.get("patterns", [])))
        return result

    def every_regex(self):
        def walk(node):
            if isinstance(node, dict):
                for key in ("match", "begin", "end"):
                    if key in node:
                        yield node[key]
                for value in node.values():
                    yield from walk(value)
            elif isinstance(node, list):
                for value in node:
                    yield from walk(value)
        return list(walk(self.json))


def capture_scopes(rule_captures, match, scopes, base):
    for group, capture in (rule_captures or {}).items():
        start, end = match.span(int(group))
        for i in range(max(start, 0), end):
            scopes[i] = base + [capture["name"]]


def tokenize(grammar, lines):
    """Returns, for each line, the scope stack of each character."""
    top = [grammar.json["scopeName"]]
    stack = []  # open begin/end rules with the scopes in force inside them
    result = []
    for text in lines:
        # Each line with its line end, as editors feed TextMate grammars: `$` and `\s` see it.
        text += "\n"
        scopes = [None] * len(text)
        position = 0
        while position < len(text):
            base = stack[-1][1] if stack else top
            candidates = []
            rules = grammar.rules(stack[-1][0].get("patterns", [])) if stack else \
                grammar.rules(grammar.json["patterns"])
            candidates.extend(("rule", rule) for rule in rules)
            # The end pattern wins a tie with the inner patterns unless the rule says otherwise.
            if stack and stack[-1][0].get("applyEndPatternLast"):
                candidates.append(("end", stack[-1][0]))
            elif stack:
                candidates.insert(0, ("end", stack[-1][0]))
            best = None
            for kind, rule in candidates:
                pattern = rule["end"] if kind == "end" else rule.get("match", rule.get("begin"))
                match = grammar.regex(pattern).search(text, position)
                if match and (best is None or match.start() < best[2].start()):
                    best = (kind, rule, match)
            if best is None:
                for i in range(position, len(text)):
                    scopes[i] = base
                break
            kind, rule, match = best
            for i in range(position, match.start()):
                scopes[i] = base
            if kind == "end":
                for i in range(match.start(), match.end()):
                    scopes[i] = base
                capture_scopes(rule.get("endCaptures"), match, scopes, base)
                stack.pop()
            elif "match" in rule:
                inner = base + ([rule["name"]] if "name" in rule else [])
                for i in range(match.start(), match.end()):
                    scopes[i] = inner
                capture_scopes(rule.get("captures"), match, scopes, inner)
            else:
                inner = base + ([rule["name"]] if "name" in rule else [])
                for i in range(match.start(), match.end()):
                    scopes[i] = inner
                capture_scopes(rule.get("beginCaptures"), match, scopes, inner)
                stack.append((rule, inner))
            if match.end() == match.start() and kind != "end" and "begin" not in rule:
                position = match.end() + 1  # an empty match must not stall the scan
            else:
                position = match.end()
        result.append(scopes)
    return result


def check_textmate(grammar_path, sample_path):
    grammar = Grammar(grammar_path)
    failures = []
    if grammar.json.get("scopeName") != "source.tarn":
        failures.append("scopeName is %r, not 'source.tarn'" % grammar.json.get("scopeName"))
    if "tn" not in grammar.json.get("fileTypes", []):
        failures.append("fileTypes does not name tn")
    for pattern in grammar.every_regex():
        try:
            re.compile(pattern)
        except re.error as e:
            failures.append("regex %r does not compile: %s" % (pattern, e))
    # The editor package beside the grammar must point at it by file and scope.
    manifest_path = os.path.join(os.path.dirname(grammar_path), "package.json")
    with open(manifest_path, encoding="utf-8") as f:
        manifest = json.load(f)
    contributed = manifest["contributes"]["grammars"]
    if not any(os.path.normpath(os.path.join(os.path.dirname(grammar_path), g["path"]))
               == os.path.normpath(grammar_path) and g["scopeName"] == "source.tarn"
               for g in contributed):
        failures.append("package.json does not contribute %s as source.tarn" % grammar_path)
    if not any(".tn" in language.get("extensions", [])
               for language in manifest["contributes"]["languages"]):
        failures.append("package.json does not claim the .tn extension")
    # The extension's entry point, which starts the language server for Tarn files.
    main = manifest.get("main")
    if not main or not os.path.exists(os.path.join(os.path.dirname(grammar_path), main)):
        failures.append("package.json names no entry point that exists (main: %r)" % main)
    if "onLanguage:tarn" not in manifest.get("activationEvents", []):
        failures.append("package.json does not activate the extension for Tarn files")
    if failures:
        return failures
    with open(sample_path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    scopes = tokenize(grammar, lines)
    for line, token, occurrence, scope, _ in EXPECTED:
        if scope is None:
            continue
        column = token_column(lines[line - 1], token, occurrence)
        for i in range(column, column + len(token)):
            found = scopes[line - 1][i]
            if not found or found[-1] != scope:
                failures.append("line %d, %r (column %d): scope %s, expected %s"
                                % (line, token, i + 1, found, scope))
                break
    return failures


# ---- Vim -----------------------------------------------------------------------------------

# Each character's syntax group, followed through the syntax file's own links (tarn...) to the
# standard group it ends at (Comment, Label, ...); the colour scheme's links beyond are not taken.
VIM_DUMP = r"""
function! TarnGroup(id)
  let name = synIDattr(a:id, 'name')
  while name =~# '^tarn'
    let name = matchstr(execute('highlight ' . name), 'links to \zs\S\+')
  endwhile
  return name
endfunction
let out = [&filetype]
for l in range(1, line('$'))
  let cols = []
  for c in range(1, col([l, '$']) - 1)
    call add(cols, TarnGroup(synID(l, c, 1)))
  endfor
  call add(out, join(cols, ','))
endfor
call writefile(out, g:tarn_dump)
qall!
"""


def check_vim(runtime_dir, sample_path):
    vim = shutil.which("vim")
    if not vim:
        print("vim not installed: skipped")
        sys.exit(77)
    with tempfile.TemporaryDirectory() as scratch:
        script = os.path.join(scratch, "dump.vim")
        dump = os.path.join(scratch, "dump.txt")
        with open(script, "w", encoding="utf-8") as f:
            f.write(VIM_DUMP)
        subprocess.run([vim, "-Es", "-N", "-u", "NONE", "-i", "NONE",
                        "--cmd", "set rtp^=" + os.path.abspath(runtime_dir),
                        "--cmd", "let g:tarn_dump = '%s'" % dump,
                        "-c", "filetype on", "-c", "syntax on",
                        "-c", "edit " + os.path.abspath(sample_path), "-c", "source " + script],
                       check=False, stdin=subprocess.DEVNULL, timeout=60)
        if not os.path.exists(dump):
            return ["vim wrote no highlighting dump"]
        with open(dump, encoding="utf-8") as f:
            rows = f.read().splitlines()
    failures = []
    if rows[0] != "tarn":
        failures.append("filetype of %s is %r, not 'tarn'" % (sample_path, rows[0]))
    with open(sample_path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    for line, token, occurrence, _, group in EXPECTED:
        if group is None:
            continue
        column = token_column(lines[line - 1], token, occurrence)
        groups = rows[line].split(",")
        for i in range(column, column + len(token)):
            if groups[i] != group:
                failures.append("line %d, %r (column %d): group %r, expected %r"
                                % (line, token, i + 1, groups[i], group))
                break
    return failures


def main():
    mode, path, sample = sys.argv[1:4]
    failures = check_textmate(path, sample) if mode == "textmate" else check_vim(path, sample)
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("%s highlighting OK (%d tokens)" % (mode, len(EXPECTED)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
