#!/usr/bin/env bash
# scripts/demo-run.sh headless on a fresh user directory: the client logs in to the local server,
# enters the aquarium's room, takes its account's data over, and logs no error line; the terminal
# shows no line of the server's trace and no line twice. With --new-player the account is a new
# player's, and the first feature tutorial starts on the home screen.
#   DemoRunTest.sh SOURCE_DIR BUILD_DIR RUN_DIR FRAMES [--new-player]
set -euo pipefail
root=$1 build=$2 run=$3 frames=$4 new_player=${5:-}
rm -rf "$run"
status=0
out=$(REEF_RUN_DIR="$run" bash "$root/scripts/demo-run.sh" "$build" $new_player --headless --frames "$frames" 2>&1) ||
  status=$?
fail() {
  echo "$out"
  echo "--- server log"
  cat "$run/server.log" 2>/dev/null || true
  echo "FAILED: $1"
  exit 1
}
[ "$status" -eq 0 ] || fail "the run ended with status $status"
errors=$(echo "$out" | grep -E '^[EF]\|' || true)
[ -z "$errors" ] || fail "error lines: $errors"
# The terminal is a newcomer's: the server's trace stays in its log, no line comes twice (the time
# stamps aside), and the whole run fits a screen.
trace=$(echo "$out" | grep -E 'server: (lobby|game|http) [0-9]' || true)
[ -z "$trace" ] || fail "the server's trace reached the terminal: $trace"
repeated=$(echo "$out" | sed -E 's/^([A-Z])\|[0-9: -]+\|/\1|/' | sort | uniq -d)
[ -z "$repeated" ] || fail "lines the terminal showed more than once: $repeated"
lines=$(echo "$out" | wc -l)
[ "$lines" -le 40 ] || fail "$lines lines on the terminal, more than 40"
for want in 'CL_LOGIN_1' 'CL_JOIN_ROOM room=70' 'CG_LOGIN user="10001"' 'CHARACTER_LIST' 'GET_ACCOUNT_ITEMS user="10001"'; do
  grep -qF "$want" "$run/server.log" || fail "the server never saw $want"
done
# No login-mode choice: the device did not register again.
! grep -q 'CL_REGISTER' "$run/server.log" || fail "the device registered instead of logging in"
if [ -n "$new_player" ]; then
  # The first feature tutorial (801) reports its first step as action 80201.
  grep 'ACTION_LOG' "$run/server.log" | grep -qF 'code=80201' || fail "no tutorial greeted the new player"
  echo "the first feature tutorial greeted the new player"
fi
echo "logged in and took the account's data over; no error line"
