#pragma once
// The game's current user at a level, made when the game has none.
#include "Game/Network/GameRoom.h"
#include "Game/game/Game.h"

namespace testkit {

inline GameRoomUser* SetCurUserLevel(Game& game, int level, const char* id = "10001")
{
    if (!game.GetCurUser()) {
        auto* user = new GameRoomUser();
        user->m_userId = id;
        game.SetCurUser(user);
    }
    game.GetCurUser()->m_level = level;
    return game.GetCurUser();
}

} // namespace testkit
