#!/usr/bin/env bash
# scripts/demo-run.sh with a window, on a virtual X display: the client opens its window, brings the
# kit's next version down under the update's progress bar, stops at the choice of login mode of a
# fresh device, and a click on quick login takes it through the login into the aquarium's room,
# with no error line; asked to quit once all is seen, it ends before its frame bound. The pictures
# of the download's progress and of the home screen are kept in the run directory (loading.xwd,
# home.xwd) for people to look at. Skipped (77) without Xvfb and xdotool.
#   WindowedRunTest.sh SOURCE_DIR BUILD_DIR RUN_DIR FRAMES
set -euo pipefail
root=$1 build=$2 run=$3 frames=$4
for tool in Xvfb xdotool xwd; do
  command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done
rm -rf "$run"
mkdir -p "$run"
# A returning player: the kit's version's world introduction was seen (a fresh user waits on it).
mkdir -p "$run/user/documents"
printf '%s\n' '1.2.3_first_show_world_view 1' >"$run/user/documents/LocalConfig.cnfg"

# The layout's quick-login button on a 960x640 window (the kit's login panel).
quick_x=360 quick_y=375

# The number of pixels of an xwd picture (32 bits a pixel) of the colour RRGGBB.
xwd_count() {
  local file=$1 rgb=$2 bytes
  bytes=($(od -An -v -tu1 -N80 "$file"))
  [ "${#bytes[@]}" = 80 ] || { echo 0; return; }
  word() { local i=$(($1 * 4)); echo $(((bytes[i] << 24) | (bytes[i + 1] << 16) | (bytes[i + 2] << 8) | bytes[i + 3])); }
  [ "$(word 11)" = 32 ] || { echo 0; return; }
  local r=${rgb:0:2} g=${rgb:2:2} b=${rgb:4:2} any='[0-9a-f][0-9a-f]' pattern
  # Byte order 0: a pixel's lowest byte (blue) first.
  if [ "$(word 7)" = 0 ]; then pattern="^ $b $g $r $any\$"; else pattern="^ $any $r $g $b\$"; fi
  od -An -v -tx1 -w4 -j $(($(word 0) + $(word 19) * 12)) "$file" | grep -c "$pattern" || true
}

xvfb="" client=""
cleanup() {
  [ -z "$client" ] || kill "$client" 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT

# A free display: the server picks it and writes its number.
Xvfb -displayfd 3 -screen 0 960x640x24 -nolisten tcp 3>"$run/display" 2>"$run/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$run/display" ] && break
  sleep 0.05
done
[ -s "$run/display" ] || { cat "$run/xvfb.log"; echo "FAILED: Xvfb gave no display"; exit 1; }
export DISPLAY=":$(head -n 1 "$run/display")"

# Under the address sanitizer, no leak check here: the X11 and GL driver modules the window loads are
# unloaded before the check and leave blocks no stack can name. The headless runs check our leaks.
# Notices too (--log-level 3): the opened window is told in one.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  REEF_RUN_DIR="$run" bash "$root/scripts/demo-run.sh" "$build" --frames "$frames" --log-level 3 >"$run/client.log" 2>&1 &
client=$!
log="$run/server.log"
fail() {
  cat "$run/client.log"
  echo "--- server log"
  cat "$log" 2>/dev/null || true
  echo "FAILED: $1"
  exit 1
}

# From the first file's request until a second after the last one is in, the window shows the
# update's progress (the finished bar stays up that second): pictures are taken through that time,
# until the client connects to the lobby (it has left the update then; a loaded machine draws
# its frames late, so a fixed number of pictures may all come before the first), and looked at
# after the run.
for _ in $(seq 1200); do
  kill -0 "$client" 2>/dev/null || break
  grep -q ' range=bytes=' "$log" 2>/dev/null && break
  sleep 0.05
done
grep -q ' range=bytes=' "$log" 2>/dev/null || fail "the start-up downloaded nothing"
shots=0
while [ "$shots" -lt 300 ]; do
  shots=$((shots + 1))
  xwd -root -silent >"$run/shot-$shots.xwd" || true
  if [ "$shots" -ge 30 ]; then
    kill -0 "$client" 2>/dev/null || break
    grep -q 'lobby [0-9]* connected' "$log" 2>/dev/null && break
  fi
  sleep 0.1
done

# Nobody is logged in on a fresh device: once the client has left the lobby to wait at the
# choice of login mode, quick login is clicked (again each second until the login starts).
home=0
for _ in $(seq 600); do
  kill -0 "$client" 2>/dev/null || break
  if grep -q 'CHARACTER_LIST' "$log" 2>/dev/null; then
    home=1
    break
  fi
  if ! grep -q 'CL_LOGIN_1' "$log" 2>/dev/null && grep -q 'lobby .* closed: by the client' "$log" 2>/dev/null; then
    xdotool mousemove "$quick_x" "$quick_y" click 1 || true
    sleep 1
  fi
  sleep 0.1
done
[ "$home" = 1 ] || fail "the client never logged in to the home aquarium"
sleep 2
xwd -root -silent >"$run/home.xwd" || true

# The window is made wider than the layout: the picture is drawn scaled to its height, centred
# between bands, and a click on the drawn top-up button (layout 56,340) opens the top-up shelf,
# which asks the portal for its products. Where a click lands is where the picture shows it:
# 120 + 56 x 0.75, 340 x 0.75.
wide_w=960 wide_h=480 topup_x=162 topup_y=255
win=$(xdotool search --name '^reef$' | head -n 1 || true)
[ -n "$win" ] || fail "no window of the client was found"
xdotool windowsize "$win" "$wide_w" "$wide_h" || fail "the window could not be resized"
sleep 1
xwd -root -silent >"$run/wide.xwd" || true
before=$(grep -c 'iap.php' "$log" || true)
opened=0
for _ in $(seq 5); do
  xdotool mousemove --window "$win" "$topup_x" "$topup_y" click 1 || true
  for _ in $(seq 20); do
    [ "$(grep -c 'iap.php' "$log" || true)" -gt "$before" ] && { opened=1; break; }
    sleep 0.1
  done
  [ "$opened" = 1 ] && break
done
[ "$opened" = 1 ] || fail "a click on the drawn top-up button of the resized window did not open the top-up shelf"
xwd -root -silent >"$run/wide-topup.xwd" || true

# Everything is seen: the client is asked to quit as a closed window asks it (SDL turns the signal into
# its quit event), and must end on its own well before its frame bound.
reef=$(pgrep -P "$client" -x reef || true)
[ -n "$reef" ] || fail "the client's process was not found"
kill -TERM "$reef"
status=0
wait "$client" || status=$?
client=""
[ "$status" -eq 0 ] || fail "the run ended with status $status"
ran=$(sed -n 's/^N|.*|\([0-9]*\) frames$/\1/p' "$run/client.log" | tail -n 1)
[ -n "$ran" ] && [ "$ran" -lt "$frames" ] || fail "the client did not quit when asked (frames: ${ran:-none})"
grep -qE '^N\|.*window 960x640' "$run/client.log" || fail "the client opened no window"
grep -qE "^N\|.*window resized to ${wide_w}x${wide_h}" "$run/client.log" || fail "the client never saw its window resized"
errors=$(grep -E '^[EF]\|' "$run/client.log" || true)
[ -z "$errors" ] || fail "error lines: $errors"
for want in 'CL_REGISTER' 'CL_LOGIN_1' 'CL_JOIN_ROOM room=70' 'CG_LOGIN user="10001"' 'CHARACTER_LIST'; do
  grep -qF "$want" "$log" || fail "the server never saw $want"
done
for want in 'GET /files/list?' 'GET /files/misc.bin range=bytes=0-' 'GET /files/res_p1.bin range=bytes=0-'; do
  grep -qF "$want" "$log" || fail "the server never saw $want"
done
# The progress screen: the bar's pale frame and its green fill (the kit's update pictures), as the
# game's 16-bit window shows them (RGB565), or as they are where the display has no such surface.
either_count() {
  echo $(($(xwd_count "$1" "$2") + $(xwd_count "$1" "$3")))
}
loading=0
for i in $(seq "$shots"); do
  if [ "$loading" = 0 ] && [ "$(either_count "$run/shot-$i.xwd" 94e3a5 90e0a0)" -gt 1000 ] &&
     [ "$(either_count "$run/shot-$i.xwd" efe7de e8e4d8)" -gt 300 ]; then
    mv "$run/shot-$i.xwd" "$run/loading.xwd"
    loading=1
  fi
  rm -f "$run/shot-$i.xwd"
done
[ "$loading" = 1 ] || fail "no picture taken during the download showed the update's progress bar"
echo "the window showed the download's progress and the login choice; quick login reached the home aquarium; the widened window's click opened the top-up shelf; no error line"
