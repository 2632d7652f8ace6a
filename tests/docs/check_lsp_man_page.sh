#!/usr/bin/env bash
# Checks tarn-lsp's manual page: it renders without a single warning from groff (and from
# mandoc's linter when mandoc is installed), it has the sections a reader looks for and
# describes every option, and what it says --version prints is what tarn-lsp prints.
#   check_lsp_man_page.sh PAGE [TARN_LSP]
# Exits 77 (skipped) when groff is not installed (see render_man_page.sh).
set -uo pipefail
page="$1"
server="${2:-}"
. "$(dirname "$0")/render_man_page.sh"

for option in --stdio --help --version; do
  grep -Eq "^ {7}$option( |$)" "$rendered" || fail "option $option not described"
done
if [ -n "$server" ]; then
  version="$("$server" --version)" || fail "tarn-lsp --version exited with $?"
  grep -q "Write $version and exit" <(tr -s ' \n' ' ' <"$rendered") ||
    fail "the page does not give the version text '$version'"
  "$server" --help | grep -q '^Usage: tarn-lsp' || fail "tarn-lsp --help shows no usage"
  "$server" --no-such-option 2>/dev/null
  code=$?
  [ "$code" -eq 113 ] || fail "an unknown option exited with $code, not 113"
fi

[ "$status" -eq 0 ] && echo "manual page OK"
exit "$status"
