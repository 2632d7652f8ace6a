#!/usr/bin/env bash
# Builds the playground and tests it in headless Chromium against the native tarn given (by
# default the first one built of the checked, sanitize and release presets); then the npm
# package's tarn command against the same native tarn.
#   tests/web/run.sh [path to tarn]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
tarn="${1:-}"
for preset in checked sanitize release; do
  [ -n "$tarn" ] && break
  [ -x "$root/build/$preset/src/driver/tarn" ] && tarn="$root/build/$preset/src/driver/tarn"
done
[ -n "$tarn" ] || { echo "no native tarn built to compare with" >&2; exit 1; }
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if ! "$root/web/build.sh" "$root/build/web" >"$log" 2>&1; then
  cat "$log" >&2
  echo "the playground did not build" >&2
  exit 1
fi
# The editor's tokenizer on its own, then the page in the browser.
if ! node --test "$root/tests/web/tarn_language_test.mjs" >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
echo "highlighting: $(grep -E '^# pass ' "$log" | cut -d' ' -f3) passed, 0 failed"
# Debian's interpreter, which has Selenium; the first python3 on PATH may be another.
status=0
/usr/bin/python3 "$root/tests/web/playground_test.py" --page "$root/build/web" --tarn "$tarn" || status=1
# The npm package: packed, installed into a scratch folder, run beside the native tarn.
/usr/bin/python3 "$root/tests/web/npm_test.py" --tarn "$tarn" || status=1
exit "$status"
