#!/usr/bin/env bash
# A consumer that includes int.h under C++17 gets one error, and it names the standard needed;
# under C++20 the same consumer compiles.
#   check_standard_guard.sh SOURCE_DIR COMPILER
set -euo pipefail
source_dir="$1"
compiler="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat >"$work/consumer.cpp" <<'CONSUMER'
#include "bigint/int.h"
int main() { return 0; }
CONSUMER
if "$compiler" -std=c++17 -fsyntax-only -I"$source_dir/src" "$work/consumer.cpp" \
    >"$work/out" 2>&1; then
  echo "int.h compiled under C++17"
  exit 1
fi
errors="$(grep -c 'error:' "$work/out" || true)"
if [ "$errors" != 1 ] || ! grep -q 'needs C++20' "$work/out"; then
  echo "expected one error naming C++20, got:"
  cat "$work/out"
  exit 1
fi
"$compiler" -std=c++20 -fsyntax-only -I"$source_dir/src" "$work/consumer.cpp"
