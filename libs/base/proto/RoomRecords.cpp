/*
 * Compares and serialises room attributes, search conditions, rooms and user locations. Each pack
 * writes its fields in a fixed order and the matching unpack reads them in that order, nested
 * records using their own pair. No record end is written, so a field added or moved on one side
 * shifts everything read after it.
 */
#include "base/proto/RoomRecords.h"

#include <cstring>

bool RoomAttributeValue::operator==(const RoomAttributeValue& o) const
{
    if (m_type != o.m_type)
        return false;
    // Only the member the type selects counts: two values of type 1 holding 5 are equal even if
    // their texts differ.
    if (m_type != 0)
        return m_int == o.m_int;
    return m_text.length() == o.m_text.length() && std::strcmp(m_text.c_str(), o.m_text.c_str()) == 0;
}

void RoomAttributeValue::pack(IStreamBuffer& b) const
{
    b << m_type;
    if (m_type != 0)
        b << m_int;
    else
        b << m_text;
}

void RoomAttributeValue::unpack(IStreamBuffer& b)
{
    b >> m_type;
    if (m_type != 0)
        b >> m_int;
    else
        b >> m_text;
}

bool RoomAttributes::operator==(const RoomAttributes& o) const
{
    if (size() != o.size())
        return false;
    static const RoomAttributeValue kDefault;
    for (const auto& [k, v] : *this) {
        auto it = o.find(k);
        if (!(v == (it == o.end() ? kDefault : it->second)))
            return false;
    }
    return true;
}

void _RoomSearchAttribute::pack(IStreamBuffer& b) const
{
    // The cast keeps the low byte, so unpack yields 0..255: 256 would come back as 0.
    b << m_key << static_cast<uint8_t>(m_comparison);
    m_value.pack(b);
}

void _RoomSearchAttribute::unpack(IStreamBuffer& b)
{
    b >> m_key;
    uint8_t c = 0;
    if (b.Read(&c, 1))
        m_comparison = c;
    m_value.unpack(b);
}

void RoomSearchAttributes::pack(IStreamBuffer& b) const { b << m_attrs << m_text; }

void RoomSearchAttributes::unpack(IStreamBuffer& b) { b >> m_attrs >> m_text; }

void RoomProperty::pack(IStreamBuffer& b) const
{
    // Wire order, not declaration order: m_num1 goes second and m_num5 last.
    b << m_roomId << m_num1 << m_lobbyAddr << m_lobbyPort << m_owner << m_num2 << m_num3 << m_num4 << m_attrs
      << m_flags << m_num5;
}

void RoomProperty::unpack(IStreamBuffer& b)
{
    b >> m_roomId >> m_num1 >> m_lobbyAddr >> m_lobbyPort >> m_owner >> m_num2 >> m_num3 >> m_num4 >> m_attrs >>
        m_flags >> m_num5;
}

void UserLocation::pack(IStreamBuffer& b) const { b << m_userId << m_text << m_room << m_value; }

void UserLocation::unpack(IStreamBuffer& b) { b >> m_userId >> m_text >> m_room >> m_value; }
