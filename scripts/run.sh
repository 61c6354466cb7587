#!/usr/bin/env bash
# Sets up, builds and starts the client; arguments go to the client
# (e.g. scripts/run.sh --headless --frames 300). REEF_JOBS caps the build's parallel jobs.
#
# The client is the plain build's (scripts/build.sh plain: build/test, the build the tests use), so
# that a first run and the tests build the libraries once; only the client, the content kit and the
# local server are built here.
#
# By default the client runs on demo content and a local server (scripts/demo-run.sh): the local
# server (reef_server) answers on the loopback interface, the content kit (reef_kit) writes a data
# directory from code whose client configuration ("conf.bin", section "gold", region_url_1) names
# that server, the user directory is build/test/run/user, and the server stops when the client
# exits. The language is English when the environment names none; a headless run, with nobody to
# tap, is also given the local server's account as a device that logged in before, and the world
# introduction as seen. --new-player makes the local server's account a new player's
# (scripts/demo-run.sh). With --data DIR the client runs on
# real content instead, and on the servers its user directory configures; no kit and no local
# server are used.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

real_data=""
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --data) real_data="${2:?--data needs a directory}"; shift 2 ;;
    --data=*) real_data="${1#--data=}"; shift ;;
    *) args+=("$1"); shift ;;
  esac
done

# The build's own output goes to a file, named on the terminal, and is shown only when it fails.
build_quietly() {
  local log=build/run-build.log
  mkdir -p build
  echo "building the client (scripts/build.sh plain; its output in $log)" >&2
  bash scripts/build.sh plain "$@" >"$log" 2>&1 || { tail -n 40 "$log" >&2; echo "the build failed (see $log)" >&2; exit 1; }
  tail -n 1 "$log"
}

if [ -n "$real_data" ]; then
  dir=$(build_quietly reef)
  exec "$dir/reef" --data "$real_data" "${args[@]}"
fi

dir=$(build_quietly reef reef_kit reef_server)
exec bash scripts/demo-run.sh "$dir" "${args[@]}"
