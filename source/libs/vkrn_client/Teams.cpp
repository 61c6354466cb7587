// Teams and team invitations: the lobby session's handlers and the facade's
// team operations and callbacks.
#include "vkrn_client/LobbySession.h"
#include "vkrn_client/TeamMessages.h"
#include "vkrn_client/vkrn_client.h"

#include "base/thread/Logger.h"

namespace vkrn {

// ---- lobby session ----

int LobbySession::HandleTeamInviteResponse(const CTTeamInviteResponse& msg)
{
    // Like the other team handlers here, this returns 0 with or without an observer, so the return
    // value does not show whether anyone was told.
    if (m_observer)
        m_observer->OnLobbyTeamInviteRet(msg.m_errCode, msg.m_invitee);
    return 0;
}

int LobbySession::HandleTeamInviteRequest(const CTTeamInviteRequest& msg)
{
    // Only the inviter's id, name and the game go on; the team id and the inviter's attributes are
    // dropped here. The name pointer holds only during the callback.
    if (m_observer)
        m_observer->OnLobbyTeamInvite(msg.m_inviter.m_userId, msg.m_inviter.m_name.c_str(), msg.m_game);
    return 0;
}

int LobbySession::HandleTeamInviteReply(const CTTeamInviteReply& msg)
{
    // The wire bytes become typed values here. The casts to the enums are unchecked, so a reason
    // unknown to this client reaches the observer as it came.
    if (m_observer)
        m_observer->OnLobbyTeamInviteReply(msg.m_replier, msg.m_accept != 0,
                                           static_cast<TEAM_INVITE_REPLY_REASON>(msg.m_reason), msg.m_needAck != 0);
    return 0;
}

int LobbySession::HandleTeamInviteReplyResponse(const CTTeamInviteReplyResponse& msg)
{
    if (m_observer)
        m_observer->OnLobbyTeamInviteReplyRet(msg.m_errCode, msg.m_inviter, msg.m_accept != 0, msg.m_game);
    return 0;
}

int LobbySession::HandleTeamUpdate(const TCTeamUpdate& msg)
{
    if (m_observer)
        m_observer->OnLobbyTeamUpdate(msg.m_team);
    return 0;
}

int LobbySession::HandleLeaveTeamResponse(const CTLeaveTeamResponse& msg)
{
    if (m_observer)
        m_observer->OnLobbyLeaveTeamRet(msg.m_errCode);
    return 0;
}

int LobbySession::HandleUserJoinTeam(const TCUserJoinTeam& msg)
{
    if (m_observer)
        m_observer->OnLobbyUserJoinTeam(msg.m_member);
    return 0;
}

int LobbySession::HandleUserLeaveTeam(const TCUserLeaveTeam& msg)
{
    if (m_observer)
        m_observer->OnLobbyUserLeaveTeam(msg.m_userId, static_cast<MEMBER_LEAVE_REASON>(msg.m_reason));
    return 0;
}

int LobbySession::HandleKickoutTeamMemberRequest(const CTKickoutTeamMemberRequest& msg)
{
    if (m_observer)
        m_observer->OnLobbyKickoutTeamMember(msg.m_leader, msg.m_member);
    return 0;
}

int LobbySession::HandleChangeTeamLeaderResponse(const CTChangeTeamLeaderResponse& msg)
{
    // The user id in the reply is not passed on; the new leader becomes known through
    // HandleTeamLeaderChanged.
    if (m_observer)
        m_observer->OnLobbyChangeTeamLeaderRet(msg.m_errCode);
    return 0;
}

int LobbySession::HandleTeamLeaderChanged(const TCTeamLeaderChanged& msg)
{
    if (m_observer)
        m_observer->OnLobbyTeamLeaderChanged(msg.m_leader);
    return 0;
}

int LobbySession::HandleTeamMemberStatusChanged(const TCTeamMemberStatusChanged& msg)
{
    if (m_observer)
        m_observer->OnLobbyTeamMemberStatusChanged(msg.m_userId, static_cast<TEAM_MEMBER_STATUS>(msg.m_status));
    return 0;
}

int LobbySession::HandleReadyInTeamResponse(const CTReadyInTeamResponse& msg)
{
    if (m_observer)
        m_observer->OnLobbyReadyInTeamRet(msg.m_errCode);
    return 0;
}

int LobbySession::HandleQueryTeamInfoRequest(const TCQueryTeamInfoRequest&)
{
    if (m_observer)
        m_observer->OnLobbyQueryTeamInfoRequest();
    return 0;
}

// ---- facade ----

TeamMemberInfo vkrn_client::CurUserMember(const ObjAttrs& attrs)
{
    // Builds the current user's member record afresh for each message, so a changed name is picked
    // up. Only the attributes come from the caller.
    TeamMemberInfo m;
    m.m_userId = m_cur_user.m_userId;
    m.m_name = m_cur_user.GetName();
    m.m_attrs = attrs;
    m.m_status = 0;
    return m;
}

GameInfo vkrn_client::Stamped(const GameInfo& game)
{
    // Works on a copy so that the caller's game stays as it is. Whatever id it had is replaced: a
    // game passed with id 5 leaves with the value of s_ggi.
    GameInfo g = game;
    g.m_gameId = s_ggi;
    return g;
}

// Back to no team. m_team_state is 1 after an invitation was sent, 2 after one was answered, 3
// once a team with a nonzero id arrived, 4 after asking to leave, and 0 here. m_cur_game and
// m_matching_attrs are kept.
void vkrn_client::ClearTeam()
{
    m_team.Clear();
    m_team_state = 0;
    m_matching_state = 0;
}

int vkrn_client::SendTeamInvite(const _UserId& invitee, const GameInfo& game, const ObjAttrs& attrs)
{
    // Inviting oneself is refused before anything is stored, so the running team state stays
    // untouched.
    if (invitee == m_cur_user.m_userId || !m_lobby)
        return 0;
    CTTeamInviteRequest req;
    req.m_teamId = m_team.m_teamId;
    req.m_inviter = CurUserMember(attrs);
    req.m_invitee = invitee;
    req.m_game = Stamped(game);
    // Game and attributes are remembered because later answers need them: OnLobbyTeamInviteReply
    // puts both in its ack, and OnLobbyQueryTeamInfoRequest sends the game.
    m_cur_game = game;
    m_matching_attrs = attrs;
    // Marks this client as waiting for an answer, which OnLobbyTeamInviteReply tests.
    m_team_state = 1;
    m_lobby->SendCmd(req);
    return 0;
}

int vkrn_client::SendTeamInviteReply(const _UserId& inviter, bool accept, TEAM_INVITE_REPLY_REASON reason,
                                     const ObjAttrs& attrs)
{
    if (!m_lobby)
        return 0;
    CTTeamInviteReply req;
    req.m_inviter = inviter;
    req.m_replier = CurUserMember(attrs);
    req.m_accept = accept ? 1 : 0;
    req.m_needAck = 0;
    req.m_reason = static_cast<uint8_t>(reason);
    // This also ends waiting for an own invitation: if a reply to it then asks for an ack, the
    // state is 2 and not 1, and the ack says NOT_WAITING.
    m_team_state = 2;
    return m_lobby->SendCmd(req) ? 1 : 0;
}

// Only asks to leave. The stored team stays until OnLobbyLeaveTeamRet clears it, so m_teamId is
// still there to be sent.
int vkrn_client::LeaveTeam()
{
    if (!m_lobby)
        return 0;
    CTLeaveTeamRequest req;
    req.m_userId = m_cur_user.m_userId;
    req.m_name = m_cur_user.GetName();
    req.m_teamId = m_team.m_teamId;
    m_team_state = 4;
    return m_lobby->SendCmd(req) ? 1 : 0;
}

int vkrn_client::KickoutTeamMember(const _UserId& member)
{
    // The empty check is needed because without a team the leader id is empty, and it would equal
    // a current user id that is also empty.
    if (m_team.m_leader != m_cur_user.m_userId || m_team.m_leader.empty()) {
        LOG_W("[MATCHING]vkrn_client::KickoutTeamMember: current user is not the leader");
        return 0;
    }
    // The leader cannot remove himself this way. The local member list is not touched here; it
    // changes when the lobby reports the member as gone.
    if (member == m_cur_user.m_userId || !m_lobby)
        return 0;
    CTKickoutTeamMemberRequest req;
    req.m_leader = m_cur_user.m_userId;
    req.m_member = member;
    return m_lobby->SendCmd(req) ? 1 : 0;
}

void vkrn_client::OnLobbyTeamInviteRet(int result, const _UserId& invitee)
{
    // Observers receive a User reference, so without a user there is nothing to hand them and the
    // result is only logged.
    User* user = GetUser(invitee, true);
    if (!user) {
        LOG_W("[MATCHING]vkrn_client::OnLobbyTeamInviteRet: user not found. cur_team_id=%d, error_code=%d, "
              "invitee_uid=%s",
              static_cast<int>(m_team.m_teamId), result, invitee.c_str());
        return;
    }
    FanOut([&](KQVPlusObserver& o) { o.OnTeamInviteRet(result, *user); });
}

void vkrn_client::OnLobbyTeamInvite(const _UserId& inviter, const char* name, const GameInfo& game)
{
    const char* text = name ? name : "";
    FanOut([&](KQVPlusObserver& o) { o.OnTeamInvite(inviter, text, game); });
}

void vkrn_client::OnLobbyTeamInviteReply(const TeamMemberInfo& replier, bool accept, TEAM_INVITE_REPLY_REASON reason,
                                         bool needAck)
{
    // The lookup comes before the ack, so a reply from a user who is not found is neither
    // acknowledged nor announced.
    User* user = GetUser(replier.m_userId, true);
    if (!user) {
        LOG_W("[MATCHING]vkrn_client::OnLobbyTeamInviteReply: user not found. cur_team_id=%d, invitee_uid=%s, "
              "accept=%d, need_ack=%d, reason=%d",
              static_cast<int>(m_team.m_teamId), replier.m_userId.c_str(), accept ? 1 : 0, needAck ? 1 : 0,
              static_cast<int>(reason));
        return;
    }
    if (needAck && m_lobby) {
        CTTeamInviteAck ack;
        // With state 1 the ack carries result 0 and the remembered game; with state 3, for
        // example, it carries 18 and an empty game. The state is not changed here, so several
        // replies can each be acknowledged with 0 while the client waits.
        bool waiting = m_team_state == 1;
        ack.m_errCode = waiting ? 0 : CTTeamInviteAck::NOT_WAITING;
        ack.m_inviter = CurUserMember(m_matching_attrs);
        ack.m_replier = replier;
        if (waiting)
            ack.m_game = m_cur_game;
        m_lobby->SendCmd(ack);
    }
    // Observers hear of the reply whether or not an ack was asked for, and after it was handed to
    // the session.
    FanOut([&](KQVPlusObserver& o) { o.OnTeamInviteReply(*user, accept, reason); });
}

void vkrn_client::OnLobbyTeamInviteReplyRet(int result, const _UserId& inviter, bool accept, const GameInfo& game)
{
    User* user = GetUser(inviter, true);
    if (!user) {
        LOG_W("[MATCHING]vkrn_client::OnLobbyTeamInviteReplyRet: user not found. error_code=%d, inviter_uid=%s, "
              "accept=%d",
              result, inviter.c_str(), accept ? 1 : 0);
        return;
    }
    FanOut([&](KQVPlusObserver& o) { o.OnTeamInviteReplyRet(result, *user, accept, game); });
}

// Replaces id, leader and the whole member list, so members missing from the update disappear. The
// copy is finished before observers are told, and they can rely on m_team.
void vkrn_client::OnLobbyTeamUpdate(const TeamInfo& team)
{
    m_team.m_teamId = team.m_teamId;
    m_team.m_leader = team.m_leader;
    m_team.m_members = team.m_members;
    // An update with team id 0 leaves the state as it was; only a real team moves it to 3.
    if (team.m_teamId != 0)
        m_team_state = 3;
    FanOut([&](KQVPlusObserver& o) { o.OnTeamUpdate(team); });
}

void vkrn_client::OnLobbyUserJoinTeam(const TeamMemberInfo& member)
{
    // A repeated join for the same id refreshes that entry and does not add a second one, but
    // observers are told again.
    m_team.AddMember(member);
    FanOut([&](KQVPlusObserver& o) { o.OnUserJoinTeam(member); });
}

void vkrn_client::OnLobbyUserLeaveTeam(const _UserId& id, MEMBER_LEAVE_REASON reason)
{
    // Removed before the user lookup, so the list is right even when the user is not found and
    // observers are not told.
    m_team.RemoveMember(id);
    User* user = GetUser(id, true);
    if (!user) {
        LOG_W("[MATCHING]vkrn_client::OnLobbyUserLeaveTeam: user not found: %s", id.c_str());
        return;
    }
    FanOut([&](KQVPlusObserver& o) { o.OnUserLeaveTeam(*user, reason); });
}

void vkrn_client::OnLobbyKickoutTeamMember(const _UserId&, const _UserId& member)
{
    // Acts only when the current user is the one removed. For another member the list stays as it
    // is here, and OnLobbyUserLeaveTeam takes the entry out.
    if (member == m_cur_user.m_userId)
        ClearTeam();
}

void vkrn_client::OnLobbyLeaveTeamRet(int result)
{
    // The team is cleared whatever the result, and before the callback, so an observer that looks
    // at the client then finds no team.
    ClearTeam();
    FanOut([&](KQVPlusObserver& o) { o.OnLeaveTeamRet(result); });
}

void vkrn_client::OnLobbyChangeTeamLeaderRet(int result)
{
    // Only reports the result; m_team.m_leader is changed by OnLobbyTeamLeaderChanged.
    FanOut([&](KQVPlusObserver& o) { o.OnChangeTeamLeaderRet(result); });
}

void vkrn_client::OnLobbyTeamLeaderChanged(const _UserId& leader)
{
    User* user = GetUser(leader, true);
    if (!user) {
        LOG_W("[MATCHING]vkrn_client::OnLobbyTeamLeaderChanged: user not found. cur_team_id=%d, cur_leader_uid=%s, "
              "new_leader_uid=%s",
              static_cast<int>(m_team.m_teamId), m_team.m_leader.c_str(), leader.c_str());
        return;
    }
    // Set after the lookup so that the warning above can print the old leader beside the new one.
    // KickoutTeamMember and OnLobbyQueryTeamInfoRequest use this id to decide whether the current
    // user leads.
    m_team.m_leader = leader;
    FanOut([&](KQVPlusObserver& o) { o.OnTeamLeaderChanged(*user); });
}

void vkrn_client::OnLobbyTeamMemberStatusChanged(const _UserId& id, TEAM_MEMBER_STATUS status)
{
    User* user = GetUser(id, true);
    if (!user) {
        LOG_W("[MATCHING]vkrn_client::OnLobbyTeamMemberStatusChanged: user not found. cur_team_id=%d, uid=%s, "
              "status=%d",
              static_cast<int>(m_team.m_teamId), id.c_str(), static_cast<int>(status));
        return;
    }
    TeamMemberInfo* member = m_team.FindMember(id);
    // A status for someone outside the team is dropped. The current user is the exception: with no
    // entry in the list there is nothing to update, but observers still hear the status.
    if (!member && id != m_cur_user.m_userId)
        return;
    if (member)
        member->m_status = static_cast<uint8_t>(status);
    FanOut([&](KQVPlusObserver& o) { o.OnTeamMemberStatusChanged(*user, status); });
}

void vkrn_client::OnLobbyReadyInTeamRet(int result)
{
    // Any result other than 0 also resets an earlier 1, so the matching state follows the latest
    // answer.
    m_matching_state = result == 0 ? 1 : 0;
    FanOut([&](KQVPlusObserver& o) { o.OnReadyInTeamRet(result); });
}

void vkrn_client::OnLobbyQueryTeamInfoRequest()
{
    // Only the leader of an existing team answers, so one question does not bring a reply from
    // each member. The others stay silent and send no error.
    if (m_team.m_teamId == 0 || m_team.m_leader != m_cur_user.m_userId || !m_lobby)
        return;
    TCQueryTeamInfoResponse res;
    res.m_errCode = 0;
    res.m_userId = m_cur_user.m_userId;
    // Copied field by field because Team and TeamInfo are separate types; a field added to both
    // must be added here and in OnLobbyTeamUpdate.
    res.m_team.m_teamId = m_team.m_teamId;
    res.m_team.m_leader = m_team.m_leader;
    res.m_team.m_members = m_team.m_members;
    res.m_game = m_cur_game;
    m_lobby->SendCmd(res);
}

} // namespace vkrn
