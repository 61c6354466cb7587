// Game modes, matching, unfinished games and the lobby's pushes of character
// data, game attributes and notifications.
#include "vkrn_client/GameModeMessages.h"
#include "vkrn_client/LobbySession.h"
#include "vkrn_client/vkrn_client.h"

#include "base/thread/Logger.h"

namespace vkrn {

// ---- lobby session ----

int LobbySession::HandleQueryGameModeUserCountResponse(const CTQueryGameModeUserCountResponse& msg)
{
    // The observer is optional. Without one the message is dropped, and the handler returns 0 just
    // the same, as do the handlers below.
    if (m_observer)
        m_observer->OnLobbyQueryGameModeUserCountRet(msg.m_errCode, msg.m_counts);
    return 0;
}

int LobbySession::HandleEnterGameModeResponse(const CTEnterGameModeResponse& msg)
{
    // The game and the attributes may be defaults here, since the reply is allowed to end after
    // its result.
    if (m_observer)
        m_observer->OnLobbyEnterGameModeRet(msg.m_errCode, msg.m_game, msg.m_attrs);
    return 0;
}

int LobbySession::HandleLeaveGameModeResponse(const CTLeaveGameModeResponse& msg)
{
    if (m_observer)
        m_observer->OnLobbyLeaveGameModeRet(msg.m_errCode);
    return 0;
}

int LobbySession::HandleUpdateGameModeInfoRequest(const TCUpdateGameModeInfoRequest& msg)
{
    if (m_observer)
        m_observer->OnLobbyUpdateGameModeInfo(msg.m_game, msg.m_users, msg.m_first, msg.m_second);
    return 0;
}

int LobbySession::HandleQuickPlayResponse(const CTQuickPlayResponse& msg)
{
    if (m_observer)
        m_observer->OnLobbyQuickPlayRet(msg.m_errCode);
    return 0;
}

int LobbySession::HandleChangeGameModeResponse(const CTChangeGameModeResponse& msg)
{
    if (m_observer)
        m_observer->OnLobbyChangeGameModeRet(msg.m_errCode);
    return 0;
}

int LobbySession::HandleGameModeChanged(const TCGameModeChanged& msg)
{
    if (m_observer)
        m_observer->OnLobbyGameModeChanged(msg.m_game);
    return 0;
}

int LobbySession::HandleStartMatchingResponse(const CTStartMatchingResponse& msg)
{
    if (m_observer)
        m_observer->OnLobbyStartMatchingRet(msg.m_errCode);
    return 0;
}

int LobbySession::HandleCancelMatchingResponse(const CTCancelMatchingResponse& msg)
{
    if (m_observer)
        m_observer->OnLobbyCancelMatchingRet(msg.m_errCode);
    return 0;
}

int LobbySession::HandleTeamStatusChanged(const TCTeamStatusChanged& msg)
{
    // Tested once here, because each case below calls the observer.
    if (!m_observer)
        return 0;
    switch (msg.m_kind) {
    case TCTeamStatusChanged::KIND_MATCHING:
    case TCTeamStatusChanged::KIND_MATCHING_2:
        m_observer->OnLobbyTeamMatching(msg.m_value);
        break;
    // The teams hold data only when the result is 0, so the result has to travel with them.
    case TCTeamStatusChanged::KIND_MATCH_RESULT:
        m_observer->OnLobbyTeamMatchResult(msg.m_result, msg.m_teams);
        break;
    case TCTeamStatusChanged::KIND_ROOM_RESULT:
        m_observer->OnLobbyTeamCreateRoomResult(msg.m_result, msg.m_room);
        break;
    // The loader accepts kinds it does not know, so they do get this far and are ignored.
    default:
        break;
    }
    return 0;
}

int LobbySession::HandleExistsUnfinishedGame(const TCExistsUnfinishedGame& msg)
{
    if (m_observer)
        m_observer->OnLobbyExistsUnfinishedGame(msg.m_errCode, msg.m_game, msg.m_teams, msg.m_room);
    return 0;
}

int LobbySession::HandleResumeUnfinishedGameResponse(const CTResumeUnfinishedGameResponse& msg)
{
    if (m_observer)
        m_observer->OnLobbyResumeUnfinishedGameResponse(msg.m_errCode);
    return 0;
}

int LobbySession::HandleUpdateCharacterData(const CmdTCUpdateCharacterDataRequest& msg)
{
    // The observer wants a stream it can read from, which is not const, while the handler only has
    // a const message. The buffer still belongs to the message, so a callback must not keep the
    // reference.
    if (m_observer)
        m_observer->OnLobbyUpdateCharacterData(msg.m_userId, msg.m_attrs,
                                               const_cast<CBuffer<256>&>(msg.m_data));
    return 0;
}

int LobbySession::HandleUpdateUserGameAttrs(const LCUpdateUserGameAttrs& msg)
{
    if (m_observer)
        m_observer->OnLobbyUpdateUserGameAttrs(msg.m_userId, msg.m_attrs);
    return 0;
}

int LobbySession::HandleNotification(const TCNotificationRequest& msg)
{
    if (m_observer)
        m_observer->OnLobbyNotification(msg.m_userId, msg.m_first, msg.m_type, msg.m_attrs);
    return 0;
}

// ---- facade: requests ----

int vkrn_client::EnterGameMode(const GameInfo& game, const ObjAttrs& attrs)
{
    // Without a lobby session nothing is changed or sent. A return of 1 means that SendCmd took
    // the request; the server's own answer comes later through OnLobbyEnterGameModeRet.
    if (!m_lobby)
        return 0;
    CTEnterGameModeRequest req;
    req.m_member = CurUserMember(attrs);
    req.m_game = Stamped(game);
    // Leaves state 2, which stops the keepalives of an earlier matching.
    m_matching_state = 0;
    // Keeps the game as the caller gave it, not the stamped copy that is sent, so ChangeGameMode
    // compares like with like.
    m_cur_game = game;
    return m_lobby->SendCmd(req) ? 1 : 0;
}

int vkrn_client::LeaveGameMode(const GameInfo& game)
{
    if (!m_lobby)
        return 0;
    CTLeaveGameModeRequest req;
    req.m_userId = m_cur_user.m_userId;
    req.m_game = Stamped(game);
    // Back to a default value, so a later ChangeGameMode to the game just left is sent and not
    // taken for the current one.
    m_cur_game = GameInfo();
    return m_lobby->SendCmd(req) ? 1 : 0;
}

int vkrn_client::QueryGameModeUserCount()
{
    if (!m_lobby)
        return 0;
    CTQueryGameModeUserCountRequest req;
    req.m_userId = m_cur_user.m_userId;
    return m_lobby->SendCmd(req) ? 1 : 0;
}

int vkrn_client::ChangeGameMode(const GameInfo& game)
{
    // Team id 0 means no team, so a lone player passes. In a team only the leader may change the
    // mode, and others are turned away before anything is sent.
    if (m_team.m_teamId != 0 && m_team.m_leader != m_cur_user.m_userId) {
        LOG_W("[MATCHING]vkrn_client::ChangeGameMode: current user is not the leader");
        return 0;
    }
    // Already in that mode: this counts as success, even without a lobby. Nothing is sent, so the
    // caller must not wait for OnChangeGameModeRet.
    if (game == m_cur_game)
        return 1;
    if (!m_lobby)
        return 0;
    // m_cur_game is left alone here; it follows when the lobby pushes the change to
    // OnLobbyGameModeChanged.
    CTChangeGameModeRequest req;
    req.m_userId = m_cur_user.m_userId;
    req.m_game = game;
    return m_lobby->SendCmd(req) ? 1 : 0;
}

int vkrn_client::StartMatching(const GameInfo& game, const ObjAttrs& attrs)
{
    if (!m_lobby)
        return 0;
    CTStartMatchingRequest req;
    req.m_member = CurUserMember(attrs);
    req.m_game = Stamped(game);
    req.m_flag = 1;
    m_cur_game = game;
    m_matching_attrs = attrs;
    // Set before the reply arrives, so keepalives can start at once. OnLobbyStartMatchingRet puts
    // it back to 0 if the lobby refuses.
    m_matching_state = 2;
    m_last_matching_keepalive = 0;
    // This flag, not the zero time above, is what lets the first keepalive skip the interval test.
    m_matching_keepalive_sent = false;
    return m_lobby->SendCmd(req) ? 1 : 0;
}

int vkrn_client::QueryUnfinishedGame()
{
    if (!m_lobby)
        return 0;
    CTQueryUnfinishedGameRequest req;
    req.m_userId = m_cur_user.m_userId;
    return m_lobby->SendCmd(req) ? 1 : 0;
}

int vkrn_client::ResumeUnfinishedGame(const GameInfo& game, const std::vector<TeamInfo>& teams, unsigned roomId)
{
    if (!m_lobby)
        return 0;
    m_cur_game = game;
    // Looks for the team that lists the current user and takes it over as the client's own. Teams
    // with id 0 are passed over, since 0 stands for no team. If no team matches, m_team keeps its
    // old content.
    for (const TeamInfo& team : teams) {
        if (team.m_teamId != 0) {
            for (const TeamMemberInfo& m : team.m_members) {
                // A match copies the id, the leader and the members together, so that leader
                // checks such as the one in ChangeGameMode work on the resumed team.
                if (m.m_userId == m_cur_user.m_userId) {
                    m_team.m_teamId = team.m_teamId;
                    m_team.m_leader = team.m_leader;
                    m_team.m_members = team.m_members;
                    m_team_state = 3;
                    break;
                }
            }
        }
        if (m_team.m_teamId != 0)
            break;
    }
    CTResumeUnfinishedGameRequest req;
    req.m_userId = m_cur_user.m_userId;
    req.m_game = game;
    req.m_roomId = roomId;
    return m_lobby->SendCmd(req) ? 1 : 0;
}

// Has to be called again and again with a running millisecond clock; it decides itself whether a
// message is due. The unsigned difference survives a wrap of the clock: with the last one at
// 0xFFFFFF00 and now at 0x100, it gives 0x200, which is 512 ms.
void vkrn_client::SendMatchingKeepAlive(uint32_t now)
{
    if (m_matching_state != 2)
        return;
    // The first one goes out at once after StartMatching, whatever the clock reads.
    if (m_matching_keepalive_sent && static_cast<uint32_t>(now - m_last_matching_keepalive) < kMatchingKeepAliveMs)
        return;
    // Noted before the send and whatever its outcome, so a failed attempt also waits a full
    // interval before the next.
    m_last_matching_keepalive = now;
    m_matching_keepalive_sent = true;
    if (m_lobby) {
        CTMatchingKeepAliveRequest req;
        req.m_userId = m_cur_user.m_userId;
        m_lobby->SendCmd(req);
    }
}

// ---- facade: replies and pushes ----

void vkrn_client::OnLobbyQueryGameModeUserCountRet(int result, const std::vector<GameModeUserCount>& counts)
{
    // The lambda captures its arguments by reference, here and in the callbacks below, so FanOut
    // has to finish the calls before it returns.
    FanOut([&](KQVPlusObserver& o) { o.OnQueryGameModeUserCountRet(result, counts); });
}

void vkrn_client::OnLobbyEnterGameModeRet(int result, const GameInfo& game, const ObjAttrs& attrs)
{
    FanOut([&](KQVPlusObserver& o) { o.OnEnterGameModeRet(result, game, attrs); });
}

void vkrn_client::OnLobbyLeaveGameModeRet(int result)
{
    FanOut([&](KQVPlusObserver& o) { o.OnLeaveGameModeRet(result); });
}

void vkrn_client::OnLobbyUpdateGameModeInfo(const GameInfo& game, const std::vector<GameUserInfo>& users,
                                            uint32_t first, uint32_t second)
{
    FanOut([&](KQVPlusObserver& o) { o.OnUpdateGameModeInfo(game, users, first, second); });
}

void vkrn_client::OnLobbyQuickPlayRet(int result)
{
    FanOut([&](KQVPlusObserver& o) { o.OnQuickPlayRet(result); });
}

void vkrn_client::OnLobbyChangeGameModeRet(int result)
{
    FanOut([&](KQVPlusObserver& o) { o.OnChangeGameModeRet(result); });
}

void vkrn_client::OnLobbyGameModeChanged(const GameInfo& game)
{
    // Stored first, so an observer that calls ChangeGameMode from its callback is compared with
    // the new mode.
    m_cur_game = game;
    FanOut([&](KQVPlusObserver& o) { o.OnGameModeChanged(game); });
}

void vkrn_client::OnLobbyStartMatchingRet(int result)
{
    // A refusal sets 0 and thereby ends the keepalives that StartMatching had already allowed.
    m_matching_state = result == 0 ? 2 : 0;
    FanOut([&](KQVPlusObserver& o) { o.OnStartMatchingRet(result); });
}

void vkrn_client::OnLobbyCancelMatchingRet(int result)
{
    // A refused cancel changes nothing: matching goes on, and so do the keepalives.
    if (result == 0)
        m_matching_state = 0;
    FanOut([&](KQVPlusObserver& o) { o.OnCancelMatchingRet(result); });
}

void vkrn_client::OnLobbyTeamMatching(uint32_t value)
{
    // Moves the client to state 2 even if StartMatching was not called here, so it sends
    // keepalives from then on.
    m_matching_state = 2;
    FanOut([&](KQVPlusObserver& o) { o.OnTeamMatching(value); });
}

void vkrn_client::OnLobbyTeamMatchResult(int result, const std::vector<TeamInfo>& teams)
{
    // A failed match takes the waiting status back, for each team member or, without a team, for
    // the current user alone. This comes before the result itself is reported.
    if (result != 0) {
        if (m_team.m_teamId != 0) {
            // Copies: a callback may change the team.
            std::vector<_UserId> ids;
            // All statuses are cleared before the first callback, so no observer sees a team that
            // is only half reset.
            for (TeamMemberInfo& m : m_team.m_members) {
                m.m_status = 0;
                ids.push_back(m.m_userId);
            }
            for (const _UserId& id : ids) {
                // Ids without a user record get no callback, though their status was cleared
                // above.
                if (User* user = GetUser(id, true))
                    FanOut([&](KQVPlusObserver& o) { o.OnTeamMemberStatusChanged(*user, TEAM_MEMBER_STATUS_NONE); });
            }
        } else {
            FanOut([&](KQVPlusObserver& o) { o.OnTeamMemberStatusChanged(m_cur_user, TEAM_MEMBER_STATUS_NONE); });
        }
    }
    // Result 0 gives state 3, and a result of 5, say, gives 0. The status callbacks above still
    // ran under the old state, while OnTeamMatchResult sees the new one.
    m_matching_state = result == 0 ? 3 : 0;
    FanOut([&](KQVPlusObserver& o) { o.OnTeamMatchResult(result, teams); });
}

void vkrn_client::OnLobbyTeamCreateRoomResult(int result, const RoomProperty& room)
{
    // Both outcomes leave state 2, so the keepalives end here whether or not the room was made.
    m_matching_state = result == 0 ? 3 : 0;
    FanOut([&](KQVPlusObserver& o) { o.OnTeamCreateRoomResult(result, room); });
}

void vkrn_client::OnLobbyExistsUnfinishedGame(int result, const GameInfo& game, const std::vector<TeamInfo>& teams,
                                              const RoomProperty& room)
{
    FanOut([&](KQVPlusObserver& o) { o.OnExistsUnfinishedGame(result, game, teams, room); });
}

void vkrn_client::OnLobbyResumeUnfinishedGameResponse(int result)
{
    FanOut([&](KQVPlusObserver& o) { o.OnResumeUnfinishedGameResponse(result); });
}

void vkrn_client::OnLobbyUpdateCharacterData(const _UserId& user, const ObjAttrs& attrs, IStreamBuffer& data)
{
    FanOut([&](KQVPlusObserver& o) { o.OnUpdateCharacterData(user, attrs, data); });
}

void vkrn_client::OnLobbyNotification(const _UserId&, uint32_t, uint32_t type, const ObjAttrs& attrs)
{
    FanOut([&](KQVPlusObserver& o) { o.OnNotification(type, attrs); });
}

void vkrn_client::OnLobbyUpdateUserGameAttrs(const _UserId& id, const ObjAttrArray& attrs)
{
    // The current user lives in m_cur_user and others in the cache. An id that is not cached ends
    // the call without any callback.
    bool me = id == m_cur_user.m_userId;
    User* user = me ? &m_cur_user : m_user_cache._GetUser(id);
    if (!user)
        return;
    // Only the current user's changes are reported one by one; for others the single
    // OnUserInfoUpdate at the end has to do.
    if (me) {
        // Runs before the values are written, because it needs the old ones. With key 1 at 10 and
        // an update of key 1 to 20 and key 2 to 5, observers hear of key 1 with 10 and 20; key 2
        // is new and gets no callback of its own. An equal value is still reported.
        for (const ObjAttr& a : attrs) {
            auto it = user->m_attrs.find(a.m_key);
            if (it == user->m_attrs.end())
                continue;
            // The old value is copied: an observer may change the attributes.
            ObjAttrValue old = it->second;
            FanOut([&](KQVPlusObserver& o) { o.OnUserAttrUpdate(id, a.m_key, old, a.m_value); });
        }
    }
    // Adds keys that were not there and overwrites the rest; if a key comes twice, the last value
    // stays.
    for (const ObjAttr& a : attrs)
        user->m_attrs[a.m_key] = a.m_value;
    // Sent once and after all the writes, so observers that look the user up find the new values.
    FanOut([&](KQVPlusObserver& o) { o.OnUserInfoUpdate(id); });
}

} // namespace vkrn
