#!/usr/bin/env bash
# Configures and builds one of the project's build directories; the one place their settings live.
#   scripts/build.sh plain    [targets]   build/test: clang (a third less CPU than gcc), Debug, the tests, and the
#                                         client scripts/run.sh runs
#   scripts/build.sh sanitize [targets]   build/asan: clang, Debug (-O0; the Flash player -O1), AddressSanitizer + UBSan, the tests and,
#                                         with the fuzzer coverage every library gets there, the fuzzer
#   scripts/build.sh tsan     [targets]   build/tsan: clang, Debug, ThreadSanitizer
#   scripts/build.sh release  [targets]   build/release: the README's hand build as written (gcc, Release, each
#                                         source on its own, the tests), for what depends on the compiler
#                                         and the optimiser; of the quick settings below only the
#                                         precompiled headers (the same code, parsed once) and the doubled
#                                         batches of the tests, the test kit and the tools, which are not
#                                         the client's code
# Without targets everything of the directory is built; REEF_JOBS caps the parallel jobs (default: the
# cores). These builds are made to build and start quickly (line tables for debug information, lld,
# executables at a fixed address, unity batches, precompiled test headers, the Flash player at -O1); a developer build
# configured by hand (README) keeps full debug information.
# Prints the directory's name as its last line.
# Each phase's wall and CPU seconds are appended to <dir>/phases.txt (scripts/ci-times.sh reads them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/phase.sh

kind=${1:?usage: scripts/build.sh plain|sanitize|tsan [targets]}
shift
# Every build has the same doubled unity batches: the batches the gate's plain build compiles are then the
# ones CI's sanitizer builds compile, and a clash of file-local names fails the gate, not CI.
quick=(-DREEF_DEBUG_INFO=lines -DREEF_LINKER=lld -DREEF_FIXED_ADDRESS=ON -DREEF_UNITY=ON -DREEF_UNITY_SCALE=2 -DREEF_PCH=ON -DREEF_TESTS=ON
       -DREEF_OPTIMISED_AREAS=fplayer)
env_cc=()
case $kind in
  plain)
    dir=build/test
    env_cc=(CC=clang CXX=clang++)
    flags=(-DCMAKE_BUILD_TYPE=Debug -DREEF_SANITIZE=OFF -DREEF_TSAN=OFF -DREEF_FUZZ=OFF) ;;
  sanitize)
    dir=build/asan
    env_cc=(CC=clang CXX=clang++)
    # Of the end-to-end runs only the roads the sanitizer stage runs are compiled, unless REEF_SANITIZE_ALL=1.
    all_runs=OFF
    [ "${REEF_SANITIZE_ALL:-0}" = 1 ] && all_runs=ON
    flags=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS= -DCMAKE_CXX_FLAGS= -DREEF_SANITIZE=ON -DREEF_FUZZ=ON
           -DREEF_TSAN=OFF -DREEF_ENDTOEND_ALL=$all_runs) ;;
  tsan)
    dir=build/tsan
    env_cc=(CC=clang CXX=clang++)
    flags=(-DCMAKE_BUILD_TYPE=Debug -DREEF_SANITIZE=OFF -DREEF_TSAN=ON -DREEF_FUZZ=OFF) ;;
  release)
    dir=build/release
    env_cc=(CC=gcc CXX=g++)
    # The defaults written out (but the precompiled headers and the tests' batches): a directory
    # configured otherwise before is set back to them.
    flags=(-DCMAKE_BUILD_TYPE=Release -DREEF_SANITIZE=OFF -DREEF_TSAN=OFF -DREEF_FUZZ=OFF -DREEF_TESTS=ON
           -DREEF_UNITY=OFF -DREEF_UNITY_TESTS=ON -DREEF_UNITY_SCALE=2 -DREEF_PCH=ON -DREEF_LINKER=
           -DREEF_DEBUG_INFO=full -DREEF_FIXED_ADDRESS=OFF -DREEF_OPTIMISED_AREAS=)
    quick=() ;;
  *)
    echo "scripts/build.sh: unknown build $kind" >&2
    exit 2 ;;
esac

bash scripts/setup.sh >&2
# A directory configured with another compiler is configured anew: CMake keeps the compiler it found first.
if [ ${#env_cc[@]} -gt 0 ] && [ -f "$dir/CMakeCache.txt" ]; then
  want=${env_cc[1]#CXX=}
  have=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$dir/CMakeCache.txt")
  if [ "$(basename "${have:-none}")" != "$want" ]; then
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
fi
mkdir -p "$dir"
phase "$dir" configure env "${env_cc[@]}" cmake -S . -B "$dir" -G Ninja "${flags[@]}" ${quick[@]+"${quick[@]}"} >&2
build=(cmake --build "$dir" -j"${REEF_JOBS:-$(nproc)}")
[ $# -gt 0 ] && build+=(--target "$@")
# The compilers' heaps on transparent huge pages, where the kernel gives them on request: clang's many
# small allocations then take a third of the page faults and fewer TLB misses, and a page fault is
# dear on a virtual machine (a cold plain build on two cores: 779 CPU seconds before, 729 after).
# gcc keeps its own pages and is unchanged by it.
tunables=${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1
phase "$dir" build env GLIBC_TUNABLES="$tunables" "${build[@]}" >&2
echo "$dir"
