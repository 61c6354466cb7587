#!/usr/bin/env bash
# Sets up, builds (Release) and starts the client; arguments go to the client
# (e.g. scripts/run.sh --headless --frames 300).
#
# By default the client runs on demo content and a local server: the local server (reef_server)
# answers on the loopback interface, the content kit (reef_kit) writes a data directory from code
# whose client configuration ("conf.bin", section "gold", region_url_1) names that server, the
# user directory is build/release/run/user, and the server stops when the client exits. With --data DIR the client runs on real content instead, and on the servers
# its user directory configures; no kit and no local server are used.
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

bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_TESTS=OFF
if [ -n "$real_data" ]; then
  cmake --build build/release -j"$(nproc)" --target reef
  exec build/release/reef --data "$real_data" "${args[@]}"
fi

cmake --build build/release -j"$(nproc)" --target reef reef_kit reef_server
run=build/release/run
mkdir -p "$run/user"

log="$run/server.log"
rm -f "$log"
build/release/tools/reef_server --log "$log" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  grep -q '^ready ' "$log" 2>/dev/null && break
  kill -0 "$server" 2>/dev/null || { echo "the local server did not start (see $log)" >&2; exit 1; }
  sleep 0.05
done
ready=$(grep '^ready ' "$log") || { echo "the local server did not report ready (see $log)" >&2; exit 1; }
echo "$ready"
http=${ready#ready http=}
http=${http%% *}

# The data's client configuration sends the client to this server's region service.
rm -rf "$run/data"
build/release/tools/reef_kit --server "http://$http" "$run/data"
# The server is on the loopback interface: the client's network check passes without a network.
[ -e "$run/user/platform.conf" ] || printf '[network]\nreachability = wifi\n' > "$run/user/platform.conf"

status=0
build/release/reef --data "$run/data" --user "$run/user" "${args[@]}" || status=$?
exit "$status"
