/*
 * Packs the game name, push and flower messages and carries them from LobbySession through
 * vkrn_client to its observers. RequestGameNames asks for the product list, and its reply fills
 * m_game_names, which GetGameName and GetGameIcon then read. Until that reply has come, both
 * lookups return their fallback text. The name list is kept in the client and not announced to
 * observers, whereas flower and mail events are passed on.
 */
#include "vkrn_client/GameNames.h"

#include "vkrn_client/LobbySession.h"
#include "vkrn_client/UserCache.h"
#include "vkrn_client/vkrn_client.h"

void GameProductInfo::pack(IStreamBuffer& b) const
{
    // The record is framed so that unpack can find its end without knowing every field in it.
    b.BeginRecord();
    b << game_id << icon << name;
    b.EndRecord();
}

void GameProductInfo::unpack(IStreamBuffer& b)
{
    uint32_t end = b.ReadRecordEnd();
    b >> game_id >> icon >> name;
    // Jumps to the end noted at the start, so extra fields at the tail of a record do not shift
    // the next one.
    b.SkipTo(end);
}

void CLGetGameNameRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_language;
}

void CLGetGameNameRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_language;
}

void CLGetGameNameRespone::toNetPack(INetPacket& p) const
{
    CmdResponse::toNetPack(p);
    p << m_products;
}

void CLGetGameNameRespone::loadFromNetPack(INetPacket& p)
{
    CmdResponse::loadFromNetPack(p);
    p >> m_products;
}

void LCPushMessageRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_value;
}

void LCPushMessageRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_value;
}

void CmdLCSendFlowerMessage::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    // The flag stands before the names here, while the observer call takes it after the totals;
    // only loadFromNetPack has to match this order.
    p << m_user1 << m_user2 << m_count << m_effectFlag << m_name1 << m_name2 << m_flowerTotal << m_effect;
}

void CmdLCSendFlowerMessage::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_user1 >> m_user2 >> m_count >> m_effectFlag >> m_name1 >> m_name2 >> m_flowerTotal;
    // The effect text is an optional tail. A packet that ends at the total is still complete and
    // leaves m_effect as constructed.
    if (p.Remaining() > 0)
        p >> m_effect;
}

namespace vkrn {

int LobbySession::HandleGetGameNameListRet(const CLGetGameNameRespone& msg)
{
    if (m_observer)
        m_observer->OnLobbyGetGameNameListRet(msg.m_errCode, msg.m_products);
    return 0;
}

// The value is read and dropped.
int LobbySession::HandlePushMessage(const LCPushMessageRequest&) { return 0; }

int LobbySession::HandleSendFlowerMessage(const CmdLCSendFlowerMessage& msg)
{
    // The pointers refer to strings inside the message, so an observer that needs them after the
    // call has to copy them.
    if (m_observer)
        m_observer->OnLobbySendFlowerMessage(msg.m_user1, msg.m_name1.c_str(), msg.m_user2, msg.m_name2.c_str(),
                                             msg.m_count, msg.m_flowerTotal, msg.m_effectFlag, msg.m_effect.c_str());
    return 0;
}

int vkrn_client::RequestGameNames()
{
    if (!m_lobby)
        return 0;
    CLGetGameNameRequest req;
    // The replies are stored by game id alone, so names fetched after a language change replace
    // the earlier ones.
    req.m_language = s_language;
    return m_lobby->SendCmd(req) ? 1 : 0;
}

void vkrn_client::OnLobbyGetGameNameListRet(int result, const std::vector<GameProductInfo>& products)
{
    // A failed reply leaves the names already known in place.
    if (result != 0)
        return;
    // Merges instead of replacing: games absent from this reply keep their entry, and for an id
    // listed twice the last one counts.
    for (const GameProductInfo& p : products)
        m_game_names[p.game_id] = p;
}

const char* vkrn_client::GetGameName(unsigned int gameId) const
{
    auto it = m_game_names.find(gameId);
    // The pointer leads into the stored entry, and a later name list may overwrite that text, so
    // copy it to keep it.
    return it == m_game_names.end() ? "unknown game" : it->second.name.c_str();
}

const char* vkrn_client::GetGameIcon(unsigned int gameId) const
{
    auto it = m_game_names.find(gameId);
    return it == m_game_names.end() ? "" : it->second.icon.c_str();
}

void vkrn_client::OnLobbySendFlowerMessage(const _UserId& user1, const char* name1, const _UserId& user2,
                                           const char* name2, uint32_t count, uint32_t flowerTotal,
                                           uint32_t effectFlag, const char* effect)
{
    User* user = m_user_cache._GetUser(user1);
    // Only a cached sender is updated, and a total of 0 is not applied. It happens before the
    // callbacks, so observers already see the new total.
    if (user && flowerTotal != 0)
        user->UpdateFlower(flowerTotal);
    // Null texts are replaced here, so observers can use all three pointers without a check.
    const char* n1 = name1 ? name1 : "";
    const char* n2 = name2 ? name2 : "";
    const char* e = effect ? effect : "";
    FanOut([&](KQVPlusObserver& o) { o.OnSendFlowerMessage(user1, n1, user2, n2, count, flowerTotal, effectFlag, e); });
}

void vkrn_client::OnLobbySendFlowerRet(int result)
{
    FanOut([&](KQVPlusObserver& o) { o.OnSendFlowerRet(result); });
}

void vkrn_client::OnLobbyNewMailNotify(const _UserId& sender, uint32_t count)
{
    FanOut([&](KQVPlusObserver& o) { o.OnNewMailNotify(sender, count); });
}

} // namespace vkrn
