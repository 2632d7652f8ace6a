#!/usr/bin/env bash
# Builds and runs every test: the checked build (internal checks on) and the sanitizer build
# (AddressSanitizer + UndefinedBehaviorSanitizer, internal checks on).
set -euo pipefail
cd "$(dirname "$0")"
jobs="${TARN_JOBS:-$(nproc)}"
for preset in ${TARN_TEST_PRESETS:-checked sanitize}; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests"
  ctest --preset "$preset" -j "$jobs" --timeout 300
done
if command -v clang++ >/dev/null; then
  echo "== fuzz smoke run"
  fuzz/smoke.sh
fi
echo "== playground in a browser"
tests/web/run.sh
