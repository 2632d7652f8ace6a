#!/usr/bin/env bash
# Installs the build into a scratch prefix and builds a shared library against the installed
# static integer library, then runs a program that calls it.
#   check_shared_consumer.sh BUILD_DIR CONSUMER_SOURCE CXX_COMPILER
set -euo pipefail
build="$1"
consumer="$2"
cxx="$3"
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"
tarn_scratch "$build"
tarn_install "$build" "$scratch/prefix"
tarn_quiet cmake -S "$consumer" -B "$scratch/consumer" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$scratch/prefix"
tarn_quiet cmake --build "$scratch/consumer"
actual="$("$scratch/consumer/main")"
[ "$actual" = 265252859812191058636308480000000 ] || { echo "got: $actual"; exit 1; }
echo "shared-library consumer OK"
