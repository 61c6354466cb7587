#!/usr/bin/env bash
# Sets up, builds (Release) and starts the client; arguments go to the client
# (e.g. scripts/run.sh --headless --frames 30).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_TESTS=OFF
cmake --build build/release -j"$(nproc)" --target reef
exec build/release/reef "$@"
