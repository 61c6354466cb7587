#!/usr/bin/env bash
# Sets up, builds and runs the tests.
#   scripts/test.sh              plain build (build/test)
#   scripts/test.sh --sanitize   AddressSanitizer + UBSan build (build/asan, clang; it also holds the fuzzer):
#                                every test, of the end-to-end runs only the roads (tests/CMakeLists.txt
#                                names them and says why); REEF_SANITIZE_ALL=1 builds and runs them all
#   scripts/test.sh --tsan       ThreadSanitizer build (build/tsan) of the threaded tests only
#   scripts/test.sh --release    the README's hand build (build/release: gcc, Release, no unity batches of the
#                                client's code; the most included headers precompiled) of the client and the end-to-end runs only,
#                                run in a random order
# The builds are scripts/build.sh's. Extra arguments after the options go to ctest (e.g. -R base).
# ctest's output is also kept in <build dir>/ctest.log; REEF_JOBS caps its parallel tests as it caps the build's jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/phase.sh

kind=plain
targets=()
selection=()
case "${1:-}" in
  --sanitize)
    shift
    kind=sanitize
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
    export LSAN_OPTIONS="suppressions=$root/.ci/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" ;;
  --tsan)
    shift
    kind=tsan
    # Races inside Mesa's own threads are not ours: .ci/tsan.supp names only its driver library.
    export TSAN_OPTIONS="suppressions=$root/.ci/tsan.supp:halt_on_error=1:second_deadlock_stack=1"
    targets=(threaded_tests)
    selection=(-R '^((base|common|eng|vkrn|gamecore|game|platform)(_[a-z]+)?|reef_headless)$') ;;
  --release)
    shift
    kind=release
    # What a frame shows must not depend on the compiler, the optimiser or the order of the runs.
    targets=(test_endtoend reef)
    # Every run of the end-to-end executable (the parameterised ones too) and the client's headless start.
    selection=(-L '^(endtoend|client)$' --schedule-random) ;;
esac

dir=$(bash scripts/build.sh "$kind" "${targets[@]}" | tail -n 1)
cd "$dir"
if [ "$kind" = sanitize ] && [ "${REEF_SANITIZE_ALL:-0}" != 1 ]; then
  selection=(-E "$(cat sanitizer-skip.txt)")
fi
# ctest starts the costliest tests first (their COST, then the times it kept from the last run).
status=0
phase . test ctest --output-on-failure -j"${REEF_JOBS:-$(nproc)}" "${selection[@]}" "$@" 2>&1 | tee ctest.log || status=$?
if [ "$status" -ne 0 ]; then
  # The failed cases by name last, where a short tail of the output still shows them.
  echo "Failed test cases:"
  grep -E '^\[  FAILED  \] [A-Za-z0-9_/]+\.[A-Za-z0-9_/]+' ctest.log | sort -u || true
fi
exit "$status"
