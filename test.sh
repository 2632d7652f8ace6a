#!/usr/bin/env bash
# Builds and runs every test: the checked build (internal checks on) and the sanitizer build
# (AddressSanitizer + UndefinedBehaviorSanitizer, internal checks on), then a fuzz smoke run and
# the playground in a browser. Prints a line a step, the skipped tests with their reasons and,
# last, one line "N passed, N failed, N skipped" over all of it; every step's full output is in
# build/test-logs. The first failure stops the run and everything it started.
set -euo pipefail
cd "$(dirname "$0")"
scripts/check-packages.sh test.sh build test
jobs="${TARN_JOBS:-$(nproc)}"
read -r -a presets <<<"${TARN_TEST_PRESETS:-checked sanitize}"
logs=build/test-logs

# Two runs in one set of build folders corrupt each other's builds and logs.
. scripts/lock.sh
hold_lock build/test.lock build test.sh
rm -rf "$logs"
mkdir -p "$logs"

# Job control gives each background step a process group of its own, so that stopping a step
# stops everything it started (ninja, the compilers, ctest and its tests) and nothing else.
set -m
running=()  # process groups of the steps still running
passed=0 failed=0 skipped=0
summary() {
  echo "$passed passed, $failed failed, $skipped skipped"
}
# Whether anything of process group $1 is still running (its leader, once ended, is a zombie
# until waited for).
alive() { ps -e -o pgid=,stat= | awk -v g="$1" '$1 == g && $2 !~ /^Z/ { found = 1 } END { exit !found }'; }
stop_all() {
  local group
  for group in "${running[@]}"; do kill -TERM -- "-$group" 2>/dev/null || true; done
  for group in "${running[@]}"; do
    # A step that ignores the request gets ten seconds before it is killed outright.
    for _ in $(seq 100); do alive "$group" || break; sleep 0.1; done
    kill -KILL -- "-$group" 2>/dev/null || true
    wait "$group" || true
  done
  running=()
}
finished() {
  local status=$?
  trap - EXIT INT TERM
  # Bash, with job control on, reports each stopped step ("Terminated ...") as it reaps it.
  stop_all 2>/dev/null
  if [ "$status" -ne 0 ] && [ "$failed" -eq 0 ]; then failed=1; fi
  echo "logs: $logs"
  summary
  exit "$status"
}
trap finished EXIT
trap 'echo "test.sh: interrupted" >&2; exit 130' INT TERM

# Every step runs in the background, waited for where its results are needed: the builds after
# the first one, the fuzzers' and the playground's build run side by side with the first build
# and its tests, and a wait, unlike a command in the foreground, gives way to Ctrl-C at once.
declare -A pid_of began_at
start() {  # start NAME COMMAND...: runs COMMAND in the background, its output in $logs/NAME.log
  local name="$1"
  shift
  "$@" >"$logs/$name.log" 2>&1 </dev/null &
  running+=("$!")
  pid_of[$name]=$!
  began_at[$name]=$SECONDS
}
wait_for() {  # wait_for NAME: waits for the step and returns its status
  local pid="${pid_of[$1]}" status=0 group rest=()
  wait "$pid" || status=$?
  for group in "${running[@]}"; do [ "$group" = "$pid" ] || rest+=("$group"); done
  running=("${rest[@]}")
  return "$status"
}
# The lines "NAME: N passed, N failed[, N skipped]" that a step prints are its results, shown on
# the screen and added up into the closing line.
results='^[^ ].*: ([0-9]+) passed, ([0-9]+) failed(, ([0-9]+) skipped)?$'
count() {  # count FILE: shows and adds up the result lines in FILE
  local p f s
  grep -E "$results" "$1" | sed 's/^/  /' || true
  while read -r p f s; do
    passed=$((passed + p)) failed=$((failed + f)) skipped=$((skipped + ${s:-0}))
  done < <(sed -nE "s/$results/\\1 \\2 \\4/p" "$1")
}
finish() {  # finish NAME WHAT [DETAIL]: waits for NAME, shows its lines matching the pattern
  # DETAIL and its results; on failure shows the end of its output and stops
  local name="$1" what="$2" detail="${3:-}" status=0
  wait_for "$name" || status=$?
  local took="took $((SECONDS - began_at[$name]))s"
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$logs/$name.log"
    echo "$what failed (exit status $status, $took); full output: $logs/$name.log" >&2
    count "$logs/$name.log" >/dev/null
    exit 1
  fi
  echo "$what: ok ($took)"
  if [ -n "$detail" ]; then grep -E "$detail" "$logs/$name.log" | sed 's/^/  /' || true; fi
  count "$logs/$name.log"
}
run() {  # run NAME WHAT DETAIL COMMAND...: one step in the background, waited for at once
  local name="$1" what="$2" detail="$3"
  shift 3
  start "$name" "$@"
  finish "$name" "$what" "$detail"
}

build_preset() { cmake --preset "$1" && cmake --build --preset "$1" -j "$jobs"; }
test_preset() {  # its ctest run; the summary of it, made from the JUnit file, goes to fd 3
  local status=0
  ctest --preset "$1" -j "$jobs" --timeout 300 --output-junit "$PWD/$logs/$1-tests.xml" ||
    status=$?
  python3 scripts/ctest_summary.py "$1 tests" "$logs/$1-tests.xml" "$logs/$1-tests.log" >&3
  return "$status"
}
tests_of() {  # tests_of PRESET: runs its tests, showing the summary only
  local name="$1-tests" status=0
  start "$name" test_preset "$1" 3>"$logs/$1-summary.txt"
  wait_for "$name" || status=$?
  local took="took $((SECONDS - began_at[$name]))s"
  if [ "$status" -ne 0 ]; then
    grep -Ev "$results" "$logs/$1-summary.txt" || true
    echo "$1 tests failed ($took); full output: $logs/$name.log" >&2
    count "$logs/$1-summary.txt" >/dev/null
    exit 1
  fi
  echo "$1 tests: ok ($took)"
  grep -Ev "$results" "$logs/$1-summary.txt" || true
  count "$logs/$1-summary.txt"
}

# The builds started ahead run at a lower priority: the tests running meanwhile come first, so
# that the machine's load is the builds' delay rather than the tests'.
behind() {  # behind NAME COMMAND...: start, at a lower priority
  start "$@"
  renice -n 10 -g "${pid_of[$1]}" >/dev/null || true
}
for preset in "${presets[@]:1}"; do behind "$preset-build" build_preset "$preset"; done
fuzzing=false
if command -v clang++ >/dev/null; then
  fuzzing=true
  behind fuzz-build fuzz/build.sh build/fuzz-smoke
else
  echo "fuzz smoke run left out: clang++ is not installed"
fi
behind web-build web/build.sh build/web

for i in "${!presets[@]}"; do
  preset="${presets[$i]}"
  if [ "$i" -eq 0 ]; then start "$preset-build" build_preset "$preset"; fi
  finish "$preset-build" "$preset build"
  tests_of "$preset"
done
if $fuzzing; then
  finish fuzz-build "fuzz build"
  run fuzz-smoke "fuzz smoke run" '^fuzz [a-z_]+: [0-9?]+ inputs' fuzz/smoke.sh
fi
finish web-build "playground build"
run web-tests "playground tests" "" tests/web/run.sh
