#!/usr/bin/env bash
# Sets up, builds and runs the tests.
#   scripts/test.sh              plain build (build/test)
#   scripts/test.sh --sanitize   AddressSanitizer + UBSan build (build/asan)
#   scripts/test.sh --tsan       ThreadSanitizer build (build/tsan) of the threaded tests only
# Extra arguments after the options go to ctest (e.g. -R base). ctest's output is also
# kept in <build dir>/ctest.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

dir=build/test
flags=(-DCMAKE_BUILD_TYPE=Debug -DREEF_SANITIZE=OFF)
if [ "${1:-}" = "--sanitize" ]; then
  shift
  dir=build/asan
  flags=(-DCMAKE_BUILD_TYPE=Debug -DREEF_SANITIZE=ON)
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
  export LSAN_OPTIONS="suppressions=$root/.ci/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
targets=()
selection=()
if [ "${1:-}" = "--tsan" ]; then
  shift
  dir=build/tsan
  flags=(-DCMAKE_BUILD_TYPE=Debug -DREEF_SANITIZE=OFF -DREEF_TSAN=ON)
  # Races inside Mesa's own threads are not ours: .ci/tsan.supp names only its driver library.
  export TSAN_OPTIONS="suppressions=$root/.ci/tsan.supp:halt_on_error=1:second_deadlock_stack=1"
  targets=(threaded_tests)
  selection=(-R '^((base|common|eng|vkrn|game|platform)(_[a-z]+)?|reef_headless)$')
fi

bash scripts/setup.sh
cmake -S . -B "$dir" -G Ninja "${flags[@]}" -DREEF_TESTS=ON
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$dir" -j"$(nproc)" --target "${targets[@]}"
else
  cmake --build "$dir" -j"$(nproc)"
fi
cd "$dir"
ctest --output-on-failure -j"$(nproc)" "${selection[@]}" "$@" 2>&1 | tee ctest.log
