/*
 * Reads and writes the lobby messages about users and guilds and routes the incoming ones to the
 * lobby session's observer. Each message handles its base part first and then its own fields, in
 * the same order in both directions, since the stream carries no field names.
 * InstallUserHandlers() ties an operation code to a handler that decodes the packet and calls the
 * matching observer method.
 */
#include "vkrn_client/UserMessages.h"

#include "vkrn_client/LobbySession.h"

namespace {

// Decodes an M and hands it to the lobby session's observer.
template <class M>
class ObserverHandler : public SessionHandler {
public:
    using Deliver = void (*)(vkrn::LobbyObserver&, const M&);
    // A plain function pointer, so the lambdas passed in cannot capture; what they need comes
    // through the two arguments.
    explicit ObserverHandler(Deliver d) : m_deliver(d) {}
    int Execute(NetPacketProcessor* processor, INetPacket& packet) override
    {
        // Lives for this one call, so references and text pointers handed to the observer end with
        // it.
        M message;
        // A packet that fails to decode is reported as an error and never reaches the observer.
        if (!DecodeMessage(message, packet))
            return HANDLE_ERROR;
        auto* session = static_cast<vkrn::LobbySession*>(processor);
        // With no observer the message is dropped and still counts as handled.
        if (session && session->GetObserver())
            m_deliver(*session->GetObserver(), message);
        return 0;
    }

private:
    Deliver m_deliver;
};

template <class M>
void Replace(uint16_t op, typename ObserverHandler<M>::Deliver deliver)
{
    SessionHandlerMap& table = vkrn::LobbySession::_handlers;
    auto it = table.find(op);
    if (it != table.end()) {
        // The table holds raw pointers, so erasing the entry alone would leak the old handler.
        delete it->second;
        table.erase(it);
    }
    table[op] = new ObserverHandler<M>(deliver);
}

} // namespace

void CLGetUserInfoRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_userId;
}

void CLGetUserInfoRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_userId;
}

void CLGetUserInfoRespone::toNetPack(INetPacket& p) const
{
    CmdResponse::toNetPack(p);
    // The two words are unused but must keep their place, or the record after them would be read
    // from the wrong offset.
    p << m_word1 << m_word2 << m_info;
}

void CLGetUserInfoRespone::loadFromNetPack(INetPacket& p)
{
    CmdResponse::loadFromNetPack(p);
    p >> m_word1 >> m_word2 >> m_info;
}

void CLRefreshUserInfoRespone::toNetPack(INetPacket& p) const
{
    CmdResponse::toNetPack(p);
    // m_a4 travels after the two strings, apart from the other amounts.
    p << m_userId << m_mask << m_a1 << m_a2 << m_a3 << m_name << m_portrait << m_a4 << m_gender << m_state
      << m_flowers;
}

void CLRefreshUserInfoRespone::loadFromNetPack(INetPacket& p)
{
    CmdResponse::loadFromNetPack(p);
    p >> m_userId >> m_mask >> m_a1 >> m_a2 >> m_a3 >> m_name >> m_portrait >> m_a4;
    // Older lobbies end the reply here or within the trailing fields; a missing one is not a cut-off.
    if (p.Remaining() >= sizeof(m_gender))
        p >> m_gender;
    // Each test looks at what is left after the field before it. With 3 bytes left after m_a4,
    // gender and state are read, and the last byte is too short for m_flowers, which keeps its 0.
    if (p.Remaining() >= sizeof(m_state))
        p >> m_state;
    if (p.Remaining() >= sizeof(m_flowers))
        p >> m_flowers;
}

void TCUpdateUserInfo::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_info << m_mask;
}

void TCUpdateUserInfo::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_info;
    // Without a mask on the wire m_mask keeps its value, 0 in a new message, which selects no
    // fields.
    if (p.Remaining() > 0)
        p >> m_mask;
}

void CLGetGuildInfoRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_guildId;
}

void CLGetGuildInfoRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_guildId;
}

void CLGetGuildInfoRespone::toNetPack(INetPacket& p) const
{
    CmdResponse::toNetPack(p);
    p << m_guild;
}

void CLGetGuildInfoRespone::loadFromNetPack(INetPacket& p)
{
    CmdResponse::loadFromNetPack(p);
    p >> m_guild;
}

namespace vkrn {

void InstallUserHandlers()
{
    // The observer takes its arguments in another order than the wire: mask before id, and m_a4
    // ahead of the strings.
    Replace<CLRefreshUserInfoRespone>(OP_LC_REFRESH_USER_INFO_RET, [](LobbyObserver& o, const CLRefreshUserInfoRespone& m) {
        o.OnLobbyRefreshUserInfoRet(m.m_errCode, m.m_mask, m.m_userId, m.m_a1, m.m_a2, m.m_a3, m.m_a4,
                                    m.m_name.c_str(), m.m_portrait.c_str(), m.m_gender, m.m_state, m.m_flowers);
    });
    Replace<CLGetUserInfoRespone>(OP_LC_GET_USER_INFO_RET, [](LobbyObserver& o, const CLGetUserInfoRespone& m) {
        o.OnLobbyGetUserInfoRet(m.m_info);
    });
    Replace<TCUpdateUserInfo>(OP_TC_UPDATE_USER_INFO, [](LobbyObserver& o, const TCUpdateUserInfo& m) {
        o.OnLobbyUpdateUserInfo(m.m_info, m.m_mask);
    });
    Replace<CLGetGuildInfoRespone>(OP_LC_GET_GUILD_INFO_RET, [](LobbyObserver& o, const CLGetGuildInfoRespone& m) {
        o.OnLobbyGetGuildInfoRet(m.m_guild);
    });
}

} // namespace vkrn
