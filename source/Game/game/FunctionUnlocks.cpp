/*
 * Checks the current user's level against a fixed table for button groups, and answers yes for
 * every single function.
 */
#include "Game/game/FunctionUnlocks.h"

#include "Game/Network/GameRoom.h"
#include "Game/game/Game.h"

const int function_unlock_level[14] = {0, 2, 3, 3, 4, 4, 4, 5, 5, 5, 6, 7, 8, 15};
const int locked_func_type_unlock_level[15] = {5, 5, 5, 5, 8, 5, 10, 12, 2, 6, 13, 13, 4, 5, 8};

bool IsFunctionTypeUnlocked(int type)
{
    const Game* game = Game::s_instance.get();
    const GameRoomUser* user = game ? game->GetCurUser() : nullptr;
    if (!user)
        return false;
    // Type 4 needs level 8; types -1 and 15 fall outside the table and need 0.
    const unsigned need = type >= 0 && type < 15 ? unsigned(locked_func_type_unlock_level[type]) : 0u;
    return unsigned(user->m_level) >= need;
}

bool IsFunctionUnlocked(int) { return true; }
bool IsFunctionTiped(int) { return true; }
