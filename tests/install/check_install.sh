#!/usr/bin/env bash
# Installs the build into a scratch prefix, checks that every installed piece is there, builds
# the consumer project against the installed package with find_package, and runs it and the
# installed interpreter.
#   check_install.sh BUILD_DIR CONSUMER_SOURCE CXX_COMPILER INTERNAL_CHECKS(ON|OFF) WITH_TARN(0|1)
set -euo pipefail
build="$1"
consumer="$2"
cxx="$3"
checks="$4"
with_tarn="$5"

# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"
tarn_scratch "$build"
prefix="$scratch/prefix"
tarn_install "$build" "$prefix"

missing=0
for file in share/man/man1/tarn.1 share/man/man1/tarn-trace.1 \
            share/doc/tarn/README.md share/doc/tarn/language.md \
            share/doc/tarn/examples/greeting.tn share/doc/tarn/examples/hello.tn \
            share/doc/tarn/examples/greeting.out \
            share/tarn/editors/vim/syntax/tarn.vim share/tarn/editors/textmate/tarn.tmLanguage.json \
            include/tarn/bigint/int.h include/tarn/bigint/digit.h include/tarn/bigint/exception.h \
            include/tarn/bigint/int_number_theory.h include/tarn/bigint/int_std.h \
            lib*/libtarn_bigint.a lib*/pkgconfig/tarn.pc lib*/cmake/tarn/tarnConfig.cmake \
            lib*/cmake/tarn/tarnConfigVersion.cmake lib*/cmake/tarn/tarnTargets.cmake; do
  # shellcheck disable=SC2086 # the lib* pattern stands for lib or lib64
  if ! ls $prefix/$file >/dev/null 2>&1; then
    echo "not installed: $file"
    missing=1
  fi
done
for program in tarn tarn-trace; do
  if [ "$with_tarn" = 1 ] && [ ! -x "$prefix/bin/$program" ]; then
    echo "not installed: bin/$program"
    missing=1
  fi
done
# The header that is not public must stay out.
if [ -e "$prefix/include/tarn/bigint/check.h" ]; then
  echo "installed an internal header: check.h"
  missing=1
fi
[ "$missing" = 0 ]
bash "$(dirname "$0")/check_doc_links.sh" "$prefix/share/doc/tarn"

# The consumer sees only the installed tree: the prefix is its only search path.
cmake -S "$consumer" -B "$scratch/consumer" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" \
      -DEXPECTED_INTERNAL_CHECKS="$checks" >"$scratch/configure.log" ||
  { cat "$scratch/configure.log"; exit 1; }
cmake --build "$scratch/consumer" >"$scratch/build.log" || { cat "$scratch/build.log"; exit 1; }

tarn_expect_powers "$scratch/consumer/powers"

# A version that is not compatible must be refused.
if cmake -S "$consumer" -B "$scratch/too-new" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
         -DCMAKE_PREFIX_PATH="$prefix" -DEXPECTED_INTERNAL_CHECKS="$checks" \
         -DTARN_WANTED_VERSION=2.0 >"$scratch/too-new.log" 2>&1; then
  echo "find_package(tarn 2.0) accepted version 1 of the package"
  exit 1
fi
grep -q 'tarnConfig.cmake, version: 1\.' "$scratch/too-new.log" ||
  { echo "find_package(tarn 2.0) failed for another reason:"; cat "$scratch/too-new.log"; exit 1; }

if [ "$with_tarn" = 1 ]; then
  examples="$prefix/share/doc/tarn/examples"
  (cd "$scratch" && "$prefix/bin/tarn" "$examples/greeting") >"$scratch/greeting.txt"
  cmp "$scratch/greeting.txt" "$examples/greeting.out"
fi
echo "install tree OK"
