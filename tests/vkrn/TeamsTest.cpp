/*
 * Drives the client's team handling from the lobby's side: the tests push team packets through the
 * fake lobby, or call the client's team methods, and then check three things: the client's state,
 * the callbacks recorded in obs and the requests that reach the lobby. A pushed packet takes
 * effect once the client is pumped, so Settle comes between a push and the checks on it. Request
 * and NoRequest read from the same queue and throw away what does not match, so expected requests
 * have to be read in the order they were sent. Exact comparisons of obs.events rely on the log
 * being empty beforehand.
 */
#include "RoomsTestKit.h"

using namespace roomstest;
using vkrn::vkrn_client;

namespace {

// SetUp of LoggedIn leaves each test with a logged-in 10001 and a cleared observer. The helpers
// here build records and queue packets; they neither pump the client nor wait for it.
class TeamsTest : public LoggedIn {
protected:
    static TeamMemberInfo Member(const char* id, const char* name, uint8_t status = 0)
    {
        TeamMemberInfo m;
        m.m_userId = id;
        m.m_name = name;
        m.m_status = status;
        return m;
    }
    static GameInfo Game(uint32_t id, uint8_t kind)
    {
        GameInfo g;
        g.m_gameId = id;
        g.m_kind = kind;
        return g;
    }
    // Queues a full team snapshot. The leader is given separately from the members and nothing
    // checks that it is among them, so an empty id with an empty list can stand for no team.
    bool SendTeam(uint32_t teamId, const char* leader, const std::vector<TeamMemberInfo>& members)
    {
        TeamInfo t;
        t.m_teamId = teamId;
        t.m_leader = leader;
        t.m_members = members;
        return Send(0x2198, Body() << t);
    }
    // A forwarded reply from `replier`.
    bool SendReply(const char* replier, bool accept, bool needAck, uint8_t reason = 4)
    {
        // The first id is the inviter the reply is addressed to, here the client itself. The
        // replier's status 2 and the default reason 4 are values later checks look for, in the
        // acknowledgement and in the callback text.
        return Send(0x1432, Body() << _UserId("10001") << Member(replier, "R", 2) << uint8_t(accept)
                                   << uint8_t(needAck) << reason);
    }
};

} // namespace

TEST_F(TeamsTest, InvitingOneselfSendsNothing)
{
    EXPECT_EQ(client.SendTeamInvite("10001", Game(3, 1), ObjAttrs()), 0);
    // The return value proves nothing here, since a valid invitation returns 0 too. The unchanged
    // state, the unset current game and the missing request show that the call was dropped.
    EXPECT_EQ(client.GetTeamState(), 0);
    EXPECT_EQ(client.GetCurGame().m_gameId, 0u);
    EXPECT_TRUE(NoRequest(0x1431));
}

TEST_F(TeamsTest, InvitationCarriesTheInviterAndTheStampedGame)
{
    ObjAttrs attrs;
    // Attributes passed to the call travel inside the inviter's member record, where key 4 is read
    // back below.
    attrs[4] = ObjAttrValue::Make<uint32_t>(ObjAttrValue::T_UINT32, 9);
    EXPECT_EQ(client.SendTeamInvite("20002", Game(3, 1), attrs), 0); // always 0
    EXPECT_EQ(client.GetTeamState(), 1);
    EXPECT_EQ(client.GetCurGame().m_gameId, 3u); // the caller's id is kept
    std::vector<uint8_t> body;
    ASSERT_TRUE(Request(0x1431, body));
    // Starts at a wrong value so that the 0 expected below must have come from the body.
    uint32_t teamId = 9;
    TeamMemberInfo inviter;
    _UserId invitee;
    GameInfo game;
    Reader r(body);
    r >> teamId >> inviter >> invitee >> game;
    EXPECT_EQ(teamId, 0u);
    EXPECT_STREQ(inviter.m_userId.c_str(), "10001");
    EXPECT_STREQ(inviter.m_name.c_str(), "Me");
    EXPECT_EQ(inviter.m_status, 0);
    EXPECT_EQ(inviter.m_attrs.Get(4).ToUInt(), 9u);
    EXPECT_STREQ(invitee.c_str(), "20002");
    // The sent game carries 1001, the number SetUp gives to SetServerConfig, while the client's
    // own current game keeps the caller's 3.
    EXPECT_EQ(game.m_gameId, 1001u);
    EXPECT_EQ(game.m_kind, 1);
    // Nothing may follow the game record.
    EXPECT_EQ(r.Remaining(), 0u);
}

TEST_F(TeamsTest, ReplyWritesAcceptNeedAckAndReasonAfterTheReplier)
{
    ASSERT_EQ(client.SendTeamInviteReply("20002", true, static_cast<TEAM_INVITE_REPLY_REASON>(6), ObjAttrs()), 1);
    EXPECT_EQ(client.GetTeamState(), 2);
    std::vector<uint8_t> body;
    ASSERT_TRUE(Request(0x1432, body));
    _UserId inviter;
    TeamMemberInfo replier;
    // needAck starts at 9 and the other two at 0, so each expected value differs from its start
    // and a field that was not read would fail.
    uint8_t accept = 0, needAck = 9, reason = 0;
    Reader r(body);
    r >> inviter >> replier >> accept >> needAck >> reason;
    EXPECT_STREQ(inviter.c_str(), "20002");
    EXPECT_STREQ(replier.m_userId.c_str(), "10001");
    EXPECT_EQ(accept, 1);
    EXPECT_EQ(needAck, 0);
    EXPECT_EQ(reason, 6);
}

TEST_F(TeamsTest, ForwardedRepliesAreAcknowledgedByTheTeamState)
{
    // OnTeamInviteReply hands over a user object, so the replier has to be cached first. CacheUser
    // leaves no events behind, which the empty check below depends on.
    ASSERT_TRUE(CacheUser("20002", "Nemo"));
    // From an uncached user: no callback and no acknowledgement.
    ASSERT_TRUE(SendReply("30003", true, true));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(obs.events.empty());
    EXPECT_TRUE(NoRequest(0x1433));

    // Sets the current game to 3, which the acknowledgement then carries. Its own 0x1431 request
    // stays queued until the Request for 0x1433 skips it.
    client.SendTeamInvite("20002", Game(3, 1), ObjAttrs());
    ASSERT_TRUE(SendReply("20002", true, true));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnTeamInviteReply 20002 true 4"}));
    std::vector<uint8_t> ack;
    ASSERT_TRUE(Request(0x1433, ack));
    int32_t result = -1;
    TeamMemberInfo inviter, replier;
    GameInfo game;
    Reader(ack) >> result >> inviter >> replier >> game;
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(inviter.m_userId.c_str(), "10001");
    EXPECT_STREQ(replier.m_userId.c_str(), "20002");
    // Status 2 comes from the record SendReply built, so the replier's record is passed on as
    // received.
    EXPECT_EQ(replier.m_status, 2);
    EXPECT_EQ(game.m_gameId, 3u);

    // In a team already: result 18 and an empty game.
    ASSERT_TRUE(SendTeam(7, "10001", {Member("10001", "Me")}));
    ASSERT_TRUE(SendReply("20002", false, true));
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(Request(0x1433, ack));
    Reader r2(ack);
    // A fresh record, because game still holds 3 from the first acknowledgement.
    GameInfo empty;
    r2 >> result >> inviter >> replier >> empty;
    EXPECT_EQ(result, 18);
    EXPECT_EQ(empty.m_gameId, 0u);

    // No acknowledgement asked: none sent.
    ASSERT_TRUE(SendReply("20002", true, false));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(NoRequest(0x1433));
}

TEST_F(TeamsTest, SnapshotsReplaceTheTeamAndJoinsUpdateInPlace)
{
    ASSERT_TRUE(SendTeam(7, "20002", {Member("20002", "Nemo"), Member("10001", "Me"), Member("30003", "Dory")}));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(client.GetTeamState(), 3);
    EXPECT_EQ(client.GetTeam().m_teamId, 7u);
    EXPECT_STREQ(client.GetTeam().m_leader.c_str(), "20002");
    ASSERT_EQ(client.GetTeam().m_members.size(), 3u);

    // 30003 is already at index 2, so its entry is overwritten there; 40004 is new and goes to the
    // end, giving four members.
    ASSERT_TRUE(Send(0x2195, Body() << Member("30003", "Dory2", 5)));
    ASSERT_TRUE(Send(0x2195, Body() << Member("40004", "Marlin")));
    ASSERT_TRUE(Settle());
    ASSERT_EQ(client.GetTeam().m_members.size(), 4u);
    EXPECT_STREQ(client.GetTeam().m_members[2].m_name.c_str(), "Dory2");
    EXPECT_EQ(client.GetTeam().m_members[2].m_status, 5);
    EXPECT_STREQ(client.GetTeam().m_members[3].m_userId.c_str(), "40004");

    // A snapshot with no members still counts as an update: it empties the list but does not reset
    // the team state.
    ASSERT_TRUE(SendTeam(0, "", {}));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(client.GetTeam().m_members.empty());
    EXPECT_EQ(client.GetTeamState(), 3); // kept
    EXPECT_EQ(obs.Calls("OnTeamUpdate"), 2u);
    // Both joins are reported, including the one that merely refreshed an existing member.
    EXPECT_EQ(obs.Calls("OnUserJoinTeam"), 2u);
}

TEST_F(TeamsTest, LeavingClearsTheTeamWhateverTheResult)
{
    ASSERT_TRUE(SendTeam(7, "10001", {Member("10001", "Me"), Member("20002", "Nemo")}));
    ASSERT_TRUE(Settle());
    // Drops the OnTeamUpdate of the snapshot, so the final comparison sees just what leaving
    // produced.
    obs.Clear();
    ASSERT_EQ(client.LeaveTeam(), 1);
    EXPECT_EQ(client.GetTeamState(), 4);
    std::vector<uint8_t> body;
    ASSERT_TRUE(Request(0x1435, body));
    EXPECT_EQ(body, (LobbyBody().UserId("10001").Str("Me").U32(7).bytes()));
    EXPECT_EQ(client.GetTeam().m_teamId, 7u); // until the lobby answers
    // Result 5 is not success, yet the team is cleared and the state goes from 4 to 0; the code
    // reaches the observer unchanged.
    ASSERT_TRUE(Send(0x2194, LobbyBody().I32(5)));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(client.GetTeam().m_teamId, 0u);
    EXPECT_TRUE(client.GetTeam().m_members.empty());
    EXPECT_EQ(client.GetTeamState(), 0);
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnLeaveTeamRet 5"}));
}

TEST_F(TeamsTest, OnlyTheLeaderRemovesMembers)
{
    EXPECT_EQ(client.KickoutTeamMember("20002"), 0); // no team, no leader
    ASSERT_TRUE(SendTeam(7, "10001", {Member("10001", "Me"), Member("20002", "Nemo")}));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(client.KickoutTeamMember("10001"), 0); // not oneself
    ASSERT_EQ(client.KickoutTeamMember("20002"), 1);
    std::vector<uint8_t> body;
    ASSERT_TRUE(Request(0x1436, body));
    EXPECT_EQ(body, (LobbyBody().UserId("10001").UserId("20002").bytes()));
    EXPECT_EQ(client.GetTeam().m_members.size(), 2u); // the lobby reports the departure

    // The same two members under another leader: 20002 could be removed a moment ago and is now
    // refused because 10001 no longer leads.
    ASSERT_TRUE(SendTeam(8, "20002", {Member("10001", "Me"), Member("20002", "Nemo")}));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(client.KickoutTeamMember("20002"), 0);
}

TEST_F(TeamsTest, BeingRemovedClearsTheTeamSilently)
{
    ASSERT_TRUE(SendTeam(7, "20002", {Member("10001", "Me"), Member("20002", "Nemo"), Member("30003", "D")}));
    ASSERT_TRUE(Settle());
    obs.Clear();
    // The second id names the member being removed and the first the one who removes, so this push
    // concerns 30003 and the next one the client itself.
    ASSERT_TRUE(Send(0x1436, Body() << _UserId("20002") << _UserId("30003")));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(client.GetTeam().m_teamId, 7u); // another member: nothing changes
    ASSERT_TRUE(Send(0x1436, Body() << _UserId("20002") << _UserId("10001")));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(client.GetTeam().m_teamId, 0u);
    EXPECT_EQ(client.GetTeamState(), 0);
    EXPECT_EQ(client.GetMatchingState(), 0);
    // Covers both pushes: neither removal reaches the observer, so a caller learns of its own from
    // the team state.
    EXPECT_TRUE(obs.events.empty());
}

TEST_F(TeamsTest, DeparturesLeaderChangesAndStatuses)
{
    ASSERT_TRUE(CacheUser("20002", "Nemo"));
    // Cached but never put in the team, so the missing status callback for 40004 is due to
    // membership and not to an unknown user.
    ASSERT_TRUE(CacheUser("40004", "Stranger"));
    ASSERT_TRUE(SendTeam(7, "10001", {Member("10001", "Me"), Member("20002", "Nemo"), Member("30003", "D")}));
    ASSERT_TRUE(Settle());
    obs.Clear();
    // 30003 is not cached: removed from the list, no callback.
    ASSERT_TRUE(Send(0x2196, Body() << _UserId("30003") << uint8_t(1)));
    ASSERT_TRUE(Send(0x219A, Body() << _UserId("20002")));
    ASSERT_TRUE(Send(0x219E, Body() << _UserId("20002") << uint8_t(3)));
    ASSERT_TRUE(Send(0x219E, Body() << _UserId("40004") << uint8_t(3))); // a stranger: nothing
    ASSERT_TRUE(Send(0x219E, Body() << _UserId("10001") << uint8_t(4)));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnTeamLeaderChanged 20002", "OnTeamMemberStatusChanged 20002 3",
                                                    "OnTeamMemberStatusChanged 10001 4"}));
    ASSERT_EQ(client.GetTeam().m_members.size(), 2u);
    EXPECT_STREQ(client.GetTeam().m_leader.c_str(), "20002");
    // With 30003 gone the list is 10001 at index 0 and 20002 at index 1, each holding the status
    // from its own push.
    EXPECT_EQ(client.GetTeam().m_members[1].m_status, 3);
    EXPECT_EQ(client.GetTeam().m_members[0].m_status, 4);
    // The departure of an uncached member makes the client ask for that user's info, even though
    // no callback was made.
    EXPECT_TRUE(client.IsUserInfoRequested("30003"));
}

TEST_F(TeamsTest, TeamQueriesAreAnsweredByTheLeaderOnly)
{
    ASSERT_TRUE(SendTeam(7, "20002", {Member("10001", "Me"), Member("20002", "Nemo")}));
    // No Settle is needed between the two pushes, since packets are handled in the order sent and
    // the query already sees the new leader.
    ASSERT_TRUE(Send(0x21A3, LobbyBody()));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(NoRequest(0x143C));

    ASSERT_TRUE(SendTeam(7, "10001", {Member("10001", "Me"), Member("20002", "Nemo")}));
    ASSERT_TRUE(Send(0x21A3, LobbyBody()));
    ASSERT_TRUE(Settle());
    std::vector<uint8_t> body;
    ASSERT_TRUE(Request(0x143C, body));
    int32_t result = -1;
    _UserId me;
    TeamInfo team;
    GameInfo game;
    Reader(body) >> result >> me >> team >> game;
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(me.c_str(), "10001");
    EXPECT_EQ(team.m_teamId, 7u);
    EXPECT_EQ(team.m_members.size(), 2u);
    // Any recorded event must be a team update from the snapshots; answering a query makes no
    // callback of its own.
    EXPECT_TRUE(obs.events.empty() || obs.Calls("OnTeamUpdate") == obs.events.size());
}

TEST_F(TeamsTest, InviteResultsAndReplyResults)
{
    ASSERT_TRUE(CacheUser("20002", "Nemo"));
    ASSERT_TRUE(Send(0x2191, Body() << int32_t(3) << _UserId("20002")));
    ASSERT_TRUE(Send(0x2191, Body() << int32_t(0) << _UserId("50005"))); // not cached: dropped
    // A reply result that ends after the accept byte carries an empty game.
    ASSERT_TRUE(Send(0x2192, Body() << int32_t(0) << _UserId("20002") << uint8_t(1)));
    ASSERT_TRUE(Send(0x2192, Body() << int32_t(0) << _UserId("20002") << uint8_t(0) << Game(9, 2)));
    ASSERT_TRUE(Send(0x1431, Body() << uint32_t(0) << Member("20002", "Nemo") << _UserId("10001") << Game(4, 1)));
    ASSERT_TRUE(Send(0x2199, Body() << int32_t(2) << _UserId("20002")));
    ASSERT_TRUE(Send(0x219D, LobbyBody().I32(0)));
    ASSERT_TRUE(Settle());
    // Seven packets were sent and the one naming the uncached 50005 is dropped, which leaves six
    // events in sending order.
    ASSERT_EQ(obs.events.size(), 6u);
    EXPECT_EQ(obs.events[0], "OnTeamInviteRet 3 20002");
    // The last number is the game id: 0 for the body that stopped after the accept byte, 9 for the
    // one that included a game.
    EXPECT_EQ(obs.events[1], "OnTeamInviteReplyRet 0 20002 true 0");
    EXPECT_EQ(obs.events[2], "OnTeamInviteReplyRet 0 20002 false 9");
    EXPECT_EQ(obs.calls[3].name, "OnTeamInvite");
    EXPECT_EQ(obs.calls[3].args[0], "20002");
    EXPECT_EQ(obs.calls[3].args[1], "Nemo");
    EXPECT_EQ(obs.events[4], "OnChangeTeamLeaderRet 2");
    EXPECT_EQ(obs.events[5], "OnReadyInTeamRet 0");
    EXPECT_EQ(client.GetMatchingState(), 1);
    EXPECT_EQ(client.GetTeamState(), 0); // none of these moves it
}
