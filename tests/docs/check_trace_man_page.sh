#!/usr/bin/env bash
# Checks tarn-trace's manual page: it renders without a single warning from groff (and from
# mandoc's linter when mandoc is installed), it has the sections a reader looks for and describes
# every option, and its usage block is word for word what tarn-trace prints.
#   check_trace_man_page.sh PAGE [TARN_TRACE]
# Exits 77 (skipped) when groff is not installed (see render_man_page.sh).
set -uo pipefail
page="$1"
trace="${2:-}"
. "$(dirname "$0")/render_man_page.sh"

for option in "-a, -d, -r, -N" "-s count" "-q" "-v" "--help"; do
  grep -Eq "^ {7}$option( |$)" "$rendered" || fail "option $option not described"
done

# The usage block as the page shows it, without the page's margins, against the program's.
shown_usage="$(sed -n '/^ *tarn-trace: runs a Tarn program/,/--help  *show this text/p' "$rendered" |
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
