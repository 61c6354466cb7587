#include "Game/game/entities/Actors/Player.h"

#include "base/network/NetPacket.h"

void Player::LoadFromCharacterListPacket(IStreamBuffer& p)
{
    std::string name;
    uint32_t level = 0;
    uint8_t v4 = 0, v5 = 0;
    p >> name >> m_race >> level >> v4 >> v5;
    m_name = name;
    SetU32Value(3, level);
    SetU32Value(4, v4);
    SetU32Value(5, v5);
}

void Hero::LoadFromCharacterStatsPacket(INetPacket& p)
{
    m_stats.clear();
    uint32_t v = 0;
    while (m_stats.size() < 64 && p.Remaining() >= 4) {
        p >> v;
        m_stats.push_back(v);
    }
}
