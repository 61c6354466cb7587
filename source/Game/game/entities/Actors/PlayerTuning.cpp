#include "Game/game/entities/Actors/PlayerTuning.h"

#include "Game/Network/CGameSession.h"
#include "vkrn_client/User.h"
#include "Game/game/Game.h"

float stopTime = 1000.0f;
int holdingMoveCount = 500;
bool _b_lock_move = false;
int _i_max_idle_time = 0;
int _i_client_camera_control_time = 0;
int _speedSetIncreaseTime = 15000;
float _fishSpeed[6] = {10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f};
float _speed_item = 1.0f;
float _speedLevels[9] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
int _fever_time[6] = {15000, 15000, 15000, 15000, 15000, 15000};
int _npc_fever_time[6] = {15000, 15000, 15000, 15000, 15000, 15000};
bool _b_active_attribute = false;
bool s_clickIsMove = false;
int g_hero_score_before_move = 0;
int g_hero_newest_score = 0;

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
