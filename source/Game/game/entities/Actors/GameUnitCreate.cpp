// The game-unit layer of an object-create packet. It follows the body layer directly: a game
// unit does not read the plain unit's layer.
#include "Game/game/entities/Actors/GameUnit.h"

#include "base/network/NetPacket.h"
#include "base/thread/Logger.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
float GameUnitCreateFloat(INetPacket& packet)
{
    float value = 0.0f;
    // A value that is not finite would reach the facing and the speed: it reads as missing.
    if (!packet.Read(&value, 4) || !std::isfinite(value))
        return 0.0f;
    return value;
}

bool GameUnitCreateWord(INetPacket& packet, uint32_t& value)
{
    return packet.Remaining() >= 4 && packet.Read(&value, 4);
}
} // namespace

void GameUnit::LoadFromCreatePacket(INetPacket& packet)
{
    SubstanceObject::LoadFromCreatePacket(packet);
    SetU32Value(5, packet);
    SetU32Value(6, packet);
    vec3 direction;
    direction.X = GameUnitCreateFloat(packet);
    direction.Y = GameUnitCreateFloat(packet);
    direction.Z = GameUnitCreateFloat(packet);
    const float speed = GameUnitCreateFloat(packet);
    // The first team word is the synchronisation's own.
    SyncPosition(GetPosition(), direction, direction, speed, 0.0f, false, packet);
    uint32_t word = 0;
    if (GameUnitCreateWord(packet, word))
        SetLevel(int32_t(word));
    if (GameUnitCreateWord(packet, word)) {
        m_energyF = float(int32_t(word));
        m_energy = m_energyF;
    }
    if (GameUnitCreateWord(packet, word))
        m_team = int32_t(word);
    SetU32Value(7, packet);
    SetU32Value(8, packet);
    uint8_t dead = 0;
    if (packet.Remaining() >= 1 && packet.Read(&dead, 1) && dead)
        m_fakeDeathWhenPlaying = true;
    if (packet.Remaining() >= 12)
        for (unsigned index = 31; index <= 33; ++index)
            SetU32Value(index, packet);
    LoadPendingItemsFromCreatePacket(packet);
}

void GameUnit::LoadPendingItemsFromCreatePacket(INetPacket& packet)
{
    std::fill(std::begin(m_pendingItemEffects), std::end(m_pendingItemEffects), -1);
    uint32_t count = 0;
    if (!GameUnitCreateWord(packet, count))
        return;
    // The count is the server's: no more ids are read than the packet holds.
    const uint32_t held = std::min(count, packet.Remaining() / 4);
    if (held < count)
        LOG_W("GameUnit 0x%llX: %u item ids announced, %u present", (unsigned long long)m_guid, count, held);
    int kept = 0;
    bool logged = false;
    for (uint32_t i = 0; i < held; ++i) {
        int32_t item = -1;
        packet.Read(&item, 4);
        if (item < 0)
            continue;
        if (item >= kGameItems) {
            if (!logged)
                LOG_W("GameUnit 0x%llX: game item %d ignored", (unsigned long long)m_guid, item);
            logged = true;
            continue;
        }
        if (kept < kPendingItems)
            m_pendingItemEffects[kept++] = item;
    }
}
