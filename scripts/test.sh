#!/usr/bin/env bash
# Sets up, builds and runs the tests.
#   scripts/test.sh              plain build (build/test)
#   scripts/test.sh --sanitize   AddressSanitizer + UBSan build (build/asan)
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

bash scripts/setup.sh
cmake -S . -B "$dir" -G Ninja "${flags[@]}" -DREEF_TESTS=ON
cmake --build "$dir" -j"$(nproc)"
cd "$dir"
ctest --output-on-failure -j"$(nproc)" "$@" 2>&1 | tee ctest.log
