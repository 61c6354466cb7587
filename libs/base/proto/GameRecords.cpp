/*
 * Compares game modes and moves game and team records through a stream buffer. Each pack writes
 * its fields between BeginRecord and EndRecord; the matching unpack fetches the record's end
 * first, reads the fields in the same order and then skips to that end, so extra trailing fields
 * are passed over.
 */
#include "base/proto/GameRecords.h"

namespace {
bool SameCondition(const _RoomSearchAttribute& a, const _RoomSearchAttribute& b)
{
    return a.m_key == b.m_key && a.m_value == b.m_value && a.m_comparison == b.m_comparison;
}
} // namespace

bool GameInfo::operator==(const GameInfo& o) const
{
    if (m_gameId != o.m_gameId || m_attrs != o.m_attrs || m_search.m_text != o.m_search.m_text)
        return false;
    // Equal sizes make the index below valid in both lists.
    if (m_search.m_attrs.size() != o.m_search.m_attrs.size())
        return false;
    // Conditions are compared by position: the same ones in another order make the games unequal.
    for (size_t i = 0; i < m_search.m_attrs.size(); ++i)
        if (!SameCondition(m_search.m_attrs[i], o.m_search.m_attrs[i]))
            return false;
    return m_kind == o.m_kind;
}

void GameInfo::pack(IStreamBuffer& b) const
{
    b.BeginRecord();
    // This order is the wire layout, so a change here needs the same change in unpack.
    b << m_gameId << m_attrs << m_search << m_kind << m_byte2 << m_byte3 << m_byte4 << m_extra;
    b.EndRecord();
}

void GameInfo::unpack(IStreamBuffer& b)
{
    uint32_t end = b.ReadRecordEnd();
    b >> m_gameId >> m_attrs >> m_search >> m_kind >> m_byte2 >> m_byte3 >> m_byte4 >> m_extra;
    b.SkipTo(end);
}

void GameUserInfo::pack(IStreamBuffer& b) const
{
    b.BeginRecord();
    b << m_userId << m_text << m_byte;
    b.EndRecord();
}

void GameUserInfo::unpack(IStreamBuffer& b)
{
    uint32_t end = b.ReadRecordEnd();
    b >> m_userId >> m_text >> m_byte;
    b.SkipTo(end);
}

void GameModeUserCount::pack(IStreamBuffer& b) const
{
    b.BeginRecord();
    b << m_game << m_count1 << m_userCount;
    b.EndRecord();
}

void GameModeUserCount::unpack(IStreamBuffer& b)
{
    uint32_t end = b.ReadRecordEnd();
    b >> m_game >> m_count1;
    // A record may end after m_count1; m_userCount then keeps the value it had before the call.
    if (b.InRecord(end))
        b >> m_userCount;
    b.SkipTo(end);
}

void TeamMemberInfo::pack(IStreamBuffer& b) const
{
    b.BeginRecord();
    b << m_userId << m_name << m_attrs << m_status;
    b.EndRecord();
}

void TeamMemberInfo::unpack(IStreamBuffer& b)
{
    uint32_t end = b.ReadRecordEnd();
    b >> m_userId >> m_name >> m_attrs >> m_status;
    b.SkipTo(end);
}

void TeamInfo::pack(IStreamBuffer& b) const
{
    b.BeginRecord();
    b << m_teamId << m_leader << m_members;
    b.EndRecord();
}

void TeamInfo::unpack(IStreamBuffer& b)
{
    uint32_t end = b.ReadRecordEnd();
    b >> m_teamId >> m_leader >> m_members;
    b.SkipTo(end);
}
