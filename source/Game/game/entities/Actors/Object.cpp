/*
 * Keeps a server object's state as 32-bit slots, sized by its kind, and fills them from update
 * packets. Slot 0 holds the kind itself, and floats are stored as their raw bits. The accessors
 * check indexes against m_valuesCount, so that count must equal the vector's length.
 */
#include "Game/game/entities/Actors/Object.h"

#include "base/network/NetPacket.h"
#include "base/proto/BitMask.h"
#include "base/thread/Logger.h"

#include <cstring>

uint16_t Object::ValueCountOf(uint32_t kind)
{
    switch (kind) {
    case KIND_ITEM:
        return 9;
    case KIND_SUBSTANCE:
        return 35;
    case KIND_UNIT:
    case KIND_NPC:
        return 55;
    case KIND_PLAYER:
    case KIND_HERO:
        return 92;
    default:
        return 1;
    }
}

// The vector takes its size from m_valuesCount, which must therefore stay declared before it. The
// count is at least 1, so slot 0 exists for an unknown kind too.
Object::Object(int kind) : m_valuesCount(ValueCountOf(static_cast<uint32_t>(kind))), m_values(m_valuesCount, 0)
{
    m_values[0] = static_cast<uint32_t>(kind);
}

Object::Object(const Object& other) = default;

Object& Object::operator=(const Object& other)
{
    if (this != &other) {
        m_guid = other.m_guid;
        m_valuesCount = other.m_valuesCount;
        m_values = other.m_values;
    }
    return *this;
}

Object::~Object() = default;

float Object::GetFloatValue(size_t index) const
{
    const uint32_t bits = GetUInt32Value(index);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void Object::SetU32Value(unsigned index, unsigned value)
{
    if (index < m_valuesCount && m_values[index] != value)
        m_values[index] = value;
}

void Object::SetU32Value(unsigned index, INetPacket& packet)
{
    uint32_t value = 0;
    if (packet.Read(&value, 4))
        SetU32Value(index, value);
}

// The comparison is between floats, so a NaN is written every time and -0 does not replace +0.
void Object::SetF32Value(unsigned index, float value)
{
    if (index >= m_valuesCount || GetFloatValue(index) == value)
        return;
    std::memcpy(&m_values[index], &value, sizeof value);
}

void Object::SetF32Value(unsigned index, INetPacket& packet)
{
    float value = 0;
    if (packet.Read(&value, 4))
        SetF32Value(index, value);
}

void Object::SetFlag(unsigned index, unsigned mask)
{
    if (index < m_valuesCount && (m_values[index] & mask) != mask)
        m_values[index] |= mask;
}

// The values follow the mask in bit order: with bits 3 and 7 set, the first value goes to slot 3
// and the second to slot 7.
void Object::LoadUpdateValueFromPacket(INetPacket& packet)
{
    CBitMask mask;
    mask.Init(packet);
    long skipped = -1;
    for (long i = mask.FindFirst(); i >= 0; i = mask.FindNext(static_cast<unsigned long>(i))) {
        uint32_t value = 0;
        // A cut value leaves the slot and the read position: the rest of the block is lost too.
        if (!packet.Peek(&value, 4))
            break;
        packet.Skip(4);
        // A slot the kind does not have: its value is consumed and dropped.
        if (static_cast<unsigned long>(i) >= m_valuesCount) {
            // The first such slot is remembered, so one block logs at most one warning.
            skipped = skipped < 0 ? i : skipped;
            continue;
        }
        if (m_values[i] != value)
            m_values[i] = value;
    }
    if (skipped >= 0)
        LOG_W("Object 0x%llX: update values from slot %ld past the %u slots of kind 0x%X skipped",
              (unsigned long long)m_guid, skipped, (unsigned)m_valuesCount, GetKind());
}
