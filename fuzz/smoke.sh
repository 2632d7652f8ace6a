#!/usr/bin/env bash
# The fuzz smoke run for CI: builds the fuzzers with clang in build/fuzz-smoke and runs each
# target for a bounded time from the committed seeds. Fails on any finding. Prints a line a
# target with the number of inputs it ran, then "fuzz smoke run: N passed, N failed, N skipped".
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$here/../build/fuzz-smoke"
seconds="${TARN_FUZZ_SECONDS:-15}"
"$here/build.sh" "$build" >/dev/null
TARN_FUZZ_WORK="$(mktemp -d)"
export TARN_FUZZ_WORK
trap 'rm -rf "$TARN_FUZZ_WORK"' EXIT
targets=(frontend int_text int_arithmetic program trace_render lsp native dap)
passed=0
for target in "${targets[@]}"; do
  log="$TARN_FUZZ_WORK/$target.log"
  if ! "$here/run.sh" "$build" "$target" "$seconds" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz $target: finding in $(ls "$TARN_FUZZ_WORK/$target/findings" 2>/dev/null)" >&2
    echo "fuzz smoke run: $passed passed, 1 failed, 0 skipped"
    exit 1
  fi
  passed=$((passed + 1))
  inputs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
  echo "fuzz $target: ${inputs:-?} inputs in ${seconds}s, no finding"
done
echo "fuzz smoke run: $passed passed, 0 failed, 0 skipped"
