/*
 * Serialises user, friend, guild and ignore records. The versioned ones are framed by BeginRecord
 * and EndRecord; their unpack takes the record's end first, tests it before each optional field
 * and finally moves to it, so shorter and longer records both leave the stream at the next field.
 * New fields therefore belong at the end.
 */
#include "base/proto/UserRecords.h"

void UserInfoBasic::pack(IStreamBuffer& b) const { b << m_name << m_portrait << m_gender; }

void UserInfoBasic::unpack(IStreamBuffer& b) { b >> m_name >> m_portrait >> m_gender; }

void UserInfo_V2::pack(IStreamBuffer& b) const
{
    b.BeginRecord();
    b << m_userId << m_name << m_text3 << m_portrait << m_gender << m_state << m_flowers << m_text4 << m_attrs;
    b.EndRecord();
}

void UserInfo_V2::unpack(IStreamBuffer& b)
{
    uint32_t end = b.ReadRecordEnd();
    b >> m_userId >> m_name >> m_text3 >> m_portrait >> m_gender >> m_state >> m_flowers;
    // A record that stops after m_flowers leaves m_text4 and m_attrs as they were; nothing resets
    // them.
    if (b.InRecord(end))
        b >> m_text4;
    if (b.InRecord(end))
        b >> m_attrs;
    b.SkipTo(end);
}

void FriendInfo_V3::pack(IStreamBuffer& b) const
{
    b.BeginRecord();
    b << m_user << m_realFriend << m_gameId << m_text << m_intimacy;
    b.EndRecord();
}

void FriendInfo_V3::unpack(IStreamBuffer& b)
{
    uint32_t end = b.ReadRecordEnd();
    // m_user is a framed record inside this one and skips to its own end before m_realFriend is
    // read.
    b >> m_user >> m_realFriend >> m_gameId >> m_text;
    if (b.InRecord(end))
        b >> m_intimacy;
    b.SkipTo(end);
}

void FriendGuildInfo::pack(IStreamBuffer& b) const
{
    b.BeginRecord();
    b << m_userId << m_text1 << m_text2 << m_guildId;
    b.EndRecord();
}

void FriendGuildInfo::unpack(IStreamBuffer& b)
{
    uint32_t end = b.ReadRecordEnd();
    b >> m_userId >> m_text1;
    if (b.InRecord(end))
        b >> m_text2;
    if (b.InRecord(end))
        b >> m_guildId;
    b.SkipTo(end);
}

void IgnoreInfo::pack(IStreamBuffer& b) const { b << m_userId << m_text; }

void IgnoreInfo::unpack(IStreamBuffer& b) { b >> m_userId >> m_text; }
