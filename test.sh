#!/usr/bin/env bash
# Builds and runs every test: the checked build (internal checks on) and the sanitizer build
# (AddressSanitizer + UndefinedBehaviorSanitizer, internal checks on), then a fuzz smoke run and
# the playground in a browser.
set -euo pipefail
cd "$(dirname "$0")"
scripts/check-packages.sh test.sh build test
jobs="${TARN_JOBS:-$(nproc)}"
read -r -a presets <<<"${TARN_TEST_PRESETS:-checked sanitize}"
logs=build/test-logs
mkdir -p "$logs"

# Every build has one long compile, the instruction machine's single function, which no -j can
# split. So the builds after the first one, the fuzzers' and the playground's start at once in
# the background, side by side, and each is waited for where its tests begin: the whole takes
# about as long as the longest build instead of the sum of them all.
background=()
trap 'for pid in "${background[@]}"; do kill "$pid" 2>/dev/null || true; done' EXIT
start() {  # start NAME COMMAND...: runs COMMAND in the background, its output in $logs/NAME.log
  local name="$1"
  shift
  "$@" >"$logs/$name.log" 2>&1 &
  background+=($!)
  eval "pid_$name=$!"
}
finish() {  # finish NAME: waits for it, shows its output, and fails as it did
  local name="$1" pid
  eval "pid=\$pid_$name"
  if ! wait "$pid"; then
    cat "$logs/$name.log"
    echo "the $name build failed" >&2
    exit 1
  fi
  cat "$logs/$name.log"
}
build_preset() { cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$jobs"; }

for preset in "${presets[@]:1}"; do start "$preset" build_preset "$preset"; done
fuzzing=false
if command -v clang++ >/dev/null; then
  fuzzing=true
  start fuzz fuzz/build.sh build/fuzz-smoke
fi
start web web/build.sh build/web

for i in "${!presets[@]}"; do
  preset="${presets[$i]}"
  echo "== $preset build"
  if [ "$i" -eq 0 ]; then build_preset "$preset"; else finish "$preset"; fi
  echo "== $preset tests"
  ctest --preset "$preset" -j "$jobs" --timeout 300
done
if $fuzzing; then
  finish fuzz >/dev/null
  echo "== fuzz smoke run"
  fuzz/smoke.sh
fi
echo "== playground in a browser"
finish web >/dev/null
tests/web/run.sh
