#!/usr/bin/env bash
# Configures and builds the fuzzers with clang in build/fuzz (or the directory given).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/fuzz}"
CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARN_BUILD_FUZZERS=ON -DTARN_INTERNAL_CHECKS=ON -DTARN_SANITIZE=ON -DTARN_BUILD_TESTS=OFF \
  >/dev/null
cmake --build "$build" -j "${TARN_JOBS:-$(nproc)}" --target fuzz_frontend fuzz_int_text fuzz_int_arithmetic \
  fuzz_program fuzz_trace_render fuzz_lsp fuzz_native fuzz_dap
