/*
 * Follows an item number to its prototype, that prototype's look and the picture name, giving an
 * empty path when a step finds nothing.
 */
#include "Game/menu/GameItemIcon.h"

#include "Game/data/CreatureLook.h"
#include "Game/game/entities/Actors/GameUnit.h"

std::string GameItemIconPath(int item)
{
    const NPCPrototype* proto = GameUnit::ItemRow(item);
    CreatureLook look;
    if (!proto)
        return {};
    FindCreatureLook(proto->id, look);
    if (!look.display || look.display->icon.empty())
        return {};
    return "ui/icons/item/" + look.display->icon;
}
