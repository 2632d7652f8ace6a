#!/usr/bin/env bash
# Configures the source tree as a shared build (-DBUILD_SHARED_LIBS=ON), builds only the
# programs and their libraries, installs them into a scratch prefix, moves the prefix (the
# programs find their libraries relative to themselves), runs the installed tarn on an example,
# and builds and runs the find_package consumer against the shared integer library.
#   check_shared_build.sh SOURCE_DIR BUILD_DIR CONSUMER_SOURCE CXX_COMPILER
set -euo pipefail
source_dir="$1"
build="$2"
consumer="$3"
cxx="$4"
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"
tarn_scratch "$build"
# No build type: unoptimised, the quickest to compile; the point is how the pieces link.
tarn_quiet cmake -S "$source_dir" -B "$scratch/build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
  -DBUILD_SHARED_LIBS=ON -DTARN_BUILD_TESTS=OFF
tarn_quiet cmake --build "$scratch/build" --target tarn_programs tarn_bigint -j 4
tarn_install "$scratch/build" "$scratch/prefix"
mv "$scratch/prefix" "$scratch/moved"
prefix="$scratch/moved"

ls "$prefix"/lib*/libtarn_bigint.so >/dev/null
for program in "$prefix"/bin/*; do
  # grep -q would stop reading at its match, and with pipefail ldd's broken pipe fails the test.
  if grep -q 'not found' <<<"$(ldd "$program")"; then
    echo "$program misses a library:"
    ldd "$program"
    exit 1
  fi
done
examples="$prefix/share/doc/tarn/examples"
(cd "$scratch" && "$prefix/bin/tarn" "$examples/factorial.tn") >"$scratch/factorial.txt"
cmp "$scratch/factorial.txt" "$examples/factorial.out"
(cd "$scratch" && "$prefix/bin/tarn-trace" -q "$examples/hello.tn") >"$scratch/hello.txt" 2>/dev/null
cmp "$scratch/hello.txt" "$examples/hello.out"

tarn_quiet cmake -S "$consumer" -B "$scratch/consumer" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_PREFIX_PATH="$prefix" -DEXPECTED_INTERNAL_CHECKS=OFF
tarn_quiet cmake --build "$scratch/consumer"
grep -q "$prefix/lib.*/libtarn_bigint.so" <<<"$(ldd "$scratch/consumer/powers")" ||
  { echo "the consumer does not use the shared library:"; ldd "$scratch/consumer/powers"; exit 1; }
tarn_expect_powers "$scratch/consumer/powers"
echo "shared build OK"
