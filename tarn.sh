#!/usr/bin/env bash
# Runs a Tarn program with the optimised interpreter, building the programs first when needed:
#   ./tarn.sh [-adr#] program.tn
# The build covers the programs only (tarn, tarn-trace, ...: the target tarn_programs), not the
# tests or the benchmarks. Its progress and any compiler errors go to standard error, so that
# standard output carries nothing but the program's own output.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
build="$root/build/release"
# Up to date, the build says so on every run; ask first (a dry run) and stay quiet then. The
# packages are checked only when there is something to build, so a run costs nothing extra.
if [ ! -f "$build/build.ninja" ] ||
   ! cmake --build "$build" --target tarn_programs -- -n 2>/dev/null |
     grep -q '^ninja: no work to do'; then
  "$root/scripts/check-packages.sh" tarn.sh build
  # Two builds at once in one folder corrupt it: a second tarn.sh waits for the first.
  . "$root/scripts/lock.sh"
  hold_lock "$build.lock" build/release tarn.sh wait
  if [ ! -f "$build/build.ninja" ]; then
    echo "tarn.sh: configuring the release build in build/release" >&2
    (cd "$root" && cmake --preset release -DTARN_BUILD_TESTS=OFF -DTARN_BUILD_BENCHMARKS=OFF >&2)
  fi
  cmake --build "$build" --target tarn_programs >&2
  drop_lock
fi
exec "$build/src/driver/tarn" "$@"
