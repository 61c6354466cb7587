/*
 * Writes and reads the bodies of the team messages. Each method first lets its base class,
 * CmdRequest or CmdResponse, handle the common part and then streams its own fields. A reader must
 * take the fields in the order its writer put them, so a change to one method of a pair needs the
 * same change in the other, and in the peer that shares the layout.
 */
#include "vkrn_client/TeamMessages.h"

void CTTeamInviteRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_teamId << m_inviter << m_invitee << m_game;
}
void CTTeamInviteRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_teamId >> m_inviter >> m_invitee >> m_game;
}

void CTTeamInviteResponse::toNetPack(INetPacket& p) const
{
    CmdResponse::toNetPack(p);
    p << m_invitee;
}
void CTTeamInviteResponse::loadFromNetPack(INetPacket& p)
{
    CmdResponse::loadFromNetPack(p);
    p >> m_invitee;
}

void CTTeamInviteReply::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    // The three bytes at the end have the same type, so swapping two of them would still parse and
    // would only mix up their meaning.
    p << m_inviter << m_replier << m_accept << m_needAck << m_reason;
}
void CTTeamInviteReply::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_inviter >> m_replier >> m_accept >> m_needAck >> m_reason;
}

void CTTeamInviteAck::toNetPack(INetPacket& p) const
{
    CmdResponse::toNetPack(p);
    // Inviter and replier are both TeamMemberInfo, so only their order tells them apart.
    p << m_inviter << m_replier << m_game;
}
void CTTeamInviteAck::loadFromNetPack(INetPacket& p)
{
    CmdResponse::loadFromNetPack(p);
    p >> m_inviter >> m_replier >> m_game;
}

void TCTeamUpdate::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_team;
}
void TCTeamUpdate::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_team;
}

void TCUserJoinTeam::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_member;
}
void TCUserJoinTeam::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_member;
}

void CTLeaveTeamRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_userId << m_name << m_teamId;
}
void CTLeaveTeamRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_userId >> m_name >> m_teamId;
}

void TCUserLeaveTeam::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_userId << m_reason;
}
void TCUserLeaveTeam::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_userId >> m_reason;
}

void CTKickoutTeamMemberRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    // Two user ids in a row: the leader who asks comes first, the member to remove second.
    p << m_leader << m_member;
}
void CTKickoutTeamMemberRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_leader >> m_member;
}

void CTChangeTeamLeaderResponse::toNetPack(INetPacket& p) const
{
    CmdResponse::toNetPack(p);
    p << m_userId;
}
void CTChangeTeamLeaderResponse::loadFromNetPack(INetPacket& p)
{
    CmdResponse::loadFromNetPack(p);
    p >> m_userId;
}

void TCTeamLeaderChanged::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_leader;
}
void TCTeamLeaderChanged::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_leader;
}

void TCTeamMemberStatusChanged::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_userId << m_status;
}
void TCTeamMemberStatusChanged::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_userId >> m_status;
}

void TCQueryTeamInfoResponse::toNetPack(INetPacket& p) const
{
    CmdResponse::toNetPack(p);
    p << m_userId << m_team << m_game;
}
void TCQueryTeamInfoResponse::loadFromNetPack(INetPacket& p)
{
    CmdResponse::loadFromNetPack(p);
    p >> m_userId >> m_team >> m_game;
}

void CTTeamInviteReplyResponse::toNetPack(INetPacket& p) const
{
    CmdResponse::toNetPack(p);
    // The writer puts the game in every time, although the reader accepts a message without it.
    p << m_inviter << m_accept << m_game;
}
void CTTeamInviteReplyResponse::loadFromNetPack(INetPacket& p)
{
    CmdResponse::loadFromNetPack(p);
    p >> m_inviter >> m_accept;
    // A message may end after the accept byte. Reading on would then run past its data, so m_game
    // keeps the value it had before. This test works only while the game is the last field.
    if (p.Remaining() > 0)
        p >> m_game;
}
