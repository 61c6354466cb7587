/*
 * Defines the packet layout of the game-server session's messages. Each pair of methods first lets
 * its base class write or read the leading part, then moves its own fields in one fixed order.
 * Nothing in these bodies tags a field, so a field added, dropped or moved on one side must change
 * on the other too, and in step with the server.
 */
#include "vkrn_client/GameServerMessages.h"

void RoomUserInfo::pack(IStreamBuffer& b) const
{
    // The currency goes ahead of the name, unlike the member order in the struct, so the order
    // here and in unpack is the one that counts.
    b << m_userId << m_currency << m_name << m_portrait << m_role << m_extra;
}

void RoomUserInfo::unpack(IStreamBuffer& b)
{
    b >> m_userId >> m_currency >> m_name >> m_portrait >> m_role >> m_extra;
}

void CGLoginRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_userId << m_key << m_roomId << m_version << m_language;
}
void CGLoginRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_userId >> m_key >> m_roomId >> m_version >> m_language;
}

void CGLoginReply::toNetPack(INetPacket& p) const
{
    CmdResponse::toNetPack(p);
    p << m_roomId << m_amount1 << m_amount2 << m_amount3 << m_role;
}
void CGLoginReply::loadFromNetPack(INetPacket& p)
{
    CmdResponse::loadFromNetPack(p);
    p >> m_roomId >> m_amount1 >> m_amount2 >> m_amount3 >> m_role;
}

void CGKeepAliveRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_time;
}
void CGKeepAliveRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_time;
}

void CGKeepAliveReply::toNetPack(INetPacket& p) const
{
    // Calls Cmd directly because this reply derives from Cmd and not from CmdResponse. The loader
    // does the same, so both agree on where m_time starts.
    Cmd::toNetPack(p);
    p << m_time;
}
void CGKeepAliveReply::loadFromNetPack(INetPacket& p)
{
    Cmd::loadFromNetPack(p);
    p >> m_time;
}

void CGSyncTimeRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_now << m_roundTrip;
}
void CGSyncTimeRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_now >> m_roundTrip;
}

void GCUserJoinRoom::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    // m_one is a single byte and must stay in front of the room id, because the loader steps over
    // exactly one byte there.
    p << m_one << m_roomId << m_users;
}
void GCUserJoinRoom::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    // The leading byte is passed over and not stored, so m_one keeps the value it had before
    // loading.
    p.Skip(1);
    p >> m_roomId >> m_users;
}

void GCUserLeaveRoom::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_userId << m_roomId << m_role;
}
void GCUserLeaveRoom::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_userId >> m_roomId >> m_role;
}

void CGUpdateUserInfo::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_userId << m_amount1 << m_amount2 << m_amount3 << m_text;
}
void CGUpdateUserInfo::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_userId >> m_amount1 >> m_amount2 >> m_amount3 >> m_text;
}

void CGAddGood::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_receiver;
}
void CGAddGood::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_receiver;
}

void CGAddGoodRespon::toNetPack(INetPacket& p) const
{
    CmdResponse::toNetPack(p);
    p << m_giver << m_receiver;
}
void CGAddGoodRespon::loadFromNetPack(INetPacket& p)
{
    CmdResponse::loadFromNetPack(p);
    p >> m_giver >> m_receiver;
}
