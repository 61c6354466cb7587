/*
 * Turns the game mode messages into packet bytes and back. Each toNetPack lets its base class
 * write first and then streams its own fields; the matching loadFromNetPack repeats the same steps
 * with the direction reversed. No field names are written here, so the order of the fields is the
 * format, and a change on one side has to be made on the other. Three messages go beyond plain
 * streaming: the enter reply has an optional tail, the team status depends on its kind, and
 * character data is a counted run of raw bytes.
 */
#include "vkrn_client/GameModeMessages.h"

#include "base/thread/Logger.h"

void CTEnterGameModeRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_member << m_game;
}
void CTEnterGameModeRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_member >> m_game;
}

void CTLeaveGameModeRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_userId << m_game;
}
void CTLeaveGameModeRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_userId >> m_game;
}

// Serves every type derived from CTUserIdRequest; those types differ in their opcode alone.
void CTUserIdRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_userId;
}
void CTUserIdRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_userId;
}

void CTQueryGameModeUserCountResponse::toNetPack(INetPacket& p) const
{
    CmdResponse::toNetPack(p);
    p << m_counts;
}
void CTQueryGameModeUserCountResponse::loadFromNetPack(INetPacket& p)
{
    CmdResponse::loadFromNetPack(p);
    p >> m_counts;
}

void TCUpdateGameModeInfoRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_game << m_users << m_first << m_second;
}
void TCUpdateGameModeInfoRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_game >> m_users >> m_first >> m_second;
}

void CTChangeGameModeRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_userId << m_game;
}
void CTChangeGameModeRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_userId >> m_game;
}

void TCGameModeChanged::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_game;
}
void TCGameModeChanged::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_game;
}

void CTStartMatchingRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_member << m_game << m_flag;
}
void CTStartMatchingRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_member >> m_game >> m_flag;
}

// The base writes its part first because this push is built as a CmdResponse. The three fields
// after it are read without a check for remaining bytes, so a sender has to write them even when
// the result is an error.
void TCExistsUnfinishedGame::toNetPack(INetPacket& p) const
{
    CmdResponse::toNetPack(p);
    p << m_game << m_teams << m_room;
}
void TCExistsUnfinishedGame::loadFromNetPack(INetPacket& p)
{
    CmdResponse::loadFromNetPack(p);
    p >> m_game >> m_teams >> m_room;
}

void CTResumeUnfinishedGameRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_userId << m_game << m_roomId;
}
void CTResumeUnfinishedGameRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_userId >> m_game >> m_roomId;
}

void LCUpdateUserGameAttrs::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_userId << m_attrs;
}
void LCUpdateUserGameAttrs::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_userId >> m_attrs;
}

void TCNotificationRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_userId << m_first << m_type << m_attrs;
}
void TCNotificationRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_userId >> m_first >> m_type >> m_attrs;
}

void CTEnterGameModeResponse::toNetPack(INetPacket& p) const
{
    CmdResponse::toNetPack(p);
    p << m_game << m_attrs;
}
void CTEnterGameModeResponse::loadFromNetPack(INetPacket& p)
{
    CmdResponse::loadFromNetPack(p);
    // The reply may end after the result, which leaves both members as they were constructed. If
    // it ends after the game, this test passes, the next one fails and only m_attrs keeps its
    // default.
    if (p.Remaining() > 0)
        p >> m_game;
    // The attributes are known by position alone, so they cannot be sent without the game before
    // them.
    if (p.Remaining() > 0)
        p >> m_attrs;
}

void TCTeamStatusChanged::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_kind;
    // The kind decides what follows. Kind 5 with result 0 gives kind, result and teams; kind 5
    // with result 2 stops after the result.
    switch (m_kind) {
    case KIND_MATCHING:
    case KIND_MATCHING_2:
        p << m_value;
        break;
    case KIND_MATCH_RESULT:
        p << m_result;
        if (m_result == 0)
            p << m_teams;
        break;
    case KIND_ROOM_RESULT:
        p << m_result;
        if (m_result == 0)
            p << m_room;
        break;
    // A kind not listed is sent as the bare kind byte.
    default:
        break;
    }
}
void TCTeamStatusChanged::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_kind;
    // Has to branch exactly as toNetPack does. Members that do not belong to the kind are left
    // untouched, so they mean nothing to a reader.
    switch (m_kind) {
    case KIND_MATCHING:
    case KIND_MATCHING_2:
        p >> m_value;
        break;
    case KIND_MATCH_RESULT:
        p >> m_result;
        if (m_result == 0)
            p >> m_teams;
        break;
    case KIND_ROOM_RESULT:
        p >> m_result;
        if (m_result == 0)
            p >> m_room;
        break;
    // An unknown kind is not an error: its body stays unread, and HandleTeamStatusChanged ignores
    // the message.
    default:
        break;
    }
}

void CmdTCUpdateCharacterDataRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    // The size goes ahead of the bytes and has to match the 32-bit count that loadFromNetPack
    // reads.
    p << m_userId << m_attrs << m_data.Size();
    if (m_data.Size() > 0)
        p.Append(m_data.Data(), m_data.Size());
}
void CmdTCUpdateCharacterDataRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_userId >> m_attrs;
    uint32_t n = 0;
    p >> n;
    if (n == 0)
        return;
    // A count beyond the packet would only make room for bytes that never came.
    if (n > p.Remaining()) {
        LOG_W("CmdTCUpdateCharacterDataRequest: %u data bytes announced, %u present\n", n, p.Remaining());
        // With 100 bytes announced and 40 present, the packet is marked as failed and m_data gets
        // nothing, not a shortened copy.
        p.MarkReadFailed();
        return;
    }
    // Append adds behind what the buffer already holds, so load into a fresh message.
    m_data.Append(p.ReadPtr(), n);
    // The bytes were taken through a raw pointer, so the read position has to be moved past them
    // by hand.
    p.Skip(n);
}
