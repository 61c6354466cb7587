#pragma once
// The game-mode sets the match HUD tests the current mode against.
#include "Game/game/Game.h"

#include <initializer_list>

namespace hudmodes {

// The current game mode; -1 without a game.
inline int Mode()
{
    Game* game = Game::getInstance();
    return game ? game->GetGameModeID() : -1;
}

// The map's watch flag: the player watches another player, whom the match screens follow.
inline bool Spectating()
{
    Game* game = Game::getInstance();
    return game && game->m_mapFlagB != 0;
}

inline bool In(int mode, std::initializer_list<int> set)
{
    for (int m : set)
        if (m == mode)
            return true;
    return false;
}

inline bool IsTimerMode(int mode) { return In(mode, {27, 28, 30, 36}); }
inline bool IsCountUpMode(int mode) { return In(mode, {27, 28, 30}); }
inline bool IsBossBarMode(int mode) { return In(mode, {11, 16, 26, 29}); }
inline bool IsItemSlotMode(int mode) { return In(mode, {19, 20, 23, 25}); }
inline bool IsLineMode(int mode) { return In(mode, {31, 32, 33}); }

} // namespace hudmodes
