/*
 * Turns leaderboard records and messages into bytes and back, and carries requests and replies
 * between the game and the lobby. A request starts in a vkrn_client method, is filled into a
 * message and leaves through LobbySession::SendCmd. A reply reaches a LobbySession Handle method,
 * which hands its fields to m_observer; the OnLobby methods of vkrn_client then pass results on to
 * the KQVPlusObserver objects through FanOut. Each pack or toNetPack must write its fields in the
 * order its counterpart reads them, because the fields carry no tags.
 */
#include "vkrn_client/Leaderboard.h"

#include "vkrn_client/LobbySession.h"
#include "vkrn_client/UserCache.h"
#include "vkrn_client/vkrn_client.h"

// ---- records ----

void USER_RANK_SCORE::pack(IStreamBuffer& b) const { b << id << score << rank; }

// The three fields have no record frame of their own, because USER_RANK_SCORE_INFO places them at
// the head of its record. A field added here would shift everything that follows in that record
// too.
void USER_RANK_SCORE::unpack(IStreamBuffer& b) { b >> id >> score >> rank; }

void USER_RANK_SCORE_INFO::pack(IStreamBuffer& b) const
{
    b.BeginRecord();
    USER_RANK_SCORE::pack(b);
    // The count is written by hand as 32 bits because unpack reads the members one by one after
    // ReadCount, not with a vector operator.
    b << static_cast<uint32_t>(members.size());
    for (const auto& [id, info] : members)
        b << id << info;
    b.EndRecord();
}

// Members are appended to those already held, so unpack into a newly made record.
void USER_RANK_SCORE_INFO::unpack(IStreamBuffer& b)
{
    uint32_t end = b.ReadRecordEnd();
    USER_RANK_SCORE::unpack(b);
    uint32_t n = ReadCount(b);
    // The count comes from the wire, so the loop also ends when the buffer runs out.
    for (uint32_t i = 0; i < n && b.Remaining() > 0; ++i) {
        uint32_t before = b.PosRead();
        std::pair<_UserId, UserInfoBasic> member;
        b >> member.first >> member.second;
        // A read that consumes nothing would repeat until n is reached and add an empty member
        // each time, so the loop gives up on the first one.
        if (b.PosRead() == before)
            break;
        members.push_back(std::move(member));
    }
    // Moves to the end of the record whatever was read, so extra fields at its tail are passed
    // over and the next record starts at the right place.
    b.SkipTo(end);
}

void SUB_LEADERBOARD::pack(IStreamBuffer& b) const
{
    b.BeginRecord();
    b << text1 << text2 << text3 << leaderboard_id << score_type;
    b.EndRecord();
}

void SUB_LEADERBOARD::unpack(IStreamBuffer& b)
{
    uint32_t end = b.ReadRecordEnd();
    b >> text1 >> text2 >> text3 >> leaderboard_id >> score_type;
    b.SkipTo(end);
}

// The order on the wire is not the order of declaration: text3 and text4 come after subs, because
// they belong to the optional tail that unpack may find missing.
void LEADERBOARD_VIEW::pack(IStreamBuffer& b) const
{
    b.BeginRecord();
    b << text1 << text2 << number1 << number2 << number3 << subs;
    b << text3 << text4 << number4 << number5 << number6 << number7;
    b.EndRecord();
}

// The fields up to subs are read unconditionally, the rest only while the record lasts. A record
// that ends after text3 leaves text4 empty and number4 to number7 at their initial 0.
void LEADERBOARD_VIEW::unpack(IStreamBuffer& b)
{
    uint32_t end = b.ReadRecordEnd();
    b >> text1 >> text2 >> number1 >> number2 >> number3 >> subs;
    if (b.InRecord(end))
        b >> text3;
    if (b.InRecord(end))
        b >> text4;
    // The pointers are listed in wire order; changing that order would put the values in the wrong
    // members.
    for (int32_t* n : {&number4, &number5, &number6, &number7})
        if (b.InRecord(end))
            b >> *n;
    b.SkipTo(end);
}

// class_id and last are unsigned in the struct and cast to int32_t here, which keeps their 32
// bits; unpack reads them straight into the unsigned members.
void LEADERBOARD_CLASS::pack(IStreamBuffer& b) const
{
    b.BeginRecord();
    b << static_cast<int32_t>(class_id) << text1 << text2 << text3 << static_cast<int32_t>(last);
    b.EndRecord();
}

void LEADERBOARD_CLASS::unpack(IStreamBuffer& b)
{
    uint32_t end = b.ReadRecordEnd();
    b >> class_id >> text1 >> text2 >> text3 >> last;
    b.SkipTo(end);
}

// ---- messages ----

void CTGetLeaderboardListRequest::toNetPack(INetPacket& p) const
{
    // The base class part comes first here and in loadFromNetPack, as in the other messages, so
    // the message's own fields start after it on both sides.
    CmdRequest::toNetPack(p);
    p << m_userId;
}

void CTGetLeaderboardListRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_userId;
}

void TCGetLeaderboardListResponse::toNetPack(INetPacket& p) const
{
    CmdResponse::toNetPack(p);
    p << m_views << m_text << m_classes;
}

void TCGetLeaderboardListResponse::loadFromNetPack(INetPacket& p)
{
    CmdResponse::loadFromNetPack(p);
    p >> m_views;
    // One test covers both fields: a packet with anything after the views must hold the text and
    // then the classes.
    if (p.Remaining() > 0)
        p >> m_text >> m_classes;
}

void CTGetLeaderboardRankRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_userId << m_leaderboardId << m_scoreType << m_firstRank << m_count;
}

void CTGetLeaderboardRankRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_userId >> m_leaderboardId >> m_scoreType >> m_firstRank >> m_count;
}

void TCGetLeaderboardRankResponse::toNetPack(INetPacket& p) const
{
    CmdResponse::toNetPack(p);
    p << m_leaderboardId << m_scoreType << m_firstRank << m_count << m_entries;
}

void TCGetLeaderboardRankResponse::loadFromNetPack(INetPacket& p)
{
    CmdResponse::loadFromNetPack(p);
    p >> m_leaderboardId >> m_scoreType >> m_firstRank >> m_count >> m_entries;
}

void CLGetUserLeaderboardScore::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    // m_scoreType goes last, after the user list, because the reader treats it as an optional
    // tail.
    p << m_leaderboardId << m_users << m_scoreType;
}

void CLGetUserLeaderboardScore::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_leaderboardId >> m_users;
    if (p.Remaining() > 0)
        p >> m_scoreType;
}

void CLGetFriendLeaderboardScore::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_leaderboardId;
}

void CLGetFriendLeaderboardScore::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_leaderboardId;
}

void LCGetUserLeaderboardScoreResponse::toNetPack(INetPacket& p) const
{
    CmdResponse::toNetPack(p);
    p << m_leaderboardId << m_entries << m_text << m_scoreType << m_friends;
}

void LCGetUserLeaderboardScoreResponse::loadFromNetPack(INetPacket& p)
{
    CmdResponse::loadFromNetPack(p);
    p >> m_leaderboardId >> m_entries;
    // Each tail field has its own test, so a reply may stop after any of them. One that ends after
    // m_text leaves m_scoreType and m_friends at 0.
    if (p.Remaining() > 0)
        p >> m_text;
    if (p.Remaining() > 0)
        p >> m_scoreType;
    if (p.Remaining() > 0)
        p >> m_friends;
}

void LCUserLeaderboardRankChangedRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_leaderboardId << m_previousRank << m_newRank << m_team << m_name;
}

void LCUserLeaderboardRankChangedRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_leaderboardId >> m_previousRank >> m_newRank >> m_team;
    // m_name alone is optional; m_team before it must be present, since it decides which callback
    // is used.
    if (p.Remaining() > 0)
        p >> m_name;
}

namespace vkrn {

// ---- lobby session ----

int LobbySession::RequestUserLeaderboardScore(unsigned int leaderboardId, const std::vector<_UserId>& users,
                                              unsigned char scoreType)
{
    CLGetUserLeaderboardScore req;
    req.m_leaderboardId = static_cast<int32_t>(leaderboardId);
    req.m_users = users;
    req.m_scoreType = scoreType;
    // 1 says that SendCmd took the message, not that scores have arrived; those come later through
    // a Handle method.
    return SendCmd(req) ? 1 : 0;
}

int LobbySession::RequestFriendLeaderboardScore(unsigned int leaderboardId)
{
    // Takes no user list and no score type; the leaderboard id is the whole request.
    CLGetFriendLeaderboardScore req;
    req.m_leaderboardId = static_cast<int32_t>(leaderboardId);
    return SendCmd(req) ? 1 : 0;
}

int LobbySession::HandleLeaderboardListRet(const TCGetLeaderboardListResponse& msg)
{
    // The observer takes text, classes, views, while the message holds views, text, classes. With
    // no observer the reply is dropped, and the return value is 0 either way.
    if (m_observer)
        m_observer->OnLobbyLeaderboardListRet(msg.m_errCode, msg.m_text, msg.m_classes, msg.m_views);
    return 0;
}

int LobbySession::HandleLeaderboardRankRet(const TCGetLeaderboardRankResponse& msg)
{
    // The signed wire fields are converted to unsigned for the observer, so a -1 would arrive as
    // 4294967295.
    if (m_observer)
        m_observer->OnLobbyLeaderboardRankRet(msg.m_errCode, static_cast<uint32_t>(msg.m_leaderboardId),
                                              static_cast<uint32_t>(msg.m_scoreType),
                                              static_cast<uint32_t>(msg.m_firstRank),
                                              static_cast<uint32_t>(msg.m_count), msg.m_entries);
    return 0;
}

int LobbySession::HandleGetUserLeaderboardScoreRet(const LCGetUserLeaderboardScoreResponse& msg)
{
    if (m_observer)
        m_observer->OnLobbyUserLeaderboardScoreRet(msg.m_errCode, static_cast<uint32_t>(msg.m_leaderboardId),
                                                   msg.m_scoreType, msg.m_entries, msg.m_text, msg.m_friends != 0);
    return 0;
}

int LobbySession::HandleUserLeaderboardRank(const LCUserLeaderboardRankChangedRequest& msg)
{
    // The ranks stay signed, unlike the leaderboard id, and any nonzero m_team counts as a team.
    if (m_observer)
        m_observer->OnLobbyUserLeaderboardRankChanged(static_cast<uint32_t>(msg.m_leaderboardId), msg.m_previousRank,
                                                      msg.m_newRank, msg.m_team != 0, msg.m_name);
    return 0;
}

// ---- facade ----

int vkrn_client::RequestLeaderboarList()
{
    // Without a lobby session the answer is 0, the same as for a failed send, so callers can't
    // tell the two apart.
    if (!m_lobby)
        return 0;
    CTGetLeaderboardListRequest req;
    req.m_userId = m_cur_user.m_userId;
    return m_lobby->SendCmd(req) ? 1 : 0;
}

int vkrn_client::RequestLeaderboardRank(unsigned int leaderboardId, unsigned char scoreType, unsigned int firstRank,
                                        unsigned int count)
{
    if (!m_lobby)
        return 0;
    CTGetLeaderboardRankRequest req;
    req.m_userId = m_cur_user.m_userId;
    req.m_leaderboardId = static_cast<int32_t>(leaderboardId);
    req.m_scoreType = scoreType;
    req.m_firstRank = static_cast<int32_t>(firstRank);
    req.m_count = static_cast<int32_t>(count);
    return m_lobby->SendCmd(req) ? 1 : 0;
}

int vkrn_client::RequestUserLeaderboardScore(unsigned int leaderboardId, const _UserId& user, unsigned char scoreType)
{
    if (!m_lobby)
        return 0;
    // The lobby message takes a list, so a single user goes out as a list of one.
    return m_lobby->RequestUserLeaderboardScore(leaderboardId, std::vector<_UserId>{user}, scoreType);
}

int vkrn_client::RequestCurUserLeaderboardScore(unsigned int leaderboardId, unsigned char scoreType)
{
    return RequestUserLeaderboardScore(leaderboardId, m_cur_user.m_userId, scoreType);
}

int vkrn_client::RequestFriendLeaderboardScore(unsigned int leaderboardId)
{
    return m_lobby ? m_lobby->RequestFriendLeaderboardScore(leaderboardId) : 0;
}

void vkrn_client::OnLobbyLeaderboardListRet(int result, const std::string& text,
                                            const std::vector<LEADERBOARD_CLASS>& classes,
                                            const std::vector<LEADERBOARD_VIEW>& views)
{
    // The lambda borrows the parameters by reference, so it can be used only while this call
    // lasts.
    FanOut([&](KQVPlusObserver& o) { o.OnLeaderboardListRet(result, text, classes, views); });
}

void vkrn_client::OnLobbyLeaderboardRankRet(int result, uint32_t leaderboardId, uint32_t scoreType, uint32_t firstRank,
                                            uint32_t count, const std::vector<USER_RANK_SCORE_INFO>& entries)
{
    // The cache is updated before the fan-out, so an observer that looks up a member from its
    // callback finds the new data. A failed result skips the cache but is still reported.
    if (result == 0) {
        for (const USER_RANK_SCORE_INFO& entry : entries)
            for (const auto& [id, basic] : entry.members)
                if (!id.empty() && basic.m_gender != 254)
                    m_user_cache.UpdateUser(id, basic);
    }
    FanOut([&](KQVPlusObserver& o) { o.OnLeaderboardRankRet(result, leaderboardId, scoreType, firstRank, count, entries); });
}

void vkrn_client::OnLobbyUserLeaderboardScoreRet(int result, uint32_t leaderboardId, uint32_t scoreType,
                                                 const std::vector<USER_RANK_SCORE_INFO>& entries,
                                                 const std::string& text, bool friends)
{
    // Observers get text as a C string that points into the caller's string, so one that needs it
    // later has to copy it.
    FanOut([&](KQVPlusObserver& o) {
        o.OnUserLeaderboardScoreRet(result, leaderboardId, scoreType, entries, text.c_str(), friends);
    });
}

void vkrn_client::OnLobbyUserLeaderboardRankChanged(uint32_t leaderboardId, int previousRank, int newRank, bool team,
                                                    const std::string& name)
{
    // One message serves both kinds of change; the flag picks the callback and is not itself
    // passed on.
    if (team)
        FanOut([&](KQVPlusObserver& o) { o.OnTeamLeaderboardScoreRankChanged(leaderboardId, previousRank, newRank, name.c_str()); });
    else
        FanOut([&](KQVPlusObserver& o) { o.OnUserLeaderboardScoreRankChanged(leaderboardId, previousRank, newRank, name.c_str()); });
}

} // namespace vkrn
