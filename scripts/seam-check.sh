#!/usr/bin/env bash
# Checks the seam between the game and its screens: the session (source/Game/Network), the screens'
# interfaces (source/Game/ui) and the game core include no header of source/Game/menu, nor a header of
# source/Game/app or source/Game/game/GameStates that includes one, directly or through another. Only
# the menu layer itself, the states that open screens and the platform layer may; the game core reaches
# the menu layer's life through ui/IMenuLayer.h. The build holds the line too (the gamecore library sees
# no menu header, and test_gamecore links all of it without the menus); this check names the file.
set -euo pipefail
cd "$(dirname "$0")/.."

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The upper layers' headers that bring in a screen header, found until no more are.
printf '%s\n' 'Game/menu/' >"$tmp/bearing"
while :; do
  grep -rlF -f "$tmp/bearing" source/Game/app source/Game/game/GameStates --include='*.h' |
    sed 's#^source/##' | sort -u >"$tmp/found"
  sort -u "$tmp/bearing" "$tmp/found" >"$tmp/next"
  cmp -s "$tmp/next" "$tmp/bearing" && break
  mv "$tmp/next" "$tmp/bearing"
done
sed 's#^#"#' "$tmp/bearing" >"$tmp/patterns"

grep -rlF -f "$tmp/patterns" source/Game --include='*.cpp' --include='*.h' |
  grep -v -e '^source/Game/menu/' -e '^source/Game/game/GameStates/' -e '^source/Game/app/' \
    -e '^source/Game/platform/' | sort >"$tmp/files" || true

status=0
while read -r file; do
  echo "seam check: $file includes a screen header:"
  grep -nF -f "$tmp/patterns" "$file"
  status=1
done <"$tmp/files"

# count PATTERN: the files found under PATTERN and the distinct screen headers they include.
count() {
  local files
  files=$(grep -e "$1" "$tmp/files" || true)
  if [ -z "$files" ]; then
    printf 'no file'
    return
  fi
  printf '%d files, %d distinct screen headers' "$(grep -c . <<<"$files")" \
    "$(xargs grep -ho '#include "[^"]*"' <<<"$files" | grep -F -f "$tmp/patterns" | sort -u | wc -l)"
}
echo "seam check: the session $(count '^source/Game/Network/'); the game core $(count '^source/Game/[^N]')"
exit $status
