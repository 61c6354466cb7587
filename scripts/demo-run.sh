#!/usr/bin/env bash
# Runs the client built in BUILD_DIR on demo content and a local server: starts the local server
# (reef_server, loopback only), writes the content kit's data directory (reef_kit) with a client
# configuration that names that server, runs the client with the remaining arguments and stops the
# server when the client exits. The run's files (data/, user/, server.log: the server's trace of
# every request and packet) are in $REEF_RUN_DIR,
# by default BUILD_DIR/run; the user directory is kept from run to run. A windowed run also offers
# the kit's next version for download (updates/), so that the start-up shows its download progress;
# the files it brings stay in the user directory, so a later run finds them current and shows none.
# With --new-player the server's account is a new player's (level 1, no tutorial done), whom the
# first feature tutorial greets on the home screen; by default it is a player of level 12.
#   scripts/demo-run.sh BUILD_DIR [--new-player] [client arguments]
set -euo pipefail
build=${1:?usage: scripts/demo-run.sh BUILD_DIR [--new-player] [client arguments]}
shift
run=${REEF_RUN_DIR:-$build/run}
mkdir -p "$run/user"

headless=0
new_player=0
client_args=()
for arg in "$@"; do
  case "$arg" in
    --new-player) new_player=1 ;;
    *) client_args+=("$arg") ;;
  esac
  [ "$arg" = --headless ] && headless=1
done

log="$run/server.log"
rm -f "$log"
# The portal's notice picture comes from the data directory the kit writes below.
server_args=(--log "$log" --portal "$run/data/portal" --scenario "$run/scenario.txt")
# The demo's shop: hot goods (a crown, fins, shells, a fish and a suit) beside the server's own
# goods of the other tabs, its account previews and the guild stone the guild screens wait on.
printf 'store.goods = %s\n' "1:1201:801:1:40:0,1:1202:316:1:20:0,1:1203:462:3:5:1,1:1204:316:2:35:0,\
1:1211:2:1:300:1:1,1:1213:801:1:90:0:0:0:316,2:1101:316:1:20:0,2:1102:462:3:5:1,3:1103:316:10:150:1,\
9:262:2:1:0:0:1,9:272:722:1:0:0,9:441:441:1:0:0:0:2,9:1123:309:1:500:0" > "$run/scenario.txt"
# A match pays three pearls beside its gold and experience, which the results show.
printf 'match.item_count = 3\n' >> "$run/scenario.txt"
[ "$new_player" = 0 ] || printf 'account.level = 1\naccount.done_tutorials =\n' >> "$run/scenario.txt"
# The demo's matches are played: creatures to eat and to flee, a verdict and its rewards.
printf 'match.played = 1\n' >> "$run/scenario.txt"
if [ "$headless" = 0 ]; then
  # The server reads the files it offers when it starts: the kit writes its next version first (and
  # a data directory that is written again below, once the server's address is known).
  rm -rf "$run/updates"
  kit_log=$("$build/tools/reef_kit" "$run/data" "$run/updates" 2>&1) || { echo "$kit_log" >&2; exit 1; }
  patches=$(echo "$kit_log" | sed -n 's/.*(patches \(.*\))$/\1/p')
  printf 'download.patches = %s\n' "$patches" >> "$run/scenario.txt"
  server_args+=(--updates "$run/updates")
fi
"$build/tools/reef_server" "${server_args[@]}" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  grep -q '^ready ' "$log" 2>/dev/null && break
  kill -0 "$server" 2>/dev/null || { echo "the local server did not start (see $log)" >&2; exit 1; }
  sleep 0.05
done
# The server says it is ready on the terminal itself, naming its log; its trace stays in the log.
ready=$(grep '^ready ' "$log") || { echo "the local server did not report ready (see $log)" >&2; exit 1; }
http=${ready#ready http=}
http=${http%% *}

# The data's client configuration sends the client to this server's region service.
rm -rf "$run/data"
"$build/tools/reef_kit" --server "http://$http" "$run/data"
# The server is on the loopback interface: the client's network check passes without a network.
# The local platform store sells the products the local server's purchase API lists. The demo
# device has a push token of its own, as a device that allowed notifications has.
[ -e "$run/user/platform.conf" ] || printf '%s\n' '[network]' 'reachability = wifi' \
  '[notifications]' 'device_token = 7265656664656d6f7265656664656d6f7265656664656d6f7265656664656d6f' '[store]' \
  'product1 = com.reef.gem60, 60 Reefgems, A handful of reefgems, 0.99, en_US' \
  'product2 = com.reef.gem330, 330 Reefgems, A pouch of reefgems, 4.99, en_US' \
  'product3 = com.reef.gem700, 700 Reefgems, A chest of reefgems, 9.99, en_US' \
  'product4 = com.reef.card, Monthly card, Reefgems every day for a month, 4.99, en_US' \
  'outcome = approve' > "$run/user/platform.conf"

# The device language: English when the environment names none (a C or POSIX locale names none,
# and the client would ask for one first).
if [ -z "${LANGUAGE:-}" ]; then
  case "${LC_ALL:-${LC_MESSAGES:-${LANG:-}}}" in
    "" | C | C.* | POSIX) export LANGUAGE=en ;;
  esac
fi

if [ "$headless" = 1 ]; then
  # Nobody taps in a headless run, so the login a player chooses on a fresh device is given
  # here: the local server's account, stored as a device that logged in before stores it (no
  # login-mode choice). The user directory's keychain holds one file per item, named by the hex
  # of the item's name (the shared service's prefix and the server's database identity).
  hex() { printf '%s' "$1" | od -An -tx1 -v | tr -d ' \n'; }
  keychain="$run/user/keychain"
  item="$keychain/item-$(hex "com.reefgem.keychain.shared""local")"
  if [ ! -e "$item" ]; then
    mkdir -p -m 700 "$keychain"
    (umask 077; printf 'reef-keychain 1\nacct=%s\nicmt=%s\nv_Data=%s\n' \
      "$(hex 10001)" "$(hex diver)" "$(hex local-secret)" > "$item")
  fi
  # Nor can anybody page through the world introduction a fresh user is shown first: the kit's
  # version (1.2.3) is marked as one whose introduction was seen.
  config="$run/user/documents/LocalConfig.cnfg"
  mkdir -p "$run/user/documents"
  if ! grep -qs '^1\.2\.3_first_show_world_view ' "$config"; then
    [ -s "$config" ] && [ -n "$(tail -c 1 "$config")" ] && echo >> "$config"
    echo '1.2.3_first_show_world_view 1' >> "$config"
  fi
fi

status=0
"$build/reef" --data "$run/data" --user "$run/user" ${client_args[@]+"${client_args[@]}"} || status=$?
exit "$status"
