/*
 * Carries chat between the client and its two servers. Outgoing text becomes a request on the
 * lobby or the game server session, or a guild operation, depending on the channel. Incoming
 * responses are unpacked, handed by each session to its observer, and reach the client's methods
 * of the same names, which fill in missing names, split off system messages and lobby invite
 * replies, and fan the rest out to the registered observers. Each pack and load pair must keep the
 * same field order, since the stream is read back by position.
 */
#include "vkrn_client/Chat.h"

#include "base/thread/Logger.h"
#include "base/utils/StringUtils.h"
#include "vkrn_client/GameServerSession.h"
#include "vkrn_client/GuildOperations.h"
#include "vkrn_client/LobbySession.h"
#include "vkrn_client/User.h"
#include "vkrn_client/vkrn_client.h"

#include <cstring>

void CLChatRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_type << m_receiver << m_channel << m_text;
}

void CLChatRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_type >> m_receiver >> m_channel >> m_text;
}

void CLChatRespone::toNetPack(INetPacket& p) const
{
    CmdResponse::toNetPack(p);
    p << m_type << m_channel << m_gameId << m_sender << m_senderName << m_receiver << m_receiverName << m_text;
}

void CLChatRespone::loadFromNetPack(INetPacket& p)
{
    CmdResponse::loadFromNetPack(p);
    p >> m_type >> m_channel >> m_gameId >> m_sender >> m_senderName >> m_receiver >> m_receiverName >> m_text;
}

// The game server's form has no game id between channel and sender, so the two response layouts
// are not interchangeable.
void CGChatRespone::toNetPack(INetPacket& p) const
{
    CmdResponse::toNetPack(p);
    p << m_type << m_channel << m_sender << m_senderName << m_receiver << m_receiverName << m_text;
}

void CGChatRespone::loadFromNetPack(INetPacket& p)
{
    CmdResponse::loadFromNetPack(p);
    p >> m_type >> m_channel >> m_sender >> m_senderName >> m_receiver >> m_receiverName >> m_text;
}

namespace vkrn {

namespace {

const char* Text(const char* s) { return s ? s : ""; }

bool IsSystemChannel(uint32_t channel)
{
    return channel == MESSAGE_CHANNEL_SYSTEM || channel == MESSAGE_CHANNEL_SYSTEM2;
}

// The given name, or the id's default name kept in `holder`.
const char* NameOrDefault(const char* name, const _UserId& id, kqv::string_t<32>& holder)
{
    // An empty name counts as missing, just like null. The result may point into holder, so holder
    // must outlive every use of it.
    if (name && *name)
        return name;
    holder = User::GetDefaultUserName(id);
    return holder.c_str();
}

} // namespace

int LobbySession::HandleChat(const CLChatRespone& msg)
{
    // The name and text pointers belong to msg and are good only during this call.
    if (m_observer)
        m_observer->OnLobbyChatMsg(msg.m_errCode, static_cast<MESSAGE_TYPE>(msg.m_type), msg.m_channel, msg.m_gameId,
                                   msg.m_sender, msg.m_senderName.c_str(), msg.m_receiver,
                                   msg.m_receiverName.c_str(), msg.m_text.c_str());
    return 0;
}

// Returns 1 when the session took the request and 0 otherwise; 1 does not mean that the receiver
// got the text.
int vkrn_client::Chat(const _UserId& to, const char* text)
{
    if (!m_lobby)
        return 0;
    CLChatRequest req;
    req.m_type = MESSAGE_TYPE_NORMAL;
    req.m_channel = MESSAGE_CHANNEL_PRIVATE;
    req.m_receiver = to;
    req.m_text = Text(text);
    return m_lobby->SendCmd(req) ? 1 : 0;
}

int vkrn_client::ChatInChannel(MESSAGE_CHANNEL channel, const char* text)
{
    // Room chat is settled before the lobby check because it needs only the game server session.
    if (channel == MESSAGE_CHANNEL_ROOM) {
        if (!m_game_server)
            return 0;
        CGChatRequest req;
        req.m_type = MESSAGE_TYPE_NORMAL;
        req.m_channel = MESSAGE_CHANNEL_ROOM;
        req.m_text = Text(text);
        return m_game_server->SendCmd(req) ? 1 : 0;
    }
    if (!m_lobby)
        return 0;
    // Tested after the lobby check, so guild chat without a lobby also returns 0.
    if (channel == MESSAGE_CHANNEL_GUILD)
        return ChatInGuild(text);
    CLChatRequest req;
    req.m_type = MESSAGE_TYPE_NORMAL;
    req.m_channel = channel;
    req.m_text = Text(text);
    return m_lobby->SendCmd(req) ? 1 : 0;
}

int vkrn_client::ChatInGuild(const char* text) { return SendGuildOperation(GUILD_OP_CHAT, _UserId(), 0, 0, text); }

void vkrn_client::OnLobbyChatMsg(int result, MESSAGE_TYPE type, uint32_t channel, uint32_t gameId,
                                 const _UserId& sender, const char* senderName, const _UserId& receiver,
                                 const char* receiverName, const char* text)
{
    kqv::string_t<32> receiverHolder;
    const char* rname = NameOrDefault(receiverName, receiver, receiverHolder);
    const char* t = Text(text);
    // Tested before the command type, so a command on a system channel is shown as text and not
    // parsed. The sender is not passed on.
    if (IsSystemChannel(channel)) {
        FanOut([&](KQVPlusObserver& o) { o.OnSysMsg(type, receiver, rname, t); });
        return;
    }
    // A holder of its own: sharing the receiver's would overwrite the default name rname may point
    // to.
    kqv::string_t<32> senderHolder;
    const char* sname = NameOrDefault(senderName, sender, senderHolder);
    // Only the first field picks the action: "iry|7" splits into "iry" and "7" and reports an
    // accepted invite, "irn" a declined one. The game id comes from the message, not from the
    // text. Commands end here, unknown tags included, so none shows up as chat.
    if (type == MESSAGE_TYPE_COMMAND) {
        std::vector<kqv::string_t<32>> fields = SplitString(t, '|');
        if (fields.empty())
            return;
        const kqv::string_t<32>& tag = fields.front();
        if (tag == "gsi" || tag == "i")
            LOG_E("OnLobbyChatMsg(): OnLobbyInvite not support now!\n");
        else if (tag == "iry")
            OnLobbyInviteReply(result, sender, sname, receiver, rname, gameId, true);
        else if (tag == "irn")
            OnLobbyInviteReply(result, sender, sname, receiver, rname, gameId, false);
        return;
    }
    FanOut([&](KQVPlusObserver& o) { o.OnChatMsg(result, type, channel, gameId, sender, sname, receiver, rname, t); });
}

void vkrn_client::OnGSChatMsg(int result, MESSAGE_TYPE type, uint32_t channel, const _UserId& sender,
                              const char* senderName, const _UserId& receiver, const char* receiverName,
                              const char* text)
{
    // Messages that still arrive once the client has stopped are dropped before any observer hears
    // of them.
    if (m_client_state == CLIENT_STOPPED)
        return;
    kqv::string_t<32> receiverHolder;
    const char* rname = NameOrDefault(receiverName, receiver, receiverHolder);
    const char* t = Text(text);
    if (IsSystemChannel(channel)) {
        FanOut([&](KQVPlusObserver& o) { o.OnSysMsg(type, receiver, rname, t); });
        return;
    }
    kqv::string_t<32> senderHolder;
    const char* sname = NameOrDefault(senderName, sender, senderHolder);
    // The response carries no game id, so it is taken from s_ggi, once, and every observer gets
    // the same value. Commands are not parsed on this path; they go out with their type.
    uint32_t gameId = s_ggi;
    FanOut([&](KQVPlusObserver& o) { o.OnChatMsg(result, type, channel, gameId, sender, sname, receiver, rname, t); });
}

} // namespace vkrn

namespace vkrn {

int GameServerSession::HandleChat(const CGChatRespone& msg)
{
    if (m_observer)
        m_observer->OnGSChatMsg(msg.m_errCode, static_cast<MESSAGE_TYPE>(msg.m_type), msg.m_channel, msg.m_sender,
                                msg.m_senderName.c_str(), msg.m_receiver, msg.m_receiverName.c_str(),
                                msg.m_text.c_str());
    return 0;
}

} // namespace vkrn
