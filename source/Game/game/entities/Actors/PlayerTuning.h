#pragma once
// The tuning of players' and the hero's movement. Defaults here; the play-ground information
// of a match replaces most of them.
#include "Game/game/MatchTuning.h"

#include <cstdint>

// Milliseconds a stopped fish takes to slow down to rest.
extern float stopTime;
// Milliseconds a touch must be held before it steers rather than taps.
extern int holdingMoveCount;
// Milliseconds per speed level while the play ground is in overtime.
extern int _speedSetIncreaseTime;
// Taps move the hero (scheme 0 sets it).
extern bool s_clickIsMove;
// The finger is on a menu element (the menu layer sets it).
extern bool _move_on_UI;
// The hero's score before its last dash and the newest score.
extern int g_hero_score_before_move;
extern int g_hero_newest_score;

// The running protection times (ms) after an eat or be-eaten report, counted down by the hero.
extern int _beHitProtectTime;
extern int _eatProtectTime;
// Fake death: how long the death model stays, and the count-down used when the match has no
// fake-death time.
extern int _stick_time;
extern int _end_game_count_time;

// The base the energy maximum per level is scaled from by the hero's attributes; the match
// configuration sets both through SetFishEnergyMax.
extern int _fishEnergyMaxBase[6];
void SetFishEnergyMax(const int (&values)[6]);

// Throws of attacking items in the modes that count them.
extern int g_iHitSumTimes;

// Level index clamped into the six-entry level tables.
inline int ClampLevelIndex(int level)
{
    return level < 0 ? 0 : (level > 5 ? 5 : level);
}

// The game is in one of the dash modes (31 to 33).
bool IsDashGameMode();
// The local user watches the match.
bool IsGameObserver();
