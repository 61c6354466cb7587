#pragma once
// Least forms of a player's fish and of the local hero, with what the session and the
// registries ask of them; the actors' own code completes them in place.
#include "Game/game/entities/Actors/GameUnit.h"

#include <cstdint>
#include <vector>

class IStreamBuffer;

class Player : public GameUnit {
public:
    explicit Player(int kind) : GameUnit(kind) {}
    // Reads the character record: name, race, level (value 3) and values 4 and 5.
    void LoadFromCharacterListPacket(IStreamBuffer& p);
    void Init() override
    {
        GameUnit::Init();
        m_inited = true;
    }
    void PreTeleport() { ++m_teleports; }

    uint32_t m_race = 0;
    bool m_inited = false;
};

// The local player's fish.
class Hero : public Player {
public:
    explicit Hero(int kind) : Player(kind) {}
    void LoadFromCharacterStatsPacket(INetPacket& p);
    // Copies what the screens show of the player the camera follows.
    void SyncFocusHeroInfo(Player* player) { m_syncedFocus = player ? player->GetGUID() : 0; }

    uint32_t m_mapId = 0;
    std::vector<uint32_t> m_stats;
    uint64_t m_syncedFocus = 0;
};
