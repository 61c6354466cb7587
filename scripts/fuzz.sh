#!/usr/bin/env bash
# A short bounded fuzz run of every target: builds the fuzzer in the sanitizer build (build/asan:
# clang, libFuzzer, ASan, UBSan; scripts/build.sh), writes every target's seeds with the replayer, then
# runs each target for a few seconds on its seeds and saved regressions, several at a time. Any finding
# fails the run; the input is kept in build/asan/fuzz-findings/<target>/.
#   scripts/fuzz.sh [seconds per target, default 20] [targets at once, default: the cores]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/phase.sh
seconds=${1:-20}
jobs=${2:-$(nproc)}
dir=$(bash scripts/build.sh sanitize reef_fuzz fuzz_replay | tail -n 1)

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/.ci/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
rm -rf "$dir/fuzz-corpus" "$dir/fuzz-findings" "$dir/fuzz-logs"
mkdir -p "$dir/fuzz-logs"
# Every target's seeds at once: the replayer's start costs more than most targets' seeds.
"$dir/fuzz/fuzz_replay" --write-all-seeds "$dir/fuzz-corpus" 2>"$dir/fuzz-logs/seeds.log" \
  || { cat "$dir/fuzz-logs/seeds.log"; echo "fuzz: the seeds could not be written"; exit 1; }
run_one() {
  local t=$1 corpus=$dir/fuzz-corpus/$1 findings=$dir/fuzz-findings/$1/ log=$dir/fuzz-logs/$1.log
  if [ ! -d "$corpus" ]; then
    echo "fuzz: $t has no seeds directory in $dir/fuzz-corpus (the replayer does not know it)"
    return 1
  fi
  mkdir -p "$findings"
  local extra=()
  [ -d "fuzz/regressions/$t" ] && extra+=("fuzz/regressions/$t")
  if "$dir/fuzz/reef_fuzz" "$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$findings" "$corpus" "${extra[@]}" >"$log" 2>&1; then
    echo "fuzz: $t clean ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs)"
  else
    echo "fuzz: $t FOUND A FAULT (log $log, input in $findings)"
    tail -n 30 "$log"
    return 1
  fi
}
export -f run_one
export dir seconds
mapfile -t targets < <(cd fuzz && ls -1 *.cpp | sed 's/\.cpp$//')
printf '%s\n' "${targets[@]}" | phase "$dir" fuzz xargs -P "$jobs" -I{} bash -c 'run_one {}'
