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

// Contacts, rescue, rebirth and the speed-up.
extern int _i_protect_time_player_be_hit;
extern int _beHitProtectTime;
extern int _eatProtectTime;
extern bool _can_rescue_teammate;
extern int _i_rescue_teammate_range;
extern int _i_rescue_teammate_time;
extern int _i_rescue_teammate_time_inc_per_min;
extern int _fake_death_time;
extern bool _b_ot_can_reborn;
extern int _i_ot_death_time_delta;
extern bool _b_can_reborn_with_money;
extern bool _b_reborn_use_coin;
extern int _reborn_cost_num;
extern bool _b_disable_speed_up;
// Fake death: how long the death model stays, the count-down used when the match has no
// fake-death time, rebirth allowed outside overtime, and a held game item of the flagged kind.
extern int _stick_time;
extern int _end_game_count_time;
extern bool _b_can_reborn;
extern bool _b_has_game_item;

// Energy maximum per level 0..5, and the base it is scaled from by the hero's attributes; the
// play-ground information sets both through SetFishEnergyMax.
extern float _fishEnergyMax[6];
extern float _fishEnergyMaxBase[6];
void SetFishEnergyMax(const float (&values)[6]);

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
