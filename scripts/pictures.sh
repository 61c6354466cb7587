#!/usr/bin/env bash
# Redraws the README's pictures from the end-to-end run: the update screen with its progress at
# start-up (docs/pictures/startup.png) and the home screen after login (docs/pictures/home.png), the
# frames the end-to-end tests compare with their references.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

dir=$(bash scripts/build.sh plain test_endtoend | tail -1)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
REEF_SOURCE_DIR="$root" REEF_TEST_TMP="$out" "$dir/tests/test_endtoend" \
  --gtest_filter='EndToEnd.UpdatesPacksAtStartUp:EndToEnd.TheHomeScreenShowsTheAquariumWithThePlayersFish' --gtest_brief=1
mkdir -p docs/pictures
cp "$out/updater_progress.actual.png" docs/pictures/startup.png
cp "$out/home_aquarium.actual.png" docs/pictures/home.png
echo "docs/pictures/startup.png docs/pictures/home.png"
