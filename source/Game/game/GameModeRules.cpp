#include "Game/game/GameModeRules.h"

#include "Game/Network/GameRoom.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/game/Game.h"

bool IsEasyRoom(const RoomAttributeValue& value)
{
    return value.m_type == 0 || value.m_int != 2;
}

bool IsUserLevelLimited()
{
    Game* game = Game::getInstance();
    const GameRoomUser* user = game ? game->GetCurUser() : nullptr;
    return user && unsigned(user->m_level) <= unsigned(g_gameroomDifficultGrade);
}
