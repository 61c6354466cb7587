/*
 * Fills a cast target from a packet in wire order: a 32-bit value, a 64-bit GUID, then three
 * floats, with integers assembled from little-endian bytes.
 */
#include "Game/game/Spell/SpellCastTarget.h"

#include "base/network/NetPacket.h"

#include <cstring>

namespace {
bool CastReadU32(INetPacket& packet, uint32_t& out)
{
    uint8_t b[4];
    if (!packet.Read(b, sizeof b))
        return false;
    out = (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
    return true;
}

void CastReadFloat(INetPacket& packet, float& out)
{
    uint32_t bits;
    if (CastReadU32(packet, bits))
        std::memcpy(&out, &bits, sizeof out);
}
} // namespace

void SpellCastTarget::Init(INetPacket& packet)
{
    CastReadU32(packet, m_targetValue);
    uint8_t guid[8];
    if (packet.Read(guid, sizeof guid)) {
        // Built from the highest byte down, so guid[0] ends up lowest: bytes 01 02 and six zeros
        // give 0x201.
        m_targetGuid = 0;
        for (int i = 7; i >= 0; --i)
            m_targetGuid = m_targetGuid << 8 | guid[i];
    }
    CastReadFloat(packet, m_x);
    CastReadFloat(packet, m_y);
    CastReadFloat(packet, m_z);
}
