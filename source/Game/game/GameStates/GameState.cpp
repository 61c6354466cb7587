/*
 * Gives freed heap back to the system through malloc_trim, keeping no extra padding.
 */
#include "Game/game/GameStates/GameState.h"

#include <malloc.h>

void GameState::ReturnFreedHeap()
{
    malloc_trim(0);
}
