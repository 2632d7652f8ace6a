#!/usr/bin/env bash
# Checks the manual page: it renders without a single warning from groff (and from mandoc's
# linter when mandoc is installed), it has the sections a reader looks for, and its usage
# block is word for word what the interpreter prints.
#   check_man_page.sh PAGE [TARN]
# Exits 77 (skipped) when groff is not installed (see render_man_page.sh).
set -uo pipefail
page="$1"
tarn="${2:-}"
. "$(dirname "$0")/render_man_page.sh"

for option in -a -d -r -N; do
  grep -Eq "^ {7}$option  " "$rendered" || fail "option $option not described"
done

# The usage block as the page shows it (indented by the page's margins) against the
# interpreter's own text.
expected_usage="$(printf '%s\n' \
  "tarn: Tarn 1.0 interpreter" \
  "Usage: tarn [-adr#] filename" \
  "" \
  "Options to control handling of BLANK:" \
  "  -a  ANSI escape sequence" \
  "  -d  Disp API" \
  "  -r  Raw formfeed character" \
  "  -#  Number of newlines")"
shown_usage="$(sed -n '/^ *tarn: Tarn 1.0 interpreter$/,/Number of newlines$/p' "$rendered" |
               sed -E 's/^ {14}//; s/^ +$//')"
[ "$shown_usage" = "$expected_usage" ] || fail "usage block differs:
$shown_usage"

if [ -n "$tarn" ]; then
  actual_usage="$("$tarn")"
  code=$?
  [ "$code" -eq 113 ] || fail "tarn without arguments exited with $code, not 113"
  [ "$actual_usage" = "$expected_usage" ] || fail "tarn's usage text differs from the page:
$actual_usage"
fi

[ "$status" -eq 0 ] && echo "manual page OK"
exit "$status"
