/*
 * Checks how the client enters, leaves and changes game modes, and how its matching state moves
 * between 0 and 3. Calls on the client are checked by the request they put on the wire, and lobby
 * messages by the events and state they cause. The current game, the team and the matching state
 * influence one another, so many tests first set one of them through a reply handler. Keep-alives
 * are driven with chosen clock values instead of real time. The last test runs a client that has
 * no lobby at all.
 */
#include "RoomsTestKit.h"

using namespace roomstest;
using vkrn::vkrn_client;

namespace {

// Reaches the facade's matching keep-alive step with a chosen clock value.
struct KeepAliveAccess : vkrn_client {
    using vkrn_client::SendMatchingKeepAlive;
};
// The using-declaration makes the name accessible through KeepAliveAccess, but the pointer taken
// still has the type of a vkrn_client member. It can therefore be applied to any client without a
// cast.
void KeepAliveAt(vkrn_client& c, uint32_t now) { (c.*(&KeepAliveAccess::SendMatchingKeepAlive))(now); }

GameInfo Game(uint32_t id, uint8_t kind)
{
    GameInfo g;
    g.m_gameId = id;
    g.m_kind = kind;
    return g;
}

TeamMemberInfo Member(const char* id, uint8_t status)
{
    TeamMemberInfo m;
    m.m_userId = id;
    m.m_status = status;
    return m;
}

TeamInfo Team(uint32_t id, const char* leader, std::vector<TeamMemberInfo> members)
{
    TeamInfo t;
    t.m_teamId = id;
    t.m_leader = leader;
    t.m_members = std::move(members);
    return t;
}

class GameModesTest : public LoggedIn {
protected:
    // Reads what the lobby has been sent until a short quiet; counts one code.
    size_t Drain(uint16_t op)
    {
        size_t n = 0;
        testkit::wire::Packet p;
        // Packets with other codes are read and dropped too, so a request that a test wants to
        // inspect must be fetched before Drain is called.
        while (lobby.Next(p, 200))
            n += p.opcode == op;
        return n;
    }
};

} // namespace

TEST_F(GameModesTest, EnteringStampsTheGameAndResetsMatching)
{
    // Puts matching in state 2, so the 0 seen after entering a mode is a real reset.
    ASSERT_EQ(client.StartMatching(Game(3, 1), ObjAttrs()), 1);
    EXPECT_EQ(client.GetMatchingState(), 2);
    ObjAttrs attrs;
    attrs[2] = ObjAttrValue::Make<int32_t>(ObjAttrValue::T_INT32, -4);
    ASSERT_EQ(client.EnterGameMode(Game(5, 2), attrs), 1);
    EXPECT_EQ(client.GetMatchingState(), 0);
    EXPECT_EQ(client.GetCurGame().m_gameId, 5u);
    std::vector<uint8_t> body;
    ASSERT_TRUE(Request(0x1420, body));
    TeamMemberInfo me;
    GameInfo game;
    Reader r(body);
    r >> me >> game;
    EXPECT_STREQ(me.m_userId.c_str(), "10001");
    EXPECT_EQ(me.m_attrs.Get(2).As<int32_t>(), -4);
    // The request carries 1001 in place of the id, while the client's current game keeps 5. The
    // kind is sent unchanged.
    EXPECT_EQ(game.m_gameId, 1001u);
    EXPECT_EQ(game.m_kind, 2);
    EXPECT_EQ(r.Remaining(), 0u);
}

TEST_F(GameModesTest, LeavingEmptiesTheCurrentGameAndChangingComparesWithIt)
{
    ASSERT_EQ(client.EnterGameMode(Game(5, 2), ObjAttrs()), 1);
    // The same mode again: nothing to send.
    EXPECT_EQ(client.ChangeGameMode(Game(5, 2)), 1);
    EXPECT_TRUE(NoRequest(0x1438));
    ASSERT_EQ(client.LeaveGameMode(Game(5, 2)), 1);
    EXPECT_EQ(client.GetCurGame(), GameInfo());
    std::vector<uint8_t> body;
    ASSERT_TRUE(Request(0x1421, body));
    _UserId me;
    GameInfo game;
    Reader(body) >> me >> game;
    EXPECT_EQ(game.m_gameId, 1001u);
    // The same mode as before, but the current game is now empty, so the comparison fails and the
    // request goes out.
    ASSERT_EQ(client.ChangeGameMode(Game(5, 2)), 1);
    ASSERT_TRUE(Request(0x1438, body));
    Reader(body) >> me >> game;
    EXPECT_EQ(game.m_gameId, 5u); // not stamped
    // The current game follows the lobby's announcement only.
    EXPECT_EQ(client.GetCurGame(), GameInfo());
    // The lobby's announcement is what finally sets the current game to 5.
    ASSERT_TRUE(Send(0x219C, Body() << Game(5, 2)));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(client.GetCurGame().m_gameId, 5u);
}

TEST_F(GameModesTest, OnlyTheLeaderChangesATeamsMode)
{
    // The current user 10001 is a member, but 20002 leads the team, so the change is refused on
    // the client and never reaches the lobby.
    ASSERT_TRUE(Send(0x2198, Body() << Team(7, "20002", {Member("10001", 0), Member("20002", 0)})));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(client.ChangeGameMode(Game(9, 1)), 0);
    EXPECT_TRUE(NoRequest(0x1438));
}

TEST_F(GameModesTest, MatchingKeepAliveOncePerSecond)
{
    ASSERT_EQ(client.StartMatching(Game(3, 1), ObjAttrs()), 1);
    std::vector<uint8_t> body;
    // Fetched before Drain, which would otherwise discard it.
    ASSERT_TRUE(Request(0x143D, body));
    TeamMemberInfo me;
    GameInfo game;
    uint8_t flag = 0;
    Reader(body) >> me >> game >> flag;
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(game.m_gameId, 1001u);

    KeepAliveAt(client, 5000); // the first goes out at once
    // 5400 and 5900 are 400 and 900 after the last one sent, too early. 6000 is exactly 1000 after
    // it and is sent, which makes two in all.
    KeepAliveAt(client, 5400);
    KeepAliveAt(client, 5900);
    KeepAliveAt(client, 6000);
    EXPECT_EQ(client.GetLastMatchingKeepAlive(), 6000u);
    EXPECT_EQ(Drain(0x143E), 2u);

    // A refused start ends matching and its keep-alives.
    ASSERT_TRUE(Send(0x21A4, LobbyBody().I32(3)));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(client.GetMatchingState(), 0);
    // Removes keep-alives sent while matching was still on, so the check below sees only what the
    // next call does.
    Drain(0x143E);
    // Long past the interval, so the silence comes from the matching state and not from the timer.
    KeepAliveAt(client, 90000);
    EXPECT_TRUE(NoRequest(0x143E));
}

TEST_F(GameModesTest, MatchingStateFollowsTheReplies)
{
    // Each row puts the client in the state before, delivers one message and expects the state
    // after. For 0x219F the first byte is a kind that decides how the rest is read.
    struct Row {
        uint16_t op;
        std::vector<uint8_t> body;
        int before;
        int after;
    };
    const Row rows[] = {
        {0x21A4, LobbyBody().I32(0).bytes(), 0, 2},
        {0x21A5, LobbyBody().I32(4).bytes(), 2, 2}, // a failed cancel leaves matching on
        {0x21A5, LobbyBody().I32(0).bytes(), 2, 0},
        {0x2190, LobbyBody().I32(0).bytes(), 2, 2}, // quick play changes nothing
        {0x219F, LobbyBody().U8(3).U32(40).bytes(), 0, 2},
        {0x219F, LobbyBody().U8(4).U32(41).bytes(), 1, 2},
        {0x219F, LobbyBody().U8(2).U32(41).bytes(), 1, 1}, // other kinds: nothing
        {0x219D, LobbyBody().I32(0).bytes(), 0, 1},
        {0x219D, LobbyBody().I32(1).bytes(), 1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.op << " from " << r.before);
        // Reaches the starting state through ordinary calls: a successful matching reply gives 2,
        // a successful ready reply gives 1, and entering a mode gives 0.
        if (r.before == 2)
            client.OnLobbyTeamMatching(0);
        else if (r.before == 1)
            client.OnLobbyReadyInTeamRet(0);
        else
            client.EnterGameMode(Game(1, 1), ObjAttrs());
        // Confirms the starting state, so a row that expects no change cannot pass by accident.
        ASSERT_EQ(client.GetMatchingState(), r.before);
        ASSERT_TRUE(lobby.Peer().SendPacket(r.op, r.body));
        ASSERT_TRUE(Settle());
        EXPECT_EQ(client.GetMatchingState(), r.after);
    }
}

TEST_F(GameModesTest, FailedMatchResetsEveryMemberStatus)
{
    // Only 20002 is cached. 30003 stays unknown, which is why no event names it below although its
    // status is reset as well.
    ASSERT_TRUE(CacheUser("20002", "Nemo"));
    ASSERT_TRUE(Send(0x2198, Body() << Team(7, "10001",
                                            {Member("10001", 2), Member("20002", 2), Member("30003", 2)})));
    ASSERT_TRUE(Settle());
    client.OnLobbyTeamMatching(0);
    // Drops the events of the team and matching setup.
    obs.Clear();
    // Kind 5 is the match result, here failure 6. A failed result has no team list, and the event
    // then reports 0 teams.
    ASSERT_TRUE(Send(0x219F, LobbyBody().U8(5).I32(6)));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnTeamMemberStatusChanged 10001 0",
                                                    "OnTeamMemberStatusChanged 20002 0", "OnTeamMatchResult 6 0"}));
    for (const TeamMemberInfo& m : client.GetTeam().m_members)
        EXPECT_EQ(m.m_status, 0);
    EXPECT_EQ(client.GetMatchingState(), 0);
}

TEST_F(GameModesTest, MatchAndRoomResultsOutsideATeam)
{
    // Without a team there are no members to reset, yet the current user's own status change is
    // still reported.
    ASSERT_TRUE(Send(0x219F, LobbyBody().U8(5).I32(6)));
    std::vector<TeamInfo> teams{Team(7, "10001", {Member("10001", 0)}), Team(8, "20002", {Member("20002", 0)})};
    // A successful result is followed by the teams; the event gives their number, 2.
    ASSERT_TRUE(Send(0x219F, Body() << uint8_t(5) << int32_t(0) << teams));
    RoomProperty room;
    room.m_roomId = 321;
    // Kind 7 is the result of creating the room, and on success the room record follows.
    ASSERT_TRUE(Send(0x219F, Body() << uint8_t(7) << int32_t(0) << room));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnTeamMemberStatusChanged 10001 0", "OnTeamMatchResult 6 0",
                                                    "OnTeamMatchResult 0 2", "OnTeamCreateRoomResult 0 321"}));
    EXPECT_EQ(client.GetMatchingState(), 3);
    // A failure carries no room and takes matching from 3 back to 0.
    ASSERT_TRUE(Send(0x219F, Body() << uint8_t(7) << int32_t(9)));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(client.GetMatchingState(), 0);
}

TEST_F(GameModesTest, ResumingAdoptsTheTeamThatHoldsTheCurrentUser)
{
    // Team 5 comes first but does not hold 10001, so the search has to go on to team 6.
    std::vector<TeamInfo> teams{Team(5, "20002", {Member("20002", 0)}),
                                Team(6, "30003", {Member("30003", 0), Member("10001", 1)})};
    ASSERT_EQ(client.ResumeUnfinishedGame(Game(4, 1), teams, 99), 1);
    EXPECT_EQ(client.GetTeam().m_teamId, 6u);
    EXPECT_STREQ(client.GetTeam().m_leader.c_str(), "30003");
    EXPECT_EQ(client.GetTeam().m_members.size(), 2u);
    // The team state is set by the resume call itself; no reply from the lobby has arrived.
    EXPECT_EQ(client.GetTeamState(), 3);
    EXPECT_EQ(client.GetCurGame().m_gameId, 4u);
    std::vector<uint8_t> body;
    ASSERT_TRUE(Request(0x143B, body));
    _UserId me;
    GameInfo game;
    uint32_t roomId = 0;
    Reader(body) >> me >> game >> roomId;
    EXPECT_EQ(game.m_gameId, 4u); // not stamped
    EXPECT_EQ(roomId, 99u);

    // Already in a team: only the first team is looked at.
    std::vector<TeamInfo> later{Team(9, "20002", {Member("20002", 0)}), Team(10, "10001", {Member("10001", 0)})};
    ASSERT_EQ(client.ResumeUnfinishedGame(Game(4, 1), later, 98), 1);
    EXPECT_EQ(client.GetTeam().m_teamId, 6u);
}

TEST_F(GameModesTest, UnfinishedGameQueriesAndAnswers)
{
    ASSERT_EQ(client.QueryUnfinishedGame(), 1);
    std::vector<uint8_t> body;
    ASSERT_TRUE(Request(0x143A, body));
    EXPECT_EQ(body, LobbyBody().UserId("10001").bytes());
    RoomProperty room;
    room.m_roomId = 44;
    std::vector<TeamInfo> teams{Team(3, "10001", {Member("10001", 0)})};
    // The result 12 is nonzero, yet the game, teams and room are still read and reported.
    ASSERT_TRUE(Send(0x21A1, Body() << int32_t(12) << Game(6, 1) << teams << room));
    ASSERT_TRUE(Send(0x21A2, LobbyBody().I32(0)));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnExistsUnfinishedGame 12 6 1 44",
                                                    "OnResumeUnfinishedGameResponse 0"}));
    ASSERT_EQ(client.QueryGameModeUserCount(), 1);
    ASSERT_TRUE(Request(0x1422, body));
    EXPECT_EQ(body, LobbyBody().UserId("10001").bytes());
}

TEST_F(GameModesTest, GameAttributeUpdatesForTheCurrentUserAndOthers)
{
    vkrn::CurrentUser& me = client.GetCurUser();
    // Gives key 21 an old value, so the event can show the change from 5 to 8. Key 40 has none; it
    // is stored without an attribute event.
    me.m_attrs[21] = ObjAttrValue::Make<uint32_t>(ObjAttrValue::T_UINT32, 5);
    ObjAttrArray updates(2);
    updates[0].m_key = 21;
    updates[0].m_value = ObjAttrValue::Make<uint32_t>(ObjAttrValue::T_UINT32, 8);
    updates[1].m_key = 40;
    updates[1].m_value = ObjAttrValue::Make<uint32_t>(ObjAttrValue::T_UINT32, 3);
    ASSERT_TRUE(Send(0x2183, Body() << _UserId("10001") << updates));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnUserAttrUpdate 10001 21 5 8", "OnUserInfoUpdate 10001"}));
    EXPECT_EQ(me.m_attrs.Get(21).ToUInt(), 8u);
    EXPECT_EQ(me.m_attrs.Get(40).ToUInt(), 3u);

    ASSERT_TRUE(CacheUser("20002", "Nemo"));
    obs.Clear();
    // For another user the same updates are stored, but only the general info event is raised,
    // even for key 21.
    ASSERT_TRUE(Send(0x2183, Body() << _UserId("20002") << updates));
    ASSERT_TRUE(Send(0x2183, Body() << _UserId("50005") << updates)); // unknown: dropped
    ASSERT_TRUE(Settle());
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnUserInfoUpdate 20002"}));
    EXPECT_EQ(client.GetUserCache().GetUser("20002")->m_attrs.Get(40).ToUInt(), 3u);
    EXPECT_EQ(client.GetUserCache().GetUser("50005"), nullptr);
}

TEST_F(GameModesTest, PushesReachTheGame)
{
    ObjAttrs attrs;
    attrs[1] = ObjAttrValue::Make<uint32_t>(ObjAttrValue::T_UINT32, 1);
    ASSERT_TRUE(Send(0x4153, Body() << _UserId("10001") << uint32_t(77) << uint32_t(7) << attrs));
    // The 3 is the number of data bytes that follow the attributes.
    ASSERT_TRUE(Send(0x21A0, Body() << _UserId("20002") << attrs << uint32_t(3) << uint8_t('a') << uint8_t('b')
                                    << uint8_t('c')));
    // More bytes announced than present: a cut-off push, dropped.
    ASSERT_TRUE(Send(0x21A0, Body() << _UserId("20002") << ObjAttrs() << uint32_t(0x7FFFFFFF) << uint8_t('x')));
    std::vector<GameModeUserCount> counts(2);
    ASSERT_TRUE(Send(0x4133, Body() << int32_t(0) << counts));
    // Only the result is present; the missing fields do not stop the event.
    ASSERT_TRUE(Send(0x4130, Body() << int32_t(0))); // game and attributes absent
    ASSERT_TRUE(Settle());
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnNotification 7 1", "OnUpdateCharacterData 20002 1 abc",
                                                    "OnQueryGameModeUserCountRet 0 {}", "OnEnterGameModeRet 0 {} {}"}));
}

TEST(GameModesNoLobbyTest, KeepAliveTimeAdvancesWithoutALobby)
{
    struct NoLobby : vkrn_client {
        NoLobby() : vkrn_client(false) {}
        void Drop()
        {
            delete m_lobby;
            // Set to null so that later calls find no lobby instead of a dangling pointer.
            m_lobby = nullptr;
        }
    } client;
    client.Drop();
    EXPECT_EQ(client.StartMatching(Game(1, 1), ObjAttrs()), 0);
    EXPECT_EQ(client.EnterGameMode(Game(1, 1), ObjAttrs()), 0);
    // The empty game equals the current one, so this succeeds before a lobby is needed. It also
    // shows that the refused EnterGameMode did not set the current game.
    EXPECT_EQ(client.ChangeGameMode(GameInfo()), 1); // already the current game
    // Turns matching on through the reply handler, since StartMatching was refused without a
    // lobby.
    client.OnLobbyTeamMatching(0);
    KeepAliveAt(client, 7000);
    // The time moves on although nothing could be sent, so the next attempt waits for the interval
    // again.
    EXPECT_EQ(client.GetLastMatchingKeepAlive(), 7000u);
}
