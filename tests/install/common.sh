# Sourced by the install checks: a scratch folder that is removed on exit, an install of the
# build into "$scratch/prefix", and helpers.
#   tarn_scratch BUILD_DIR       sets scratch
#   tarn_install BUILD_DIR PREFIX
#   tarn_expect_powers PROGRAM   runs the consumer program and compares its output
tarn_scratch() {
  scratch="$(mktemp -d "$(cd "$1" && pwd)/install-test.XXXXXX")"
  trap 'rm -rf "$scratch"' EXIT
}

tarn_install() {
  cmake --install "$1" --prefix "$2" >"$scratch/install.log" ||
    { cat "$scratch/install.log"; exit 1; }
}

# Runs a command quietly; on failure shows its output and fails.
tarn_quiet() {
  local log="$scratch/step.log"
  "$@" >"$log" 2>&1 || { echo "failed: $*"; cat "$log"; exit 1; }
}

tarn_expect_powers() {
  local expected="1267650600228229401496703205376
93326215443944152681699238856266700490715968264381621468592963895217599993229915608941463976156518286253697920827223758251185210916864000000000000000000000000
-422550200076076467165567735126 2
17 1125899906842624 ratio
Leading zero not permitted if radix unspecified"
  local actual
  actual="$("$@")"
  if [ "$actual" != "$expected" ]; then
    echo "consumer output differs:"
    diff <(echo "$expected") <(echo "$actual") || true
    exit 1
  fi
}
