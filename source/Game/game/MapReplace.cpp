/*
 * Defines the one shared replacement map, which starts out empty.
 */
#include "Game/game/MapReplace.h"

EntityReplaceNames _mapReplace;
