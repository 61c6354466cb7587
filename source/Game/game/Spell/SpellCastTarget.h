#pragma once
// The target of a spell cast as spell packets carry it (24 bytes: value, GUID, position).
#include <cstdint>

class INetPacket;

struct SpellCastTarget {
    static constexpr unsigned kWireBytes = 24;

    uint64_t m_targetGuid = 0;
    // Kept as the server sent it; it has no meaning here.
    uint32_t m_targetValue = 0;
    float m_x = 0;
    float m_y = 0;
    float m_z = 0;

    // Each field is taken only when all its bytes remain; one that does not fit keeps its
    // value and the later fields are still tried.
    void Init(INetPacket& packet);
};
