#!/usr/bin/env bash
# A short bounded fuzz run of every target (needs clang): builds build/fuzz (libFuzzer, ASan,
# UBSan), writes each target's seeds with the replayer of a test build, then runs each target for
# a few seconds on its seeds and saved regressions, several at a time. Any finding fails the run;
# the input is kept in build/fuzz/findings/<target>/.
#   scripts/fuzz.sh [seconds per target, default 20] [targets at once, default 4]
# Needs the replayers of build/test (scripts/test.sh builds them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-20}
jobs=${2:-4}
dir=build/fuzz
replay=build/test/fuzz

CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREEF_FUZZ=ON \
  -DREEF_TESTS=OFF >/dev/null
mapfile -t targets < <(cd fuzz && ls -1 *.cpp | sed 's/\.cpp$//')
cmake --build "$dir" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/.ci/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
rm -rf "$dir/corpus" "$dir/findings" "$dir/logs"
mkdir -p "$dir/logs"
run_one() {
  local t=$1 corpus=$dir/corpus/$1 findings=$dir/findings/$1/
  mkdir -p "$corpus" "$findings"
  "$replay/fuzz_replay_$t" --write-seeds "$corpus" 2>/dev/null
  local extra=()
  [ -d "fuzz/regressions/$t" ] && extra+=("fuzz/regressions/$t")
  if "$dir/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$findings" "$corpus" "${extra[@]}" >"$dir/logs/$t.log" 2>&1; then
    echo "fuzz: $t clean ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/logs/$t.log" | grep -o '[0-9]*$') runs)"
  else
    echo "fuzz: $t FOUND A FAULT (log $dir/logs/$t.log, input in $findings)"
    tail -n 30 "$dir/logs/$t.log"
    return 1
  fi
}
export -f run_one
export dir replay seconds
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'
