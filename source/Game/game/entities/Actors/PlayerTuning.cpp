#include "Game/game/entities/Actors/PlayerTuning.h"

#include "Game/Network/CGameSession.h"
#include "vkrn_client/User.h"
#include "Game/game/Game.h"

float stopTime = 1000.0f;
int holdingMoveCount = 500;
int _speedSetIncreaseTime = 15000;
bool s_clickIsMove = false;
int g_hero_score_before_move = 0;
int g_hero_newest_score = 0;
int _i_protect_time_player_be_hit = 1000;
int _beHitProtectTime = 0;
int _eatProtectTime = 0;
bool _can_rescue_teammate = false;
int _i_rescue_teammate_range = 300;
int _i_rescue_teammate_time = 3000;
int _i_rescue_teammate_time_inc_per_min = 0;
int _fake_death_time = 0;
bool _b_ot_can_reborn = false;
int _i_ot_death_time_delta = 0;
bool _b_can_reborn_with_money = false;
bool _b_reborn_use_coin = false;
int _reborn_cost_num = 0;
bool _b_disable_speed_up = false;
int _stick_time = 1000;
int _end_game_count_time = 0;
bool _b_can_reborn = true;
bool _b_has_game_item = false;

bool IsDashGameMode()
{
    Game* game = Game::getInstance();
    const int mode = game ? game->GetGameModeID() : 0;
    return mode >= 31 && mode <= 33;
}

bool IsGameObserver()
{
    const CGameSession* session = CGameSession::s_instance.get();
    return session && session->m_client.GetCurUser().IsObserver();
}
