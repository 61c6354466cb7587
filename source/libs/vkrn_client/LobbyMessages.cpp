/*
 * Writes and reads the bodies of the lobby session's messages. Each pair of methods handles the
 * base part first and then streams its own members, and the read side takes them in the order and
 * with the types the write side used. The bodies name no field, so a member added, dropped or
 * moved on one side alone shifts what is read after it.
 */
#include "vkrn_client/LobbyMessages.h"

void CLKeepAliveRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_time;
}
void CLKeepAliveRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_time;
}

// The base call goes to Cmd, not to CmdResponse, although the struct derives from the latter: this
// body has no result in front. With one written here, the reader would take the result for the
// time.
void CLKeepAliveReply::toNetPack(INetPacket& p) const
{
    Cmd::toNetPack(p);
    p << m_time;
}
void CLKeepAliveReply::loadFromNetPack(INetPacket& p)
{
    Cmd::loadFromNetPack(p);
    p >> m_time;
}

void CLRegisterRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_deviceSN << m_language << m_ggi << m_empty1 << m_empty2 << m_deviceTime << m_clientType << m_saleChannel
      << m_macAddress;
}
void CLRegisterRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_deviceSN >> m_language >> m_ggi >> m_empty1 >> m_empty2 >> m_deviceTime >> m_clientType >> m_saleChannel >>
        m_macAddress;
}

void CLRegisterReply::toNetPack(INetPacket& p) const
{
    CmdResponse::toNetPack(p);
    p << m_userId << m_secret << m_deviceSN;
}
void CLRegisterReply::loadFromNetPack(INetPacket& p)
{
    CmdResponse::loadFromNetPack(p);
    p >> m_userId >> m_secret;
    // The serial is read only when bytes are left, so a reply that ends after the secret is still
    // accepted and m_deviceSN stays as it was, empty in a fresh object. It must remain the last
    // field, since an optional field in the middle could not be told from the one after it.
    if (p.Remaining() > 0)
        p >> m_deviceSN;
}

void CLLoginRequest0::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_account << m_userId << m_ggi << m_version << m_clientType;
}
void CLLoginRequest0::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_account >> m_userId >> m_ggi >> m_version >> m_clientType;
}

void CLLoginReply0::toNetPack(INetPacket& p) const
{
    CmdResponse::toNetPack(p);
    p << m_challenge << m_userId;
}
void CLLoginReply0::loadFromNetPack(INetPacket& p)
{
    CmdResponse::loadFromNetPack(p);
    p >> m_challenge >> m_userId;
}

void CLLoginRequest1::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_proof << m_deviceToken << m_language << m_deviceSN << m_machineName << m_macAddress << m_saleChannel
      << m_idfa << m_openUdid << m_one;
}
void CLLoginRequest1::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_proof >> m_deviceToken >> m_language >> m_deviceSN >> m_machineName >> m_macAddress >> m_saleChannel >>
        m_idfa >> m_openUdid >> m_one;
}

void CLLoginReply1::toNetPack(INetPacket& p) const
{
    CmdResponse::toNetPack(p);
    p << m_text1 << m_text2 << m_account << m_userId << m_portrait << m_nickname << m_deviceSN << m_value;
}
void CLLoginReply1::loadFromNetPack(INetPacket& p)
{
    CmdResponse::loadFromNetPack(p);
    p >> m_text1 >> m_text2 >> m_account >> m_userId >> m_portrait >> m_nickname >> m_deviceSN >> m_value;
}

void CLLogoutRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_value;
}
void CLLogoutRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_value;
}

void CmdLCPushKickoutRequest::toNetPack(INetPacket& p) const
{
    // A push from the server, but it goes through CmdResponse, so the leading result is on the
    // wire; HandleKickout passes it on as the reason.
    CmdResponse::toNetPack(p);
    p << m_kickip;
}
void CmdLCPushKickoutRequest::loadFromNetPack(INetPacket& p)
{
    CmdResponse::loadFromNetPack(p);
    p >> m_kickip;
}

void CLRefreshUserInfoRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_mask;
}
void CLRefreshUserInfoRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_mask;
}

void CLJoinRoomRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_roomId << m_role << m_flag << m_joinKey;
}
void CLJoinRoomRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_roomId >> m_role >> m_flag >> m_joinKey;
}

void CLJoinRoomReply::toNetPack(INetPacket& p) const
{
    CmdResponse::toNetPack(p);
    // The room goes last although CLJoinRoomReply declares it first; the wire order is set here,
    // not by the struct.
    p << m_gameServerDomain << m_gameServerPort << m_gameServerKey << m_room;
}
void CLJoinRoomReply::loadFromNetPack(INetPacket& p)
{
    CmdResponse::loadFromNetPack(p);
    p >> m_gameServerDomain >> m_gameServerPort >> m_gameServerKey >> m_room;
}

void CLLeaveRoomRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_roomId;
}
void CLLeaveRoomRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_roomId;
}
