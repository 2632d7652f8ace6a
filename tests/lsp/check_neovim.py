#!/usr/bin/env python3
"""tarn-lsp with a real client: headless Neovim, set up as the README says (editors/neovim on its
runtime path), opens the sample, which the set-up attaches to tarn-lsp; the session script
(neovim_session.lua) records the diagnostics, where go to definition put the cursor, the
quickfix list of references and the hover text, and this checks them.

  check_neovim.py TARN_LSP SAMPLE     (exit 77 when Neovim is not installed)
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile


def main():
    server, sample = sys.argv[1:3]
    nvim = shutil.which("nvim")
    if not nvim:
        print("nvim not installed: skipped")
        return 77
    here = os.path.dirname(os.path.abspath(__file__))
    script = os.path.join(here, "neovim_session.lua")
    setup = os.path.join(here, "..", "..", "editors", "neovim")
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "out.json")
        copy = os.path.join(scratch, "sample.tn")
        shutil.copy(sample, copy)
        subprocess.run([nvim, "--headless", "--clean", "-n",
                        "--cmd", "set rtp^=" + os.path.abspath(setup),
                        "--cmd", "let g:tarn_lsp_cmd = ['%s']" % os.path.abspath(server),
                        "--cmd", "let g:tarn_sample = '%s'" % copy,
                        "--cmd", "let g:tarn_out = '%s'" % out,
                        "-c", "luafile " + script],
                       stdin=subprocess.DEVNULL, timeout=120, check=False, cwd=scratch)
        if not os.path.exists(out):
            print("FAIL: Neovim wrote no results")
            return 1
        with open(out, encoding="utf-8") as f:
            seen = json.load(f)

    if os.environ.get("TARN_SHOW"):
        print(json.dumps(seen, indent=1, ensure_ascii=False))
    failures = []

    def expect(what, actual, expected):
        if actual != expected:
            failures.append("%s: %r, expected %r" % (what, actual, expected))

    expect("file type", seen.get("filetype"), "tarn")
    # Lines and columns as Neovim counts them: diagnostics from 0, cursor and quickfix from 1.
    expect("diagnostics", sorted((d["line"], d["col"], d["severity"], d["message"])
                                 for d in seen["diagnostics"]),
           [(9, 10, 2, "Duplicate COME FROM statements referencing label 30"),
            (10, 10, 2, "Duplicate COME FROM statements referencing label 30"),
            (11, 10, 1, "No statement with label 77")])
    expect("cursor after go to definition", seen["definition"], [2, 0])
    expect("references of label 20", [(r["line"], r["col"]) for r in seen["references"]],
           [(5, 1)])
    hover = "\n".join(seen["hover"])
    for words in ["label 20", "may", "COME FROM 19 + SGN(3 - i)", "at line 5", "reads i"]:
        if words not in hover:
            failures.append("hover lacks %r:\n%s" % (words, hover))
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("Neovim: diagnostics, definition, references and hover OK")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
