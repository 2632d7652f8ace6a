# Sourced by the manual page checks. Given $page, renders it into $rendered, fails on any groff
# warning (and on mandoc's linter when mandoc is installed) and on a missing section; defines
# fail() and $status for the caller's own checks. Exits 77 (skipped) when groff is not installed.
command -v groff >/dev/null || { echo "groff not installed: skipped"; exit 77; }

status=0
fail() { echo "FAIL: $*"; status=1; }

rendered="$(mktemp)"
warnings="$(mktemp)"
trap 'rm -f "$rendered" "$warnings"' EXIT

LC_ALL=C.UTF-8 groff -ww -man -Tutf8 -P-cbou "$page" >"$rendered" 2>"$warnings" || fail "groff exited with $?"
if [ -s "$warnings" ]; then
  fail "groff warnings:"
  cat "$warnings"
fi
if command -v mandoc >/dev/null; then
  if ! mandoc -Tlint -Wwarning "$page" >"$warnings" 2>&1 || [ -s "$warnings" ]; then
    fail "mandoc -Tlint:"
    cat "$warnings"
  fi
fi

for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" DIAGNOSTICS EXAMPLES; do
  grep -qx "$section" "$rendered" || fail "section $section missing"
done
