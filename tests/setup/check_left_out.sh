#!/usr/bin/env bash
# A configure step on a machine without nlohmann-json, Clang, Emscripten or Neovim says what it
# leaves out and why, and ctest still lists the left-out tests, as skipped with the reason. The
# tools are hidden from CMake's search (nlohmann-json by CMake's switch for one package, the
# others by ignoring the folders they are in); nothing is built.
#   check_left_out.sh SOURCE_DIR BUILD_DIR CXX_COMPILER
set -euo pipefail
source_dir="$1"
scratch="$(mktemp -d "$2/left-out-test.XXXXXX")"
cxx="$3"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "$*"; exit 1; }

# Every folder on PATH, and CMake's own list of system folders, that holds one of the tools.
hidden=()
IFS=: read -r -a folders <<<"$PATH:/bin:/usr/bin:/usr/local/bin:/sbin:/usr/sbin"
for folder in "${folders[@]}"; do
  for tool in clang++ em++ nvim; do
    if [ -x "$folder/$tool" ]; then hidden+=("$folder"); fi
  done
done
ignore="$(printf '%s;' "${hidden[@]}")"
configure() {  # configure FOLDER EXTRA...: configures with those tools hidden, output in FOLDER.log
  local folder="$scratch/$1"
  shift
  cmake -S "$source_dir" -B "$folder" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_MAKE_PROGRAM="$(command -v ninja)" -DPython3_EXECUTABLE="$(command -v python3)" \
    -DCMAKE_IGNORE_PATH="$ignore" "$@" >"$folder.log" 2>&1 || { cat "$folder.log"; exit 1; }
}
expect_line() {  # expect_line FILE TEXT: TEXT is a line of FILE, apart from leading "-- "
  grep -qxF -- "$2" <<<"$(sed 's/^-- //' "$1")" ||
    { cat "$1"; fail "no line '$2' in $(basename "$1")"; }
}
expect_skipped() {  # expect_skipped FOLDER TEST REASON
  local log="$scratch/ctest.log"
  (cd "$scratch/$1" && ctest -R "^$2\$" -V) >"$log" 2>&1 || { cat "$log"; fail "$2 failed"; }
  grep -q "$2 .*Skipped" "$log" || { cat "$log"; fail "$2 is not skipped"; }
  grep -qF "skipped: $3" "$log" || { cat "$log"; fail "$2 does not say: $3"; }
}

configure without-json -DCMAKE_DISABLE_FIND_PACKAGE_nlohmann_json=ON
expect_line "$scratch/without-json.log" "Left out of this build:"
expect_line "$scratch/without-json.log" \
  "  tarn-lsp and its tests: nlohmann-json was not found (Debian package nlohmann-json3-dev)"
for test in lsp.unit lsp.protocol lsp.neovim; do
  expect_skipped without-json "$test" "tarn-lsp is not built: nlohmann-json was not found"
done

configure with-json
log="$scratch/with-json.log"
expect_line "$log" "  the language server's Neovim test: nvim was not found (Debian package neovim)"
expect_line "$log" \
  "  the fuzz targets (fuzz/build.sh, the fuzz smoke run): clang++ was not found (Debian package clang)"
expect_line "$log" "  the playground (web/build.sh) and its browser tests: em++ was not found (Debian package emscripten)"
grep -q "tarn-lsp and its tests" "$log" && fail "tarn-lsp left out although nlohmann-json is here"
expect_skipped with-json lsp.neovim "nvim was not found (Debian package neovim)"
echo "the configure step names what it leaves out; the left-out tests are listed as skipped"
