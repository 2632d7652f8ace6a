#!/usr/bin/env bash
# Builds the playground and tests it in headless Chromium against the native tarn given (by
# default the checked build's).
#   tests/web/run.sh [path to tarn]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
tarn="${1:-$root/build/checked/src/driver/tarn}"
"$root/web/build.sh" "$root/build/web" >/dev/null
# Debian's interpreter, which has Selenium; the first python3 on PATH may be another.
exec /usr/bin/python3 "$root/tests/web/playground_test.py" --page "$root/build/web" --tarn "$tarn"
