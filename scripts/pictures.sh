#!/usr/bin/env bash
# Redraws the README's pictures from the end-to-end runs: the road a new player takes, from the
# update at start-up through login, the home screen with its fish, the mode choice, the waiting
# room, a match and its results to the shop. Each is the frame an end-to-end test compares with its
# reference (docs/pictures/<name>.png).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# picture  test  frame the test writes
pictures=(
  "startup     UpdatesPacksAtStartUp                          updater_progress"
  "login       AFreshDevicePicksItsRegionAndLogsInQuickly     login_mode_panel"
  "home        TheHomeScreenShowsTheAquariumWithThePlayersFish home_aquarium"
  "modes       PlayOpensTheModeChoiceWithCountsAndLocks       mode_choice"
  "room        TheRoomCountsDownToTheMatch                    waiting_room"
  "match       AStoryLevelIsPlayedTheHeroEatsThreeAndTheGoldReachesTheBalance played_level_whole"
  "results     GamesTeamLeadsThroughMatchingToATeamMatchAndHome road_team_settlement"
  "shop        FromHomeAPersonBuysLooksInTheBagTurnsTheMusicUpAndQuits road_shop"
)

dir=$(bash scripts/build.sh plain test_endtoend | tail -1)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
filter=""
for p in "${pictures[@]}"; do
  read -r _ test _ <<<"$p"
  filter="$filter${filter:+:}EndToEnd.$test"
done
REEF_SOURCE_DIR="$root" REEF_TEST_TMP="$out" "$dir/tests/test_endtoend" --gtest_filter="$filter" --gtest_brief=1 || true
mkdir -p docs/pictures
for p in "${pictures[@]}"; do
  read -r name _ frame <<<"$p"
  if [ -f "$out/$frame.actual.png" ]; then
    cp "$out/$frame.actual.png" "docs/pictures/$name.png"
    echo "docs/pictures/$name.png"
  else
    echo "no frame $frame for docs/pictures/$name.png" >&2
  fi
done
