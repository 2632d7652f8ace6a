#!/usr/bin/env bash
# Checks tarn-trace's manual page: it renders without a single warning from groff (and from
# mandoc's linter when mandoc is installed), it has the sections a reader looks for and describes
# every option, and its usage block is word for word what tarn-trace prints.
#   check_trace_man_page.sh PAGE [TARN_TRACE]
# Exits 77 (skipped) when groff is not installed.
set -uo pipefail
page="$1"
trace="${2:-}"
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
for option in "-a, -d, -r, -N" "-s count" "-q"; do
  grep -Eq "^ {7}$option( |$)" "$rendered" || fail "option $option not described"
done

# The usage block as the page shows it, without the page's margins, against the program's.
shown_usage="$(sed -n '/^ *tarn-trace: runs a Tarn program/,/-q  *trace only/p' "$rendered" |
               sed -E 's/^ {14}//; s/^ +$//')"
[ -n "$shown_usage" ] || fail "usage block not found"
if [ -n "$trace" ]; then
  actual_usage="$("$trace")"
  code=$?
  [ "$code" -eq 113 ] || fail "tarn-trace without arguments exited with $code, not 113"
  [ "$actual_usage" = "$shown_usage" ] || fail "tarn-trace's usage text differs from the page:
$actual_usage
--- page:
$shown_usage"
fi

[ "$status" -eq 0 ] && echo "manual page OK"
exit "$status"
