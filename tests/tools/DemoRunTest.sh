#!/usr/bin/env bash
# scripts/demo-run.sh headless on a fresh user directory: the client logs in to the local server,
# enters the aquarium's room, takes its account's data over, and logs no error line.
#   DemoRunTest.sh SOURCE_DIR BUILD_DIR RUN_DIR FRAMES
set -euo pipefail
root=$1 build=$2 run=$3 frames=$4
rm -rf "$run"
status=0
out=$(REEF_RUN_DIR="$run" bash "$root/scripts/demo-run.sh" "$build" --headless --frames "$frames" 2>&1) || status=$?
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
for want in 'CL_LOGIN_1' 'CL_JOIN_ROOM room=70' 'CG_LOGIN user="10001"' 'CHARACTER_LIST' 'GET_ACCOUNT_ITEMS user="10001"'; do
  grep -qF "$want" "$run/server.log" || fail "the server never saw $want"
done
# No login-mode choice: the device did not register again.
! grep -q 'CL_REGISTER' "$run/server.log" || fail "the device registered instead of logging in"
echo "logged in and took the account's data over; no error line"
