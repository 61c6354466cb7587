#pragma once
// The game's bag filled with items for tests of what the player owns.
#include "Game/Network/GameRoom.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Item.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace testkit {

// Puts items (prototype id, count) into the game's bag; the first gets the largest object id.
inline void FillBag(Game& game, std::initializer_list<std::pair<uint32_t, int>> items)
{
    for (const auto& [id, count] : items) {
        auto* entry = new GameRoomUserItem();
        entry->m_item = new Item();
        entry->m_item->m_protoId = int32_t(id);
        entry->m_item->SetU32Value(3, uint32_t(count));
        entry->m_item->SetGUID(100 - game.m_bagItems.size());
        game.m_bagItems.push_back(entry);
    }
}

inline void EmptyBag(Game& game)
{
    for (GameRoomUserItem* entry : game.m_bagItems)
        delete entry;
    game.m_bagItems.clear();
}

} // namespace testkit
