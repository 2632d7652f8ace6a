#!/usr/bin/env bash
# The fuzz smoke run for CI: builds the fuzzers with clang in build/fuzz-smoke and runs each
# target for a bounded time from the committed seeds. Fails on any finding.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$here/../build/fuzz-smoke"
seconds="${TARN_FUZZ_SECONDS:-15}"
"$here/build.sh" "$build" >/dev/null
TARN_FUZZ_WORK="$(mktemp -d)"
export TARN_FUZZ_WORK
trap 'rm -rf "$TARN_FUZZ_WORK"' EXIT
for target in frontend int_text int_arithmetic program native; do
  echo "== fuzz $target (${seconds}s)"
  if ! "$here/run.sh" "$build" "$target" "$seconds" >"$TARN_FUZZ_WORK/$target.log" 2>&1; then
    tail -n 60 "$TARN_FUZZ_WORK/$target.log"
    echo "fuzz $target: finding in $(ls "$TARN_FUZZ_WORK/$target/findings" 2>/dev/null)" >&2
    exit 1
  fi
  grep -E '^stat::number_of_executed_units' "$TARN_FUZZ_WORK/$target.log" || true
done
