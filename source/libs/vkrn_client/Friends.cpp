/*
 * Carries friend and black-list traffic from message bodies up to the application's observers.
 * Requests go from the facade through LobbySession to SendCmd, and a return of 1 means only that
 * SendCmd accepted them. The outcome comes later in a reply, which a Handle method passes to the
 * session's observer; the facade's OnLobby methods update the user cache and the id sets first and
 * then fan out to its own observers. m_friends and m_black_list hold ids only, so reading a user
 * takes both the set and the cache, and an id may be missing from the cache.
 */
#include "vkrn_client/Friends.h"

#include "base/thread/Logger.h"
#include "vkrn_client/GameServerSession.h"
#include "vkrn_client/GuildCache.h"
#include "vkrn_client/LobbySession.h"
#include "vkrn_client/UserCache.h"
#include "vkrn_client/vkrn_client.h"

// ---- messages ----

void CLAddFriendRequest::toNetPack(INetPacket& p) const
{
    // The base part goes first because it sets the opcode, and it stops on an opcode of 0. The
    // fields have no tags on the wire, so toNetPack and loadFromNetPack must list them in the same
    // order, here and in the messages below.
    CmdRequest::toNetPack(p);
    p << m_userId << m_blackList;
}

void CLAddFriendRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_userId >> m_blackList;
}

void CLAddFriendByNameRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_name << m_blackList;
}

void CLAddFriendByNameRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_name >> m_blackList;
}

void CLDelFriendRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_userId << m_blackList;
}

void CLDelFriendRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_userId >> m_blackList;
}

void CLAddFriendRespone::toNetPack(INetPacket& p) const
{
    // The base writes the result code ahead of these fields. The flag comes before the friend
    // here, while the delete reply puts the user id before the flag.
    CmdResponse::toNetPack(p);
    p << m_blackList << m_friend;
}

void CLAddFriendRespone::loadFromNetPack(INetPacket& p)
{
    CmdResponse::loadFromNetPack(p);
    p >> m_blackList >> m_friend;
}

void CLDelFriendRespone::toNetPack(INetPacket& p) const
{
    CmdResponse::toNetPack(p);
    p << m_userId << m_blackList;
}

void CLDelFriendRespone::loadFromNetPack(INetPacket& p)
{
    CmdResponse::loadFromNetPack(p);
    p >> m_userId >> m_blackList;
}

void CLGetFriendListRespone::toNetPack(INetPacket& p) const
{
    CmdResponse::toNetPack(p);
    p << m_friends << m_blackList;
}

void CLGetFriendListRespone::loadFromNetPack(INetPacket& p)
{
    CmdResponse::loadFromNetPack(p);
    p >> m_friends >> m_blackList;
}

void CLUpdateFriendRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    // The mask tells the receiver which parts of the friend record to take over; see the masked
    // UpdateUser.
    p << m_mask << m_friend;
}

void CLUpdateFriendRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_mask >> m_friend;
}

void CLAddFollowerRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_flag << m_friend;
}

void CLAddFollowerRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_flag >> m_friend;
}

void TCGetRecommendedFriend::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_userId << m_count;
}

void TCGetRecommendedFriend::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_userId >> m_count;
}

void TCGetRecommendedFriendRes::toNetPack(INetPacket& p) const
{
    // Packed as a request although it answers one: no result code is on the wire, so its handler
    // has none to pass on.
    CmdRequest::toNetPack(p);
    p << m_users;
}

void TCGetRecommendedFriendRes::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_users;
}

void TCUpdateFriendGuild::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_list;
}

void TCUpdateFriendGuild::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_list;
}

// Layout of one entry in the CGReportFriends list; pack and unpack must change together.
void GCFriend::pack(IStreamBuffer& b) const { b << m_userId << m_relation << m_intimacy; }

void GCFriend::unpack(IStreamBuffer& b) { b >> m_userId >> m_relation >> m_intimacy; }

void CGReportFriends::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_friends;
}

void CGReportFriends::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_friends;
}

namespace vkrn {

// ---- lobby session ----

int LobbySession::AddFriend(const _UserId& id, bool blackList)
{
    // The state is read once, so the value tested is also the value logged. The test relies on the
    // order of the states: those from LS_LOGGED_IN upwards may send.
    int st = m_state;
    if (st < LS_LOGGED_IN) {
        LOG_W("LobbySession::AddFriend(), error state[%d]\n", st);
        return 0;
    }
    CLAddFriendRequest req;
    req.m_userId = id;
    req.m_blackList = blackList ? 1 : 0;
    return SendCmd(req) ? 1 : 0;
}

int LobbySession::AddFriendByName(const char* name, bool blackList)
{
    int st = m_state;
    if (st < LS_LOGGED_IN) {
        LOG_W("LobbySession::AddFriendByName(), error state[%d]\n", st);
        return 0;
    }
    CLAddFriendByNameRequest req;
    // A null name is sent as an empty one.
    req.m_name = name ? name : "";
    req.m_blackList = blackList ? 1 : 0;
    return SendCmd(req) ? 1 : 0;
}

int LobbySession::DelFriend(const _UserId& id, bool blackList)
{
    int st = m_state;
    if (st < LS_LOGGED_IN) {
        LOG_W("LobbySession::DelFriend(), error state[%d]\n", st);
        return 0;
    }
    CLDelFriendRequest req;
    req.m_userId = id;
    req.m_blackList = blackList ? 1 : 0;
    return SendCmd(req) ? 1 : 0;
}

int LobbySession::GetFriendList()
{
    int st = m_state;
    if (st < LS_LOGGED_IN) {
        LOG_W("LobbySession::GetFriendList(), error state[%d]\n", st);
        return 0;
    }
    CLGetFriendListRequest req;
    return SendCmd(req) ? 1 : 0;
}

int LobbySession::HandleAddFriendRet(const CLAddFriendRespone& msg)
{
    // Without an observer the reply is dropped. The flag travels as a number, and any value but 0
    // means the black list.
    if (m_observer)
        m_observer->OnLobbyAddFriendRet(msg.m_errCode, msg.m_friend, msg.m_blackList != 0);
    return 0;
}

int LobbySession::HandleDelFriendRet(const CLDelFriendRespone& msg)
{
    if (m_observer)
        m_observer->OnLobbyDelFriendRet(msg.m_errCode, msg.m_userId, msg.m_blackList != 0);
    return 0;
}

int LobbySession::HandleGetFriendListRet(const CLGetFriendListRespone& msg)
{
    if (m_observer)
        m_observer->OnLobbyGetFriendListRet(msg.m_errCode, msg.m_friends, msg.m_blackList);
    return 0;
}

int LobbySession::HandleUpdateFriend(const CLUpdateFriendRequest& msg)
{
    if (m_observer)
        m_observer->OnLobbyUpdateFriend(msg.m_friend, msg.m_mask);
    return 0;
}

int LobbySession::HandleAddFollower(const CLAddFollowerRequest& msg)
{
    if (m_observer)
        m_observer->OnLobbyAddFollower(msg.m_friend, msg.m_flag != 0);
    return 0;
}

int LobbySession::HandleRecommendedFriends(const TCGetRecommendedFriendRes& msg)
{
    if (m_observer)
        m_observer->OnLobbyRecommendedFriends(msg.m_users);
    return 0;
}

int LobbySession::HandleUpdateFriendGuild(const TCUpdateFriendGuild& msg)
{
    if (m_observer)
        m_observer->OnLobbyUpdateFriendGuild(msg.m_list);
    return 0;
}

// ---- user cache ----

User* UserCacheManager::UpdateUser(const FriendInfo_V3& f)
{
    User& target = Target(f.m_user.m_userId);
    // The record passed in may be the cached user's own base part, in which case there is nothing
    // to copy.
    if (&f.m_user != static_cast<const UserInfo_V2*>(&target))
        static_cast<UserInfo_V2&>(target) = f.m_user;
    target.m_gameId = static_cast<uint32_t>(f.m_gameId);
    target.m_relation = f.m_realFriend;
    target.m_intimacy = static_cast<uint32_t>(f.m_intimacy);
    // A full update replaces the friend text even with an empty one, unlike the masked update
    // below.
    target.m_friendText = f.m_text.str();
    target.Touch(CacheNowMS());
    // The guild cache may not exist; the user is updated all the same.
    if (GuildCacheManager* guilds = GuildCacheManager::s_instance.get())
        guilds->GetGuild(target.GetGuildId());
    return &target;
}

User* UserCacheManager::UpdateUser(const FriendInfo_V3& f, uint32_t mask)
{
    User& target = Target(f.m_user.m_userId);
    // UpdateInfo applies the mask to the basic user fields; the fields that only a friend record
    // has are handled here, one mask bit each.
    target.UpdateInfo(f.m_user, mask);
    if (mask & USER_MASK_RELATION)
        target.m_relation = f.m_realFriend;
    if (mask & USER_MASK_INTIMACY)
        target.m_intimacy = static_cast<uint32_t>(f.m_intimacy);
    if (mask & USER_MASK_GAME_ID)
        target.m_gameId = static_cast<uint32_t>(f.m_gameId);
    // No mask bit is tested for the text, so an empty text means unchanged and keeps the old one.
    if (!f.m_text.empty())
        target.m_friendText = f.m_text.str();
    target.Touch(CacheNowMS());
    // The mask bit alone is not enough: the guild is looked up only if this update really brings
    // the guild attribute.
    if ((mask & USER_MASK_GAME_ATTRS) && f.m_user.m_attrs.count(kGuildIdAttr))
        if (GuildCacheManager* guilds = GuildCacheManager::s_instance.get())
            guilds->GetGuild(target.GetGuildId());
    return &target;
}

// ---- facade ----

int vkrn_client::AddFriend(const _UserId& id, bool blackList)
{
    return m_lobby ? m_lobby->AddFriend(id, blackList) : 0;
}

int vkrn_client::AddFriendByName(const char* name, bool blackList)
{
    return m_lobby ? m_lobby->AddFriendByName(name, blackList) : 0;
}

int vkrn_client::DelFriend(const _UserId& id, bool blackList)
{
    return m_lobby ? m_lobby->DelFriend(id, blackList) : 0;
}

int vkrn_client::RequestRecommendedFriends(uint32_t count)
{
    if (!m_lobby)
        return 0;
    TCGetRecommendedFriend req;
    req.m_userId = m_cur_user.m_userId;
    req.m_count = count;
    return m_lobby->SendCmd(req) ? 1 : 0;
}

const User* vkrn_client::GetFriend(const _UserId& id) const
{
    // The set is asked first because the cache also holds users who are not friends, such as those
    // on the black list.
    return m_friends.count(id) ? m_user_cache.GetUser(id) : nullptr;
}

uint32_t vkrn_client::GetOnlineFriendCount() const
{
    uint32_t n = 0;
    for (const _UserId& id : m_friends) {
        const User* u = m_user_cache.GetUser(id);
        // Adds 1 for a cached user who is online, and 0 for one who is offline or not cached.
        n += u && u->IsOnline();
    }
    return n;
}

const User* vkrn_client::GetFriendByIndex(uint32_t index) const
{
    if (index >= m_friends.size())
        return nullptr;
    uint32_t online = GetOnlineFriendCount();
    // Online friends take the first indexes and offline ones follow, each group in id order. With
    // five friends, two of them online, index 1 is the second online friend, and index 3 becomes
    // position 1 among the offline ones. An index therefore holds only until someone's online
    // state or the list changes.
    bool wantOnline = index < online;
    uint32_t pos = wantOnline ? index : index - online;
    for (const _UserId& id : m_friends) {
        const User* u = m_user_cache.GetUser(id);
        if (!u || u->IsOnline() != wantOnline)
            continue;
        // Only friends of the wanted group count down the position. Friends not in the cache
        // belong to neither group, so the last indexes can give null.
        if (pos-- == 0)
            return u;
    }
    return nullptr;
}

const User* vkrn_client::GetBlackList(const _UserId& id) const
{
    return m_black_list.count(id) ? m_user_cache.GetUser(id) : nullptr;
}

const User* vkrn_client::GetBlackListByIndex(uint32_t index) const
{
    if (index >= m_black_list.size())
        return nullptr;
    for (const _UserId& id : m_black_list) {
        const User* u = m_user_cache.GetUser(id);
        // The user is tested before the countdown, so an entry missing from the cache does not use
        // up an index.
        if (u && index-- == 0)
            return u;
    }
    return nullptr;
}

void vkrn_client::OnLobbyGetFriendListRet(int result, const std::vector<FriendInfo_V3>& friends,
                                          const std::vector<IgnoreInfo>& blackList)
{
    // A failed request leaves both lists as they were.
    if (result != 0)
        return;
    // The reply is the whole list, not a change to it, so ids it no longer names must go.
    m_friends.clear();
    for (const FriendInfo_V3& f : friends) {
        m_user_cache.UpdateUser(f);
        m_friends.insert(f.m_user.m_userId);
    }
    m_black_list.clear();
    for (const IgnoreInfo& entry : blackList) {
        // A black-list entry brings only an id and a text, used as the name; the full update fills
        // the other fields from the defaults of this temporary record.
        FriendInfo_V3 f;
        f.m_user.m_userId = entry.m_userId;
        f.m_user.m_name = entry.m_text;
        m_user_cache.UpdateUser(f);
        m_black_list.insert(entry.m_userId);
    }
    FanOut([](KQVPlusObserver& o) { o.OnUserFriendsInfoUpdate(); });
}

void vkrn_client::OnLobbyAddFriendRet(int result, const FriendInfo_V3& f, bool blackList)
{
    if (result != 0) {
        // After a failure neither cache nor sets change. The observers get a temporary user with
        // id and name, valid only during the call.
        User temp;
        temp.m_userId = f.m_user.m_userId;
        temp.m_name = f.m_user.m_name;
        FanOut([&](KQVPlusObserver& o) { o.OnAddFriendRet(result, temp, blackList); });
        return;
    }
    User* user = m_user_cache.UpdateUser(f);
    const _UserId& id = f.m_user.m_userId;
    // Adding to one list takes the id off the other, so after this reply it is in just one of
    // them.
    if (blackList) {
        m_friends.erase(id);
        m_black_list.insert(id);
    } else {
        m_black_list.erase(id);
        m_friends.insert(id);
    }
    FanOut([&](KQVPlusObserver& o) { o.OnAddFriendRet(0, *user, blackList); });
}

void vkrn_client::OnLobbyDelFriendRet(int result, const _UserId& id, bool blackList)
{
    if (result != 0) {
        FanOut([&](KQVPlusObserver& o) { o.OnDelFriendRet(result, id, "", blackList); });
        return;
    }
    std::set<_UserId>& set = blackList ? m_black_list : m_friends;
    // The name is looked up before the id leaves the set and copied, so it lasts through the
    // callbacks. It stays empty for an id that was not in the set, and the observers are told all
    // the same.
    std::string name;
    if (set.count(id))
        if (const User* u = m_user_cache.GetUser(id))
            name = u->GetName();
    set.erase(id);
    FanOut([&](KQVPlusObserver& o) { o.OnDelFriendRet(0, id, name.c_str(), blackList); });
}

void vkrn_client::OnLobbyUpdateFriend(const FriendInfo_V3& f, uint32_t mask)
{
    const _UserId& id = f.m_user.m_userId;
    if (!m_friends.count(id))
        return;
    User* user = m_user_cache._GetUser(id);
    if (!user)
        return;
    // Must be read before UpdateUser, which overwrites the same cache entry; afterwards the change
    // could not be seen.
    bool wasOnline = user->IsOnline();
    user = m_user_cache.UpdateUser(f, mask);
    // An update with the state bit reports only a real change: offline to online calls
    // OnFriendOnline, while online to online calls nothing. The general notice below is for
    // updates without that bit.
    if (mask & USER_MASK_STATE) {
        bool online = user->IsOnline();
        std::string name = user->GetName();
        if (wasOnline && !online)
            FanOut([&](KQVPlusObserver& o) { o.OnFriendOffline(id, name.c_str()); });
        else if (!wasOnline && online)
            FanOut([&](KQVPlusObserver& o) { o.OnFriendOnline(id, name.c_str()); });
        return;
    }
    FanOut([](KQVPlusObserver& o) { o.OnUserFriendsInfoUpdate(); });
}

// Passes the notice on without touching the cache or the friend set.
void vkrn_client::OnLobbyAddFollower(const FriendInfo_V3& f, bool flag)
{
    FanOut([&](KQVPlusObserver& o) { o.OnAddFollowerNotify(f, flag); });
}

void vkrn_client::OnLobbyRecommendedFriends(const std::vector<UserInfo_V2>& users)
{
    FanOut([&](KQVPlusObserver& o) { o.OnRecommendedFriends(users); });
}

void vkrn_client::OnLobbyUpdateFriendGuild(const std::vector<FriendGuildInfo>& list)
{
    for (const FriendGuildInfo& entry : list) {
        // Only users already in the cache get the new guild id, friends or not; this message adds
        // no users.
        User* user = m_user_cache._GetUser(entry.m_userId);
        if (!user)
            continue;
        user->SetGuildId(static_cast<uint32_t>(entry.m_guildId));
        if (GuildCacheManager* guilds = GuildCacheManager::s_instance.get())
            guilds->GetGuild(static_cast<uint32_t>(entry.m_guildId));
    }
}

// Picks the room users who are in the friend set, in the cache and marked as real friends. If a
// room holds ids 1, 2 and 3, with 1 and 2 as friends and only 2 a real one, the report has one
// entry, for 2.
std::vector<GCFriend> vkrn_client::BuildFriendReport(const std::set<_UserId>& roomUsers) const
{
    std::vector<GCFriend> report;
    for (const _UserId& id : roomUsers) {
        if (!m_friends.count(id))
            continue;
        const User* u = m_user_cache.GetUser(id);
        if (!u || !u->IsRealFriend())
            continue;
        GCFriend entry;
        entry.m_userId = id;
        entry.m_relation = u->m_relation;
        entry.m_intimacy = u->m_intimacy;
        report.push_back(entry);
    }
    return report;
}

} // namespace vkrn

namespace vkrn {

int vkrn_client::SendFriendReport(const std::set<_UserId>& roomUsers, uint32_t roomFlags)
{
    // Bit 3 of the room's flag word: no report for this room.
    if (!m_game_server || (roomFlags & 8) != 0)
        return 0;
    // Reached with flags such as 4, but not with 12, which contains the 8. An empty report is not
    // sent, so a result of 0 can also mean that there was nothing to tell.
    CGReportFriends msg;
    msg.m_friends = BuildFriendReport(roomUsers);
    if (msg.m_friends.empty())
        return 0;
    return m_game_server->SendCmd(msg) ? 1 : 0;
}

} // namespace vkrn
