/*
 * Gives the movement, score and protection-time globals their starting values and answers two
 * questions about the running match from the Game and session singletons.
 */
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
int _beHitProtectTime = 0;
int _eatProtectTime = 0;
int _stick_time = 1000;
int _end_game_count_time = 0;

bool IsDashGameMode()
{
    Game* game = Game::getInstance();
    // Without a Game the mode counts as 0, outside 31 to 33, so the answer is false.
    const int mode = game ? game->GetGameModeID() : 0;
    return mode >= 31 && mode <= 33;
}

bool IsGameObserver()
{
    const CGameSession* session = CGameSession::s_instance.get();
    return session && session->m_client.GetCurUser().IsObserver();
}
