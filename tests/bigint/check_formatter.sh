#!/usr/bin/env bash
# Builds the integer library and formatter_check.cpp with a compiler whose standard library has
# <format> (GCC 12's has not; libc++ 17 and later have), and runs it. Skips (status 77) when no
# such compiler is installed.
#   check_formatter.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir="$1"
work="$(mktemp -d "$(cd "$2" && pwd)/formatter-check.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cat >"$work/probe.cpp" <<'PROBE'
#include <version>
#ifndef __cpp_lib_format
#error no format
#endif
#include <format>
int main() { return std::format("{}", 1).size() == 1 ? 0 : 1; }
PROBE
compiler=""
for candidate in g++ clang++ clang++-22 clang++-21 clang++-20 clang++-19 clang++-18 clang++-17; do
  command -v "$candidate" >/dev/null || continue
  for library in "" -stdlib=libc++; do
    # shellcheck disable=SC2086 # an empty library flag is no flag
    if "$candidate" -std=c++20 -Werror $library "$work/probe.cpp" -o "$work/probe" 2>/dev/null &&
       "$work/probe"; then
      compiler="$candidate $library"
      break 2
    fi
  done
done
if [ -z "$compiler" ]; then
  echo "no compiler with <format> here: skipped"
  exit 77
fi
echo "with $compiler"
# shellcheck disable=SC2086
$compiler -std=c++20 -O1 -Wall -Wextra -Werror -I"$source_dir/src" \
  "$source_dir/tests/bigint/formatter_check.cpp" "$source_dir"/src/bigint/*.cpp -o "$work/check"
"$work/check"
