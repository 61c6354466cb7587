// Rooms: the lobby session's room requests and replies, and the facade's
// room operations, invitations and game-server room events.
#include "vkrn_client/GameServerSession.h"
#include "vkrn_client/LobbySession.h"
#include "vkrn_client/RoomMessages.h"
#include "vkrn_client/vkrn_client.h"

#include "vkrn_client/GuildCache.h"

#include "base/thread/Logger.h"

namespace vkrn {

namespace {
// Assigning a null char pointer to a std::string is undefined behaviour, so text that may be null
// passes through here first and becomes an empty string.
const char* Safe(const char* text) { return text ? text : ""; }
} // namespace

// ---- lobby session ----

int LobbySession::SearchRoom(const RoomSearchAttributes& attributes, unsigned start, unsigned count,
                             const char* text, unsigned tag)
{
    // The states are compared by order, so each state at or above LS_LOGGED_IN may search. Below
    // it nothing is sent and 0 tells the caller that no reply will follow from this call.
    if (m_state < LS_LOGGED_IN)
        return 0;
    CLSearchRoomRequest req;
    req.m_start = start;
    req.m_attrs = attributes;
    // The text argument is only a fallback: a text already in the attributes wins. The facade
    // passes its server address here, so a search without text goes out with that address.
    if (req.m_attrs.m_text.empty())
        req.m_attrs.m_text = Safe(text);
    req.m_count = count;
    req.m_tag = tag;
    m_lastSearchTag = tag;
    SendCmd(req);
    return 1;
}

// Returns 0 for an empty id list as well as before login. m_lastLocationTag is shared with the
// search by user name, so it holds the tag of the later of the two requests.
int LobbySession::SearchRoomByUser(const std::vector<_UserId>& ids, unsigned tag)
{
    if (m_state < LS_LOGGED_IN || ids.empty())
        return 0;
    CLGetLocationByUserRequest req;
    req.m_users = ids;
    req.m_tag = tag;
    m_lastLocationTag = tag;
    SendCmd(req);
    return 1;
}

int LobbySession::SearchRoomByUserName(const std::vector<std::string>& names, unsigned tag)
{
    if (m_state < LS_LOGGED_IN || names.empty())
        return 0;
    CLGetLocationByUserNameRequest req;
    req.m_names = names;
    req.m_tag = tag;
    m_lastLocationTag = tag;
    SendCmd(req);
    return 1;
}

int LobbySession::HandleSearchRoomRet(const CLSearchRoomReply& msg)
{
    // A failed search is logged but still forwarded, so the observer sees the error code. The
    // format pads to four hex digits: code 18 prints as [0x0012].
    if (msg.m_errCode != 0)
        LOG_W("LobbySession::HandleSearchRoomRet(), ret.m_errCode = [0x%.4X], ret.m_roomList.size = [%d]\n",
              static_cast<unsigned>(msg.m_errCode), static_cast<int>(msg.m_roomList.size()));
    // The tag comes from the reply and not from m_lastSearchTag, so with two searches open each
    // answer keeps the tag it arrived with.
    if (m_observer)
        m_observer->OnLobbySearchRoomRet(msg.m_errCode, msg.m_roomList, msg.m_tag);
    return 0;
}

int LobbySession::HandleSearchRoomByUserRet(const CLGetLocationByUserReply& msg)
{
    if (msg.m_errCode != 0)
        LOG_W("LobbySession::HandleSearchRoomByUserRet(), ret.m_errCode = [0x%.4X], ret.m_locationList.size = [%d]\n",
              static_cast<unsigned>(msg.m_errCode), static_cast<int>(msg.m_locationList.size()));
    if (m_observer)
        m_observer->OnLobbySearchRoomByUserRet(msg.m_errCode, msg.m_locationList, msg.m_tag);
    return 0;
}

// The name and message pointers point into msg, so they hold only while the callback runs; an
// observer that needs them later must copy the text.
int LobbySession::HandleInvite(const CLInviteResponse& msg)
{
    if (m_observer)
        m_observer->OnLobbyInvite(msg.m_errCode, msg.m_inviter, msg.m_inviterName.c_str(), msg.m_gameId,
                                  msg.m_invitee, msg.m_inviteeName.c_str(), msg.m_room, msg.m_message.c_str(),
                                  static_cast<INVITE_TYPE>(msg.m_type), msg.m_joinKey);
    return 0;
}

int LobbySession::HandleInviteRepaly(const CLInviteReplyResponse& msg)
{
    if (m_observer)
        m_observer->OnLobbyInviteReply(msg.m_errCode, msg.m_invitee, msg.m_inviteeName.c_str(), msg.m_inviter,
                                       msg.m_inviterName.c_str(), msg.m_gameId, msg.m_accept != 0);
    return 0;
}

// Passes on just the room id and flags. The facade decides whether they concern its current room.
int LobbySession::HandleUpdateRoom(const LCUpdateRoom& msg)
{
    if (m_observer)
        m_observer->OnLobbyRoomUpdated(msg.m_roomId, msg.m_flags);
    return 0;
}

// ---- facade: requests ----

int vkrn_client::SearchRoom(const RoomSearchAttributes& attributes, unsigned start, unsigned count, unsigned tag)
{
    // Three cases follow: a lobby session sends the request; lobby mode without a session returns
    // 0; otherwise the answer is built here and delivered before this call returns.
    if (m_lobby)
        return m_lobby->SearchRoom(attributes, start, count, m_server_address.c_str(), tag);
    if (m_use_lobby)
        return 0;
    // Direct game-server mode: the one room is the search itself.
    RoomProperty room;
    room.m_clientByte = 1;
    // Echoes the searched attributes as the room's own values. Type 0 takes the text and any other
    // type the integer, so an attribute of type 1 with value 5 becomes an integer value 5 under
    // the same key. start and count play no part in this mode.
    for (const _RoomSearchAttribute& a : attributes.m_attrs) {
        RoomAttributeValue& v = room.m_attrs[a.m_key];
        v.m_type = a.m_value.m_type;
        if (a.m_value.m_type != 0)
            v.m_int = a.m_value.m_int;
        else
            v.m_text = a.m_value.m_text;
    }
    OnLobbySearchRoomRet(0, std::vector<RoomProperty>{room}, tag);
    return 1;
}

int vkrn_client::SearchRoomByUserName(const std::vector<std::string>& names, unsigned tag)
{
    if (m_lobby)
        return m_lobby->SearchRoomByUserName(names, tag);
    if (m_use_lobby)
        return 0;
    // Without a lobby there is nobody to look up, so the caller gets a successful but empty
    // result, delivered before the return value.
    OnLobbySearchRoomByUserRet(0, std::vector<UserLocation>(), tag);
    return 1;
}

int vkrn_client::JoinRoom(unsigned roomId, USER_ROLE role, bool flag)
{
    // A room still held is left first. Its id is cleared only when the leave request returned 1,
    // so otherwise the client keeps counting as being in the old room while the join goes on.
    if (m_lobby && m_cur_room.m_roomId != 0 && m_lobby->LeaveRoom(m_cur_room.m_roomId) == 1) {
        m_cur_room.m_roomId = 0;
        m_client_state = CLIENT_LEAVING_ROOM;
    }
    // The role sets describe one room at a time. They are emptied before the join so that users of
    // the old room are not found in the new one.
    for (auto& users : m_room_users)
        users.clear();
    if (m_lobby) {
        // Uses the key that OnLobbyInvite stored for this room, or 0 when there was none. The
        // lookup leaves the entry in the map, so a second attempt sends the same key.
        auto it = m_invite_join_keys.find(roomId);
        uint32_t joinKey = it == m_invite_join_keys.end() ? 0 : it->second;
        if (m_lobby->JoinRoom(roomId, role, flag, joinKey) != 1)
            return 0;
        m_client_state = CLIENT_JOINING_ROOM;
        return 1;
    }
    if (m_use_lobby)
        return 0;
    // The state is set before the reply is produced, because OnLobbyJoinRoomRet runs inside this
    // call and starts the connection to the game server.
    m_client_state = CLIENT_JOINING_ROOM;
    RoomProperty room;
    room.m_roomId = roomId;
    room.m_owner = _user_id;
    room.m_clientByte = 1;
    // Copies: the callbacks may change the direct-mode data.
    _UserId user = _user_id;
    std::string address = _server_address;
    std::string key = _token;
    OnLobbyJoinRoomRet(0, user, room, address.c_str(), _server_port, key.c_str());
    return 1;
}

int vkrn_client::LeaveRoom()
{
    if (!m_lobby || m_cur_room.m_roomId == 0)
        return 0;
    // The room id is cleared only after the request was accepted for sending. From then on, events
    // for the former room no longer match m_cur_room and are dropped; the user sets are emptied
    // later, in OnLobbyLeaveRoomRet.
    if (m_lobby->LeaveRoom(m_cur_room.m_roomId) != 1)
        return 0;
    m_cur_room.m_roomId = 0;
    m_client_state = CLIENT_LEAVING_ROOM;
    return 1;
}

int vkrn_client::SetRoomPublic(bool isPublic)
{
    // Only the room's owner may change this, and it goes through the game server session. The
    // return value 1 means the request was handed over: m_cur_room.m_flags stays as it is until
    // OnLobbyRoomUpdated brings new flags.
    if (!m_game_server || m_cur_room.m_roomId == 0 || m_cur_room.m_owner != m_cur_user.m_userId)
        return 0;
    CGUpdateRoomRequest req;
    req.m_roomId = m_cur_room.m_roomId;
    req.m_what = 2;
    req.m_value = isPublic ? CGUpdateRoomRequest::VALUE_PUBLIC : CGUpdateRoomRequest::VALUE_PRIVATE;
    m_game_server->SendCmd(req);
    return 1;
}

void vkrn_client::SendInvite(const _UserId& invitee, const char* message)
{
    if (!m_lobby)
        return;
    CLInvite req;
    // The room id is sent as it stands, which is 0 when the client is in no room.
    req.m_roomId = m_cur_room.m_roomId;
    req.m_invitee = invitee;
    req.m_message = Safe(message);
    m_lobby->SendCmd(req);
}

void vkrn_client::SendInviteReply(const _UserId& inviter, bool accept)
{
    if (!m_lobby)
        return;
    CLInviteReply req;
    req.m_inviter = inviter;
    req.m_accept = accept ? 1 : 0;
    m_lobby->SendCmd(req);
}

// Looks through the role sets first, so a user who is cached but not in the room gives null.
const User* vkrn_client::GetRoomUser(const _UserId& id) const
{
    for (const auto& users : m_room_users)
        if (users.count(id))
            return m_user_cache.GetUser(id);
    return nullptr;
}

// Merges a game server's room record into the cached user and returns that cache entry, not a
// copy. OnGSUserJoinRoom uses it for users other than the current one, whose data is kept in
// m_cur_user.
User* UserCacheManager::UpdateUser(const RoomUserInfo& info)
{
    m_client.GetUser(info.m_userId, true);
    User& target = Target(info.m_userId);
    target.m_userId = info.m_userId;
    target.UpdateCurrency(static_cast<uint32_t>(info.m_currency));
    target.m_name = info.m_name;
    target.m_portrait = info.m_portrait;
    // Being in a room implies being online. The bit is added with |= so that the other state bits
    // survive.
    target.m_state |= UserInfo_V2::STATE_ONLINE;
    target.Touch(CacheNowMS());
    // The returned guild is not used here; the call is made for what it does in the guild cache,
    // and is skipped when no cache manager exists.
    if (GuildCacheManager* guilds = GuildCacheManager::s_instance.get())
        guilds->GetGuild(target.GetGuildId());
    return &target;
}

// ---- facade: lobby replies ----

void vkrn_client::OnLobbySearchRoomRet(int result, const std::vector<RoomProperty>& rooms, uint32_t tag)
{
    FanOut([&](KQVPlusObserver& o) { o.OnSearchRoomRet(result, rooms, tag); });
}

void vkrn_client::OnLobbySearchRoomByUserRet(int result, const std::vector<UserLocation>& locations, uint32_t tag)
{
    FanOut([&](KQVPlusObserver& o) { o.OnSearchRoomByUserRet(result, locations, tag); });
}

// Second step of a join. Failure is reported to observers at once; success only opens the game
// server connection, and observers hear the outcome from OnGSJoinRoomRet.
void vkrn_client::OnLobbyJoinRoomRet(int result, const _UserId& user, const RoomProperty& room,
                                     const char* gameServerDomain, uint16_t gameServerPort, const char* gameServerKey)
{
    if (result != 0) {
        m_client_state = CLIENT_LOBBY;
        // Copied out because room is a reference and the callbacks below may change what it refers
        // to.
        uint32_t roomId = room.m_roomId;
        // Heard whatever the client state was before.
        std::vector<KQVPlusObserver*> observers = m_observers;
        // The loop runs over a copy, so a callback may add or remove observers without breaking
        // the iteration. The search in the live list skips an observer that an earlier callback
        // removed.
        for (KQVPlusObserver* o : observers)
            if (std::find(m_observers.begin(), m_observers.end(), o) != m_observers.end())
                o->OnJoinRoomRet(result, roomId, USER_ROLE{});
        return;
    }
    // Stored before connecting, because the game server events compare their room id with
    // m_cur_room. The session object is created once and reused for later joins.
    m_cur_room = room;
    if (!m_game_server)
        m_game_server = new GameServerSession(this);
    m_game_server->Connect(user, gameServerKey, s_version.c_str(), gameServerDomain, gameServerPort, room.m_roomId);
}

// The user sets are emptied whatever the result, and before observers are told, so GetRoomUser
// finds nobody during the callback.
void vkrn_client::OnLobbyLeaveRoomRet(int result)
{
    for (auto& users : m_room_users)
        users.clear();
    FanOut([&](KQVPlusObserver& o) { o.OnLeaveRoomRet(result); });
}

void vkrn_client::OnLobbyInvite(int result, const _UserId& inviter, const char* inviterName, uint32_t gameId,
                                const _UserId& invitee, const char* inviteeName, const RoomProperty& room,
                                const char* message, INVITE_TYPE type, uint32_t joinKey)
{
    // Remembered for JoinRoom. A key of 0 does not overwrite an earlier one: after an invitation
    // to room 42 with key 7, another with key 0 leaves 7, and joining room 42 sends 7.
    if (joinKey != 0)
        m_invite_join_keys[room.m_roomId] = joinKey;
    // Declared outside the branches on purpose: inviteeText and inviterText may point into these
    // buffers, which must live until FanOut has returned.
    kqv::string_t<32> inviteeDefault;
    kqv::string_t<32> inviterDefault;
    const char* inviteeText = Safe(inviteeName);
    const char* inviterText = Safe(inviterName);
    if (!*inviteeText) {
        inviteeDefault = User::GetDefaultUserName(invitee);
        inviteeText = inviteeDefault.c_str();
    }
    if (!*inviterText) {
        inviterDefault = User::GetDefaultUserName(inviter);
        inviterText = inviterDefault.c_str();
    }
    FanOut([&](KQVPlusObserver& o) {
        o.OnInvite(result, inviter, inviterText, gameId, invitee, inviteeText, room, Safe(message), type);
    });
}

void vkrn_client::OnLobbyInviteReply(int result, const _UserId& invitee, const char* inviteeName,
                                     const _UserId& inviter, const char* inviterName, uint32_t gameId, bool accept)
{
    kqv::string_t<32> inviterDefault;
    kqv::string_t<32> inviteeDefault;
    const char* inviterText = Safe(inviterName);
    const char* inviteeText = Safe(inviteeName);
    if (!*inviterText) {
        inviterDefault = User::GetDefaultUserName(inviter);
        inviterText = inviterDefault.c_str();
    }
    if (!*inviteeText) {
        inviteeDefault = User::GetDefaultUserName(invitee);
        inviteeText = inviteeDefault.c_str();
    }
    FanOut([&](KQVPlusObserver& o) {
        o.OnInviteReply(result, invitee, inviteeText, inviter, inviterText, gameId, accept);
    });
}

void vkrn_client::OnLobbyRoomUpdated(uint32_t roomId, uint32_t flags)
{
    // Updates for other rooms are ignored. The stored flags are also what ReportRoomFriends sends.
    if (roomId == m_cur_room.m_roomId)
        m_cur_room.m_flags = flags;
}

// ---- facade: the game-server session ----

int vkrn_client::SendPlayPacket(const INetPacket& packet)
{
    // Packets are taken only while the session is in a room; before that they are refused with 0
    // and not kept for later.
    if (!m_game_server || m_game_server->GetGSState() != GameServerSession::GS_IN_ROOM)
        return 0;
    m_game_server->PushSendPacket(packet);
    return 1;
}

// Changes no count itself; m_goodNum goes up in OnAddGood.
void vkrn_client::AddGoodToUser(const _UserId& receiver)
{
    if (m_game_server)
        m_game_server->SendAddGood(receiver);
}

int vkrn_client::OnProcessPlayPacket(INetPacket& packet)
{
    // Observers share this one non-const packet, so a change made by one is visible to the next.
    FanOut([&](KQVPlusObserver& o) { o.OnHandlePlayPacket(packet); });
    return 0;
}

void vkrn_client::OnGSConnectionLost()
{
    FanOut([](KQVPlusObserver& o) { o.OnConnectionLost(-1); });
}

// Last step of a join. State and currency are set first, then the guild and friend reports go out,
// and observers are told at the end, when the client already counts as in the room.
void vkrn_client::OnGSJoinRoomRet(int result, uint32_t roomId, uint32_t amount1, uint32_t amount2, uint32_t amount3,
                                  USER_ROLE role)
{
    if (result != 0) {
        m_client_state = CLIENT_LOBBY;
    } else {
        // The server sends three amounts; the fourth is passed back in so that it keeps its value.
        m_cur_user.UpdateCurrency(amount1, amount2, amount3, m_cur_user.m_currency4);
        m_client_state = CLIENT_IN_ROOM;
        SendRoomGuildReport();
        ReportRoomFriends();
    }
    FanOut([&](KQVPlusObserver& o) { o.OnJoinRoomRet(result, roomId, role); });
}

void vkrn_client::OnGSUserJoinRoom(uint32_t roomId, const RoomUserInfo& record)
{
    if (roomId != m_cur_room.m_roomId)
        return;
    User* user = record.m_userId == m_cur_user.m_userId ? &m_cur_user : m_user_cache.UpdateUser(record);
    if (!user)
        return;
    USER_ROLE role = static_cast<USER_ROLE>(record.m_role);
    // The bound protects the array index. A record with role 3 is still announced to observers but
    // enters no set, so GetRoomUser does not find that user through it and a later leave event is
    // dropped.
    if (record.m_role <= 2)
        m_room_users[record.m_role].insert(record.m_userId);
    FanOut([&](KQVPlusObserver& o) { o.OnUserJoinRoom(*user, role); });
}

void vkrn_client::OnGSUserLeaveRoom(uint32_t roomId, const _UserId& id, USER_ROLE role)
{
    if (roomId != m_cur_room.m_roomId)
        return;
    // A leave event counts only for a listed user, so a repeated one finds the id in no set and is
    // not announced twice.
    bool present = false;
    for (const auto& users : m_room_users)
        present = present || users.count(id) != 0;
    if (!present)
        return;
    User* user = m_user_cache._GetUser(id);
    if (!user)
        return;
    // Observers are told before the id is erased, so GetRoomUser can still find the leaving user
    // during the callback. The id is then erased from each set, whatever role the event named.
    FanOut([&](KQVPlusObserver& o) { o.OnUserLeaveRoom(*user, role); });
    for (auto& users : m_room_users)
        users.erase(id);
}

void vkrn_client::OnAddGood(const _UserId& giver, const _UserId& receiver)
{
    // A confirmed like counts for the receiver while it is in the room.
    bool present = false;
    for (const auto& users : m_room_users)
        present = present || users.count(receiver) != 0;
    // The current user's count lives in m_cur_user, not in the cache. When the receiver is not in
    // the room no count changes, but observers are still told.
    User* user = receiver == m_cur_user.m_userId ? &m_cur_user : m_user_cache._GetUser(receiver);
    if (present && user)
        ++user->m_goodNum;
    FanOut([&](KQVPlusObserver& o) { o.OnAddGood(giver, receiver); });
}

} // namespace vkrn
