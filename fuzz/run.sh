#!/usr/bin/env bash
# Runs one fuzzer: run.sh <build dir> <target> <seconds> [libFuzzer flags...]
# target is frontend, int_text, int_arithmetic, program or native. The fuzzer starts from the seeds in
# fuzz/corpus/<target> and grows a working corpus in $TARN_FUZZ_WORK/<target> (a temporary
# directory by default), so the committed seeds stay small; findings land in
# $TARN_FUZZ_WORK/<target>/findings. Exits non-zero on a finding.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$1" target="$2" seconds="$3"
shift 3
work="${TARN_FUZZ_WORK:-$(mktemp -d)}/$target"
mkdir -p "$work/corpus" "$work/findings"
dictionary=()
case "$target" in
  int_arithmetic) max_len=1024 ;;
  frontend | program | native) max_len=4096 dictionary=(-dict="$here/tarn.dict") ;;
  *) max_len=4096 ;;
esac
exec "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=20 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/findings/" \
  "${dictionary[@]}" "$@" "$work/corpus" "$here/corpus/$target"
