#include "Game/app/DialogStandins.h"

#include "Game/game/Game.h"
#include "Game/game/GameModes.h"

