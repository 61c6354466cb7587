/*
 * Writes and reads the bodies of the room messages. Each toNetPack puts out the base class part
 * first and then the message's own fields, and the matching loadFromNetPack takes them back in the
 * same order. That order is the contract with the peer, so a field moved in one method has to move
 * in the other too. Only the lobby's invitation may end early when read.
 */
#include "vkrn_client/RoomMessages.h"

void CLSearchRoomRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    // The attributes go between start and count, so the two numbers are not neighbours on the
    // wire.
    p << m_start << m_attrs << m_count << m_tag;
}
void CLSearchRoomRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_start >> m_attrs >> m_count >> m_tag;
}

void CLSearchRoomReply::toNetPack(INetPacket& p) const
{
    CmdResponse::toNetPack(p);
    p << m_roomList << m_tag;
}
void CLSearchRoomReply::loadFromNetPack(INetPacket& p)
{
    CmdResponse::loadFromNetPack(p);
    // The tag follows the list, so a reply that breaks off inside the list never yields it. This
    // is why LobbySession fails the last search sent when a reply cannot be read.
    p >> m_roomList >> m_tag;
}

void CLGetLocationByUserRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_users << m_tag << m_one;
}
void CLGetLocationByUserRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_users >> m_tag >> m_one;
}

void CLGetLocationByUserNameRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_names << m_tag << m_one;
}
void CLGetLocationByUserNameRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_names >> m_tag >> m_one;
}

void CLGetLocationByUserReply::toNetPack(INetPacket& p) const
{
    CmdResponse::toNetPack(p);
    p << m_locationList << m_tag;
}
void CLGetLocationByUserReply::loadFromNetPack(INetPacket& p)
{
    CmdResponse::loadFromNetPack(p);
    p >> m_locationList >> m_tag;
}

void LCUpdateRoom::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_roomId << m_flags;
}
void LCUpdateRoom::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_roomId >> m_flags;
}

void CLInvite::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_roomId << m_invitee << m_message;
}
void CLInvite::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_roomId >> m_invitee >> m_message;
}

void CLInviteResponse::toNetPack(INetPacket& p) const
{
    CmdResponse::toNetPack(p);
    p << m_gameId << m_unused << m_invitee << m_inviteeName << m_inviter << m_inviterName << m_message << m_type
      << m_joinKey << m_room;
}
void CLInviteResponse::loadFromNetPack(INetPacket& p)
{
    CmdResponse::loadFromNetPack(p);
    // m_unused must still be read, or m_invitee would start at the wrong place.
    p >> m_gameId >> m_unused >> m_invitee >> m_inviteeName >> m_inviter >> m_inviterName >> m_message >> m_type;
    // The join key and the room came later; older lobbies end here.
    if (p.Remaining() > 0)
        p >> m_joinKey;
    // Checked separately because a message may stop right after the join key. A skipped field
    // keeps its earlier value, which is the default only in a fresh object.
    if (p.Remaining() > 0)
        p >> m_room;
}

void CLInviteReply::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_inviter << m_accept;
}
void CLInviteReply::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_inviter >> m_accept;
}

void CLInviteReplyResponse::toNetPack(INetPacket& p) const
{
    CmdResponse::toNetPack(p);
    p << m_gameId << m_inviter << m_inviterName << m_invitee << m_inviteeName << m_accept;
}
void CLInviteReplyResponse::loadFromNetPack(INetPacket& p)
{
    CmdResponse::loadFromNetPack(p);
    // Inviter comes before invitee here, the reverse of CLInviteResponse. Both pairs have the same
    // types, so a swap would compile and mix up the users.
    p >> m_gameId >> m_inviter >> m_inviterName >> m_invitee >> m_inviteeName >> m_accept;
}

void CGUpdateRoomRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_roomId << m_what << m_value;
}
void CGUpdateRoomRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_roomId >> m_what >> m_value;
}
