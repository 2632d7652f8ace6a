#!/usr/bin/env bash
# Runs a Tarn program with the optimised interpreter, building it first when needed:
#   ./tarn.sh [-adr#] program.tn
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
build="$root/build/release"
if [ ! -f "$build/build.ninja" ]; then
  # Running a program needs neither the test frameworks nor their configuration.
  (cd "$root" && cmake --preset release -DTARN_BUILD_TESTS=OFF >/dev/null)
fi
cmake --build "$build" --target tarn >/dev/null
exec "$build/src/driver/tarn" "$@"
