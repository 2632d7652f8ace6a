#!/usr/bin/env bash
# The threaded products under ThreadSanitizer: builds the transform tests with -fsanitize=thread
# in build/tsan (or the directory given) and runs them. Not part of ./test.sh, being a whole
# build of its own; run it after changing the thread pool or the transform's sharing of work.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/tsan}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARN_INTERNAL_CHECKS=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build "$build" -j "${TARN_JOBS:-6}" --target transform_test
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$build/tests/bigint/transform_test" \
  --gtest_filter='TransformThreads.*:*avx512*'
