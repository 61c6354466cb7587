/*
 * Keeps the server's data on modes, players and teams for the menus, and builds from it the list
 * of teams to show. Methods that change teams edit m_ourTeam or m_matchTeams, raise the matching
 * change flag and end in UpdateTeamsToShow, which rebuilds m_teamsToShow and lowers both flags.
 * The player's own id and fish come from CGameSession, with empty defaults while there is no
 * session.
 */
#include "Game/menu/DataFromServer.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/menu/WaitingRoomViewModel.h"
#include "vkrn_client/User.h"

#include <algorithm>

namespace {

// The platform attribute of a user holding the id of the fish object it plays with.
constexpr unsigned kUserFishAttr = 21;

_UserId CurUserId()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? session->m_client.GetCurUser().m_userId : _UserId();
}

ObjAttrValue SelectedFish()
{
    CGameSession* session = CGameSession::s_instance.get();
    return ObjAttrValue::Make(ObjAttrValue::T_UINT64, uint64_t(session ? session->m_characterGuid : 0));
}

bool HasMember(const TeamInfo& team, const _UserId& id)
{
    return std::any_of(team.m_members.begin(), team.m_members.end(),
                       [&](const TeamMemberInfo& m) { return m.m_userId == id; });
}

// Each player for himself: every member shows as a team of its own.
void AddSingles(std::vector<TeamInfo>& out, const TeamInfo& team)
{
    // A team of three becomes three teams of one. Just the member is copied; the team's id and
    // leader are not.
    for (const TeamMemberInfo& m : team.m_members) {
        TeamInfo single;
        single.m_members.push_back(m);
        out.push_back(std::move(single));
    }
}

} // namespace

// Signed values are widened with their sign before the conversion, so an int8 of -1 becomes the
// largest 64-bit number rather than 255. A type without a case gives 0, which a caller cannot tell
// from a stored 0.
uint64_t ObjAttrValueToU64(const ObjAttrValue& v)
{
    switch (v.m_type) {
    case ObjAttrValue::T_INT8:
    case ObjAttrValue::T_CHAR: return uint64_t(int64_t(v.As<int8_t>()));
    case ObjAttrValue::T_INT16: return uint64_t(int64_t(v.As<int16_t>()));
    case ObjAttrValue::T_INT32: return uint64_t(int64_t(v.As<int32_t>()));
    case ObjAttrValue::T_INT64: return uint64_t(v.As<int64_t>());
    case ObjAttrValue::T_UINT8:
    case ObjAttrValue::T_BYTE: return v.As<uint8_t>();
    case ObjAttrValue::T_UINT16: return v.As<uint16_t>();
    case ObjAttrValue::T_UINT32: return v.As<uint32_t>();
    case ObjAttrValue::T_UINT64: return v.As<uint64_t>();
    case ObjAttrValue::T_FLOAT: {
        // Truncated towards zero; out-of-range values (negative, NaN, too large) give 0.
        const float f = v.As<float>();
        return f >= 0.0f && f < 18446744073709551616.0f ? uint64_t(f) : 0;
    }
    case ObjAttrValue::T_DOUBLE: {
        const double d = v.As<double>();
        return d >= 0.0 && d < 18446744073709551616.0 ? uint64_t(d) : 0;
    }
    default: return 0;
    }
}

// The pointer leads into m_gameUsers, so it must not be kept across FillNewGameUsers, which
// replaces the list.
const GameUserInfo* DataFromServer::GetGameUserInfoByUid(const _UserId& id) const
{
    for (const GameUserInfo& u : m_gameUsers)
        if (u.m_userId == id)
            return &u;
    return nullptr;
}

uint32_t DataFromServer::FindGetGameModeHotLevel(const GameInfo& mode) const
{
    // Contest entries are passed over even when they compare equal to the mode. The first other
    // match counts, and an unlisted mode gives 0.
    for (const GameModeUserCount& c : m_modeCounts)
        if (!Game::IsModeContest(c.m_game) && c.m_game == mode)
            return uint32_t(c.m_count1);
    return 0;
}

uint32_t DataFromServer::FindGetGameModeUserCount(const GameInfo& mode, bool contest) const
{
    for (const GameModeUserCount& c : m_modeCounts)
        if (c.m_game == mode && Game::IsModeContest(c.m_game) == contest)
            return uint32_t(c.m_userCount);
    return 0;
}

bool DataFromServer::IsCurUserTeamLeader() const
{
    // The empty test matters: after ClearAllTeams the leader is a default id, which equals
    // CurUserId when there is no session.
    return !m_ourTeam.m_members.empty() && m_ourTeam.m_leader == CurUserId();
}

bool DataFromServer::IsEnemyTeam(const TeamInfo& team) const
{
    // Decided by membership alone, so a team without members also counts as an enemy.
    return !HasMember(team, CurUserId());
}

bool DataFromServer::IsInCurTeam(const _UserId& id) const
{
    return HasMember(m_ourTeam, id);
}

// The result points into the member vector, so adding or erasing members makes it invalid.
TeamMemberInfo* DataFromServer::FindMember(const _UserId& id)
{
    for (TeamMemberInfo& m : m_ourTeam.m_members)
        if (m.m_userId == id)
            return &m;
    return nullptr;
}

void DataFromServer::FillNewGameUsers(const GameInfo& mode, const std::vector<GameUserInfo>& users, uint32_t first,
                                      uint32_t second)
{
    // Users of a mode other than the current one are dropped, so a late answer cannot overwrite
    // the list on display.
    if (mode != m_curGame)
        return;
    m_gameUsersChanged = true;
    m_gameUsers = users;
    m_firstCount = first;
    m_secondCount = second;
}

void DataFromServer::SetModeCounts(const std::vector<GameModeUserCount>& counts)
{
    m_modeCountsChanged = true;
    m_modeCounts = counts;
}

void DataFromServer::UpdateCurUserAttrs(const ObjAttrs& attrs)
{
    if (TeamMemberInfo* me = FindMember(CurUserId())) {
        me->m_attrs = attrs;
        // The new attributes replace the whole map, so the selected fish has to be written in
        // again afterwards.
        me->m_attrs[kFishAttr] = SelectedFish();
        m_ourTeamChanged = true;
    }
    UpdateTeamsToShow();
}

// Brings our team in line with the given one but keeps the records of members already known: only
// their status is taken over. With A and B in ours and B and C given, A is erased, B keeps its
// name and attributes, and C is appended. The shown list is not rebuilt here, so callers must call
// UpdateTeamsToShow.
void DataFromServer::MergeOurTeam(const TeamInfo& team)
{
    m_ourTeamChanged = true;
    // With no records to preserve, the given team is copied whole.
    if (m_ourTeam.m_members.empty()) {
        m_ourTeam = team;
        return;
    }
    m_ourTeam.m_teamId = team.m_teamId;
    m_ourTeam.m_leader = team.m_leader;
    auto& members = m_ourTeam.m_members;
    for (auto it = members.begin(); it != members.end();) {
        auto given = std::find_if(team.m_members.begin(), team.m_members.end(),
                                  [&](const TeamMemberInfo& m) { return m.m_userId == it->m_userId; });
        if (given == team.m_members.end()) {
            // Erasing invalidates the iterator; the returned one already stands on the next
            // member, so the step below is skipped.
            it = members.erase(it);
            continue;
        }
        it->m_status = given->m_status;
        ++it;
    }
    for (const TeamMemberInfo& m : team.m_members)
        if (!HasMember(m_ourTeam, m.m_userId))
            members.push_back(m);
}

void DataFromServer::UpdateOurTeamInfo(const TeamInfo& team)
{
    MergeOurTeam(team);
    UpdateTeamsToShow();
}

void DataFromServer::AddTeamMember(const TeamMemberInfo& member)
{
    // A member already present is left as it is, so a repeated notice adds no second entry.
    if (FindMember(member.m_userId))
        return;
    m_ourTeam.m_members.push_back(member);
    m_ourTeamChanged = true;
    UpdateTeamsToShow();
}

void DataFromServer::RemoveTeamMember(const vkrn::User& user)
{
    m_ourTeamChanged = true;
    auto& members = m_ourTeam.m_members;
    auto it = std::find_if(members.begin(), members.end(),
                           [&](const TeamMemberInfo& m) { return m.m_userId == user.m_userId; });
    if (it != members.end())
        members.erase(it);
    // An emptied team gives up its id; 0 stands for no team, as in ClearAllTeams.
    if (members.empty())
        m_ourTeam.m_teamId = 0;
    UpdateTeamsToShow();
    auto fish = user.m_attrs.find(kUserFishAttr);
    // The fish is identified by the attributes of the user passed in, not by the erased record. A
    // user without the attribute yields 0.
    const uint64_t fishId = fish == user.m_attrs.end() ? 0 : ObjAttrValueToU64(fish->second);
    if (WaitingRoomViewModel* view = WaitingRoomViewModel::s_instance.get())
        view->RemoveViewFish(fishId);
}

// Takes the player out of our team and out of every match team, since the id is looked for in
// both.
void DataFromServer::RemovePlayerFromMatchResult(const _UserId& id)
{
    auto& members = m_ourTeam.m_members;
    auto it = std::find_if(members.begin(), members.end(), [&](const TeamMemberInfo& m) { return m.m_userId == id; });
    if (it != members.end()) {
        members.erase(it);
        m_ourTeamChanged = true;
    }
    if (members.empty())
        m_ourTeam.m_teamId = 0;
    for (auto team = m_matchTeams.begin(); team != m_matchTeams.end();) {
        auto& list = team->m_members;
        const auto before = list.size();
        // Moves the kept members to the front and cuts off the rest; the size compared with the
        // one before tells whether someone was removed.
        list.erase(std::remove_if(list.begin(), list.end(), [&](const TeamMemberInfo& m) { return m.m_userId == id; }),
                   list.end());
        if (list.size() != before)
            m_matchTeamsChanged = true;
        // A match team left without members is dropped, so it does not show as an empty team. Our
        // own team object stays.
        if (list.empty())
            team = m_matchTeams.erase(team);
        else
            ++team;
    }
    UpdateTeamsToShow();
}

void DataFromServer::ChangeTeamLeader(const vkrn::User& user)
{
    m_ourTeam.m_leader = user.m_userId;
    m_ourTeamChanged = true;
    UpdateTeamsToShow();
}

void DataFromServer::ChangeTeamMemberStatus(const vkrn::User& user, uint8_t status)
{
    // An unknown user changes nothing, and with no flag raised the call below returns early.
    if (TeamMemberInfo* m = FindMember(user.m_userId)) {
        m->m_status = status;
        m_ourTeamChanged = true;
    }
    UpdateTeamsToShow();
}

void DataFromServer::SetCurPlayerStatus(int status)
{
    auto& members = m_ourTeam.m_members;
    // Applies only while the player is alone in the team; with more members the status is left
    // untouched.
    if (members.size() == 1 && members.front().m_userId == CurUserId()) {
        members.front().m_status = uint8_t(status);
        m_ourTeamChanged = true;
    }
    UpdateTeamsToShow();
}

void DataFromServer::UpdateMatchTeams(const std::vector<TeamInfo>& teams)
{
    m_matchTeams.clear();
    // Fetched once before the loop, as each team is tested against it.
    const _UserId me = CurUserId();
    for (const TeamInfo& team : teams) {
        // The list may include our own team. It is merged instead of stored, which keeps it from
        // showing twice and preserves the members' known details.
        if (!team.m_members.empty() && HasMember(team, me)) {
            MergeOurTeam(team);
            continue;
        }
        m_matchTeams.push_back(team);
        m_matchTeamsChanged = true;
    }
    UpdateTeamsToShow();
}

void DataFromServer::InitTeamWithCurUser()
{
    // An existing team is left alone, so this can be called again without losing members.
    if (!m_ourTeam.m_members.empty())
        return;
    m_ourTeamChanged = true;
    TeamMemberInfo me;
    CGameSession* session = CGameSession::s_instance.get();
    me.m_userId = CurUserId();
    if (session)
        me.m_name = session->m_client.GetCurUser().GetName();
    // Set by hand, because a locally built member has no attributes from the server yet.
    me.m_attrs[kFishAttr] = SelectedFish();
    me.m_status = 0;
    m_ourTeam.m_members.push_back(std::move(me));
    m_ourTeam.m_leader = CurUserId();
    UpdateTeamsToShow();
}

void DataFromServer::ClearMatchTeams()
{
    m_matchTeamsChanged = true;
    m_matchTeams.clear();
    UpdateTeamsToShow();
}

void DataFromServer::ClearTeamsForReturnRoom()
{
    // Our own team stays together; only the opponents are removed.
    ClearMatchTeams();
}

void DataFromServer::ClearAllTeams()
{
    ClearMatchTeams();
    // The members, id and leader are reset together, so no stale leader can match the player in
    // IsCurUserTeamLeader.
    m_ourTeam.m_members.clear();
    m_ourTeam.m_teamId = 0;
    m_ourTeam.m_leader = _UserId();
    m_ourTeamChanged = true;
    UpdateTeamsToShow();
}

void DataFromServer::UpdateTeamsToShow()
{
    // Callers may call this after every step: without a team change the list is not rebuilt and
    // its own flag is not raised.
    if (!m_ourTeamChanged && !m_matchTeamsChanged)
        return;
    m_ourTeamChanged = false;
    m_matchTeamsChanged = false;
    m_teamsToShowChanged = true;
    m_teamsToShow.clear();
    Game* game = Game::getInstance();
    // In this kind each player stands alone: our team of one and two match teams of two give five
    // entries.
    if (game && game->m_gameInfo.m_kind == 1) {
        AddSingles(m_teamsToShow, m_ourTeam);
        for (const TeamInfo& team : m_matchTeams)
            AddSingles(m_teamsToShow, team);
        return;
    }
    // Our team goes first, even when it has no members, and the match teams follow in their stored
    // order.
    m_teamsToShow.push_back(m_ourTeam);
    m_teamsToShow.insert(m_teamsToShow.end(), m_matchTeams.begin(), m_matchTeams.end());
}
