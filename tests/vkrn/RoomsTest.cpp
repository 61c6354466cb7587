/*
 * Drives the room operations of vkrn_client: searching, joining, leaving, invitations and room
 * updates. In the RoomsTest cases the test plays the lobby: Request() fetches what the client
 * sent, Send() delivers a reply, and Settle() or PumpUntil() lets the client work it off before
 * the observer's events and the client's state are checked. A reply therefore shows no effect
 * until the client has been pumped. The RoomsDirectTest cases remove the lobby session and check
 * what the client answers itself or takes straight to a game server.
 */
#include "RoomsTestKit.h"

using namespace roomstest;
using vkrn::vkrn_client;

namespace {

class RoomsTest : public LoggedIn {
protected:
    // Listens, so a connect succeeds; it answers nothing here.
    FakeGameServer silent;
    // Writes the lobby's join reply in wire order: result, game-server host and port, key, room.
    // The address is that of `silent`, so after a result of 0 the client can connect but gets no
    // login answer, and the join goes no further.
    bool SendJoinRet(int32_t result, uint32_t roomId, const char* owner = "")
    {
        RoomProperty room;
        room.m_roomId = roomId;
        room.m_owner = owner;
        return Send(0x2132, Body() << result << std::string(silent.Host()) << silent.Port() << std::string("k")
                                   << room);
    }
    // The key is the fourth field of the join request, so room, role and flag have to be read
    // first to get to it.
    uint32_t JoinKeyOf(const std::vector<uint8_t>& join)
    {
        uint32_t room = 0, key = 0;
        uint8_t role = 0, flag = 0;
        Reader(join) >> room >> role >> flag >> key;
        return key;
    }
    // An invitation to `roomId` (join key and room at the end when given).
    bool SendInvitation(uint32_t roomId, uint32_t joinKey, const std::string& inviterName = "Nemo")
    {
        RoomProperty room;
        room.m_roomId = roomId;
        return Send(0x2122, Body() << int32_t(0) << uint32_t(1001) << uint32_t(0) << _UserId("10001")
                                   << std::string("Me") << _UserId("20002") << inviterName
                                   << std::string("come!") << uint8_t(2) << joinKey << room);
    }
};

} // namespace

TEST_F(RoomsTest, SearchSendsItsFieldsInOrderAndAnEmptyTextTakesTheFallback)
{
    RoomSearchAttributes attrs;
    _RoomSearchAttribute a;
    a.m_key = 5;
    a.m_comparison = 3;
    a.m_value.m_type = 1;
    a.m_value.m_int = 40;
    attrs.m_attrs.push_back(a);
    ASSERT_EQ(client.SearchRoom(attrs, 0, 30, 17), 1);
    std::vector<uint8_t> body;
    ASSERT_TRUE(Request(0x1235, body));
    LobbyBody expect;
    // Read in order: start 0, one attribute (key 5, comparison 3, type 1, value 40), the text,
    // count 30 and tag 17. attrs.m_text was left unset, so kServerText is expected in its place.
    expect.U32(0).U32(1).U32(5).U8(3).U8(1).I32(40).Str(kServerText).U32(30).U32(17);
    EXPECT_EQ(body, expect.bytes());

    attrs.m_text = "own text";
    ASSERT_EQ(client.SearchRoom(attrs, 30, 30, 18), 1);
    ASSERT_TRUE(Request(0x1235, body));
    RoomSearchAttributes seen;
    uint32_t start = 0, count = 0, tag = 0;
    Reader(body) >> start >> seen >> count >> tag;
    EXPECT_EQ(seen.m_text, "own text");
    EXPECT_EQ(start, 30u);
    EXPECT_EQ(tag, 18u);
}

TEST_F(RoomsTest, SearchRepliesReachTheGameWhateverTheirResult)
{
    RoomProperty r1, r2;
    r1.m_roomId = 3;
    r2.m_roomId = 4;
    std::vector<RoomProperty> rooms{r1, r2};
    // No search has been sent yet and the result is not 0, but the reply is passed on all the
    // same: 0x21 arrives as 33, with two rooms and the reply's own tag 9.
    ASSERT_TRUE(Send(0x2135, Body() << int32_t(0x21) << rooms << uint32_t(9)));
    // A count beyond the bytes present: a cut-off reply, reported as the failure of the last
    // search sent rather than as an empty success or nothing.
    RoomSearchAttributes attrs;
    ASSERT_EQ(client.SearchRoom(attrs, 0, 30, 17), 1);
    // The body ends before its tag, so the -1 event takes the tag 17 from the search sent above.
    ASSERT_TRUE(Send(0x2135, Body() << int32_t(0) << uint32_t(5000)));
    UserLocation loc;
    loc.m_userId = "20002";
    loc.m_room.m_roomId = 3;
    std::vector<UserLocation> locs{loc};
    ASSERT_TRUE(Send(0x2136, Body() << int32_t(0) << locs << uint32_t(12)));
    // The same for a cut-off location reply: it fails the last location search sent.
    ASSERT_EQ(client.SearchRoomByUserName({"Nemo"}, 21), 1);
    ASSERT_TRUE(Send(0x2136, Body() << int32_t(0) << uint32_t(7000)));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnSearchRoomRet 33 2 9", "OnSearchRoomRet -1 0 17",
                                                    "OnSearchRoomByUserRet 0 1 12",
                                                    "OnSearchRoomByUserRet -1 0 21"}));
}

TEST_F(RoomsTest, SearchByNamesAndByOnlineFriends)
{
    EXPECT_EQ(client.SearchRoomByUserName({}, 1), 0); // an empty list is refused
    ASSERT_EQ(client.SearchRoomByUserName({"Nemo", "Dory"}, 4), 1);
    std::vector<uint8_t> body;
    ASSERT_TRUE(Request(0x1237, body));
    EXPECT_EQ(body, (LobbyBody().U32(2).Str("Nemo").Str("Dory").U32(4).U8(1).bytes()));

    // No friend online: answered at once, nothing asked of the lobby.
    ASSERT_EQ(client.SearchRoomByFriends(6), 1);
    // Checked without Settle(), so the event has to come from within the call itself.
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnSearchRoomByUserRet 0 0 6"}));
    EXPECT_TRUE(NoRequest(0x1236));
}

TEST_F(RoomsTest, RefusedJoinIsHeardAndLeavesTheLobbyState)
{
    ASSERT_EQ(client.JoinRoom(50, USER_ROLE{}, false), 1);
    ASSERT_TRUE(Request(0x1232));
    ASSERT_TRUE(SendJoinRet(0x44, 50));
    // The capture must end before an assertion can leave the test, so Settle()'s result is kept in
    // a variable and checked once the output has been fetched.
    testing::internal::CaptureStdout();
    const bool settled = Settle();
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(settled);
    EXPECT_NE(log.find("LobbySession::HandleJoinRoomRet(), ret.m_errCode = [0x0044], ret.m_gameServerDomain = [" +
                       std::string(silent.Host()) + "], ret.m_gameServerPort = [" + std::to_string(silent.Port()) + "]"),
              std::string::npos)
        << log;
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnJoinRoomRet 68 50 0"}));
    EXPECT_EQ(client.GetClientState(), vkrn_client::CLIENT_LOBBY);
    EXPECT_EQ(client.GetGameServerSession(), nullptr);
    EXPECT_EQ(client.GetCurRoom().m_roomId, 0u);
}

// A join reply that cannot be read fails the join it answers instead of leaving the lobby and
// the game waiting for it.
TEST_F(RoomsTest, UnreadableJoinReplyFailsTheJoin)
{
    ASSERT_EQ(client.JoinRoom(52, USER_ROLE{}, false), 1);
    ASSERT_TRUE(Request(0x1232));
    // The body stops after the host text, with no port, key or room. The room id 52 in the event
    // can therefore come only from the pending join.
    ASSERT_TRUE(Send(0x2132, Body() << int32_t(0) << std::string("gs")));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnJoinRoomRet -1 52 0"}));
    EXPECT_EQ(client.GetLobbySession()->GetLobbyState(), vkrn::LobbySession::LS_LOGGED_IN);
    EXPECT_EQ(client.GetClientState(), vkrn_client::CLIENT_LOBBY);
    EXPECT_EQ(client.GetGameServerSession(), nullptr);
    // Outside a join, an unreadable join reply is dropped as before.
    ASSERT_TRUE(Send(0x2132, Body() << int32_t(0) << std::string("gs")));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(obs.events.size(), 1u);
}

TEST_F(RoomsTest, RefusedJoinIsHeardEvenWithTheClientStopped)
{
    RoomProperty room;
    room.m_roomId = 51;
    client.Stop();
    // The handler is entered directly, so the check does not depend on a stopped client still
    // reading from the lobby.
    client.OnLobbyJoinRoomRet(7, "10001", room, "", 0, "");
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnJoinRoomRet 7 51 0"}));
    EXPECT_EQ(client.GetClientState(), vkrn_client::CLIENT_LOBBY);
}

TEST_F(RoomsTest, JoinWhileInARoomLeavesFirst)
{
    ASSERT_EQ(client.JoinRoom(60, USER_ROLE{}, false), 1);
    ASSERT_TRUE(Request(0x1232));
    ASSERT_TRUE(SendJoinRet(0, 60));
    ASSERT_TRUE(vkrntest::PumpUntil(client, [&] { return client.GetCurRoom().m_roomId == 60; }));

    ASSERT_EQ(client.JoinRoom(61, USER_ROLE{}, false), 1);
    // The old room is given up at once, before the lobby has answered the leave.
    EXPECT_EQ(client.GetCurRoom().m_roomId, 0u);
    std::vector<uint8_t> body;
    testkit::wire::Packet p;
    ASSERT_TRUE(Request(0x1234, body));
    EXPECT_EQ(body, LobbyBody().U32(60).bytes());
    ASSERT_TRUE(Request(0x1232));
    // The leave reply comes while the join waits: logged, still heard.
    ASSERT_TRUE(Send(0x2134, LobbyBody().I32(0)));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnLeaveRoomRet 0"}));
    // The leave reply must not be taken for the end of the join for room 61, which is still
    // pending.
    EXPECT_EQ(client.GetLobbySession()->GetLobbyState(), vkrn::LobbySession::LS_JOIN_SENT);
}

TEST_F(RoomsTest, LeaveNeedsARoom)
{
    EXPECT_EQ(client.LeaveRoom(), 0);
    ASSERT_EQ(client.JoinRoom(70, USER_ROLE{}, false), 1);
    ASSERT_TRUE(Request(0x1232));
    ASSERT_TRUE(SendJoinRet(0, 70));
    ASSERT_TRUE(vkrntest::PumpUntil(client, [&] { return client.GetCurRoom().m_roomId == 70; }));
    ASSERT_EQ(client.LeaveRoom(), 1);
    EXPECT_EQ(client.GetClientState(), vkrn_client::CLIENT_LEAVING_ROOM);
    EXPECT_EQ(client.LeaveRoom(), 0); // the room is already gone
    ASSERT_TRUE(Request(0x1234));
    ASSERT_TRUE(Send(0x2134, LobbyBody().I32(0)));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnLeaveRoomRet 0"}));
}

TEST_F(RoomsTest, InvitationJoinKeysAreRememberedPerRoom)
{
    ASSERT_TRUE(SendInvitation(12, 555));
    ASSERT_TRUE(SendInvitation(13, 0));
    ASSERT_TRUE(Settle());
    std::vector<uint8_t> join;
    ASSERT_EQ(client.JoinRoom(12, USER_ROLE{}, false), 1);
    ASSERT_TRUE(Request(0x1232, join));
    EXPECT_EQ(JoinKeyOf(join), 555u);
    // Result 9 refuses the join, which puts the client back in the lobby so that the next JoinRoom
    // is accepted.
    ASSERT_TRUE(SendJoinRet(9, 12));

    ASSERT_TRUE(Settle());
    ASSERT_EQ(client.JoinRoom(13, USER_ROLE{}, false), 1);
    ASSERT_TRUE(Request(0x1232, join));
    EXPECT_EQ(JoinKeyOf(join), 0u);
    ASSERT_TRUE(SendJoinRet(9, 13));

    ASSERT_TRUE(SendInvitation(12, 777)); // a later key replaces the first
    ASSERT_TRUE(Settle());
    ASSERT_EQ(client.JoinRoom(12, USER_ROLE{}, false), 1);
    ASSERT_TRUE(Request(0x1232, join));
    EXPECT_EQ(JoinKeyOf(join), 777u);
    // One entry is left: 777 took the place of 555 for room 12, and the key 0 sent for room 13 was
    // not stored.
    EXPECT_EQ(client.GetInviteJoinKeys().size(), 1u);
}

TEST_F(RoomsTest, InvitationsAndAnswersWithDefaultNames)
{
    ASSERT_TRUE(SendInvitation(12, 0, ""));
    // An old lobby's invitation ends after the type.
    ASSERT_TRUE(Send(0x2122, Body() << int32_t(0) << uint32_t(1001) << uint32_t(0) << _UserId("10001")
                                    << std::string("Me") << _UserId("30003") << std::string("Dory")
                                    << std::string("hi") << uint8_t(1)));
    ASSERT_TRUE(Send(0x2123, Body() << int32_t(0) << uint32_t(1001) << _UserId("10001") << std::string("")
                                    << _UserId("20002") << std::string("Nemo") << uint8_t(1)));
    ASSERT_TRUE(Settle());
    // Two invitations, then the answer, in sending order; the indexing below depends on all three
    // being there.
    ASSERT_EQ(obs.calls.size(), 3u);
    const std::string nemoDefault = vkrn::User::GetDefaultUserName("20002").c_str();
    const std::string meDefault = vkrn::User::GetDefaultUserName("10001").c_str();
    EXPECT_EQ(obs.calls[0].args[1], "20002");
    // An empty name is replaced by the default name made from that user's id, here the inviter
    // 20002; the name "Dory" in the second invitation passes unchanged.
    EXPECT_EQ(obs.calls[0].args[2], nemoDefault);
    EXPECT_EQ(obs.calls[0].args[7], "come!");
    EXPECT_EQ(obs.calls[0].args[8], "2");
    EXPECT_EQ(obs.calls[1].args[2], "Dory");
    EXPECT_EQ(obs.calls[2].name, "OnInviteReply");
    EXPECT_EQ(obs.calls[2].args[1], "20002");
    EXPECT_EQ(obs.calls[2].args[4], meDefault);
    EXPECT_EQ(obs.calls[2].args[6], "true");

    client.SendInvite("20002", "join me");
    std::vector<uint8_t> body;
    ASSERT_TRUE(Request(0x1222, body));
    EXPECT_EQ(body, (LobbyBody().U32(0).UserId("20002").Str("join me").bytes()));
    client.SendInviteReply("20002", true);
    ASSERT_TRUE(Request(0x1223, body));
    EXPECT_EQ(body, (LobbyBody().UserId("20002").U8(1).bytes()));
}

TEST_F(RoomsTest, RoomUpdatesChangeOnlyTheCurrentRoom)
{
    ASSERT_EQ(client.JoinRoom(80, USER_ROLE{}, false), 1);
    ASSERT_TRUE(Request(0x1232));
    ASSERT_TRUE(SendJoinRet(0, 80));
    // Room 81 is not the one joined, so its flags 0x55 must leave room 80 at 0.
    ASSERT_TRUE(Send(0x2137, LobbyBody().U32(81).U32(0x55)));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(client.GetCurRoom().m_flags, 0u);
    ASSERT_TRUE(Send(0x2137, LobbyBody().U32(80).U32(8)));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(client.GetCurRoom().m_flags, 8u);
    // The game hears neither of the flag change nor of the accepted join, whose game server has
    // not answered a login.
    EXPECT_TRUE(obs.events.empty());
}

TEST_F(RoomsTest, RoomUsersAreForgottenByTheLeaveReply)
{
    // This test needs a server that answers: `silent` would never complete the login or announce
    // user 20002.
    FakeGameServer gs;
    ASSERT_TRUE(JoinAndLogin(gs, 90));
    ASSERT_TRUE(gs.SendUserJoinRoom(90, {{"20002", 0, "Nemo", "", 1, ""}}));
    ASSERT_TRUE(vkrntest::PumpUntil(client, [&] { return client.GetRoomUser("20002") != nullptr; }));
    ASSERT_EQ(client.LeaveRoom(), 1);
    ASSERT_TRUE(Request(0x1234));
    // Still a room user until the lobby answers.
    EXPECT_NE(client.GetRoomUser("20002"), nullptr);
    ASSERT_TRUE(Send(0x2134, LobbyBody().I32(0)));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(client.GetRoomUser("20002"), nullptr);
    // Leaving does not close the game-server session.
    EXPECT_EQ(client.GetGameServerSession()->GetGSState(), vkrn::GameServerSession::GS_IN_ROOM);
}

// ---- without a lobby session ----

namespace {
// Gives the tests access to the client's inner state, so that they can set up combinations of
// session, lobby setting and client state by hand.
class NoLobbyClient : public vkrn_client {
public:
    NoLobbyClient() : vkrn_client(false) {}
    void DropLobby()
    {
        delete m_lobby;
        // Left as it was, the pointer would refer to freed memory. Cleared, it also makes a second
        // DropLobby() harmless, since deleting null does nothing.
        m_lobby = nullptr;
    }
    void SetUseLobby(bool use) { m_use_lobby = use; }
    void SetState(int s) { m_client_state = s; }
};
} // namespace

TEST(RoomsDirectTest, WithoutLobbyTheSearchAnswersLocally)
{
    NoLobbyClient client;
    RoomsObserver obs;
    client.AddObserver(&obs);
    client.DropLobby();
    // Start() is not called in this test, so the started state is set directly.
    client.SetState(vkrn_client::CLIENT_STARTED);
    RoomSearchAttributes attrs;
    _RoomSearchAttribute a;
    a.m_key = 7;
    a.m_value.m_type = 0;
    a.m_value.m_text = "reef";
    attrs.m_attrs.push_back(a);

    // With the lobby in use but no session, a search is refused with 0 and raises no event.
    client.SetUseLobby(true);
    EXPECT_EQ(client.SearchRoom(attrs, 0, 30, 1), 0);
    EXPECT_EQ(client.SearchRoomByUserName({"x"}, 1), 0);
    EXPECT_TRUE(obs.events.empty());

    // With the lobby not in use, the client answers from the search itself: one room with id 0,
    // whose attribute 7 carries the type and text searched for. A search by user name gives an
    // empty list.
    client.SetUseLobby(false);
    ASSERT_EQ(client.SearchRoom(attrs, 0, 30, 2), 1);
    ASSERT_EQ(obs.rooms.size(), 1u);
    EXPECT_EQ(obs.rooms[0].m_roomId, 0u);
    EXPECT_EQ(obs.rooms[0].m_clientByte, 1);
    RoomAttributes expect;
    expect[7].m_type = 0;
    expect[7].m_text = "reef";
    EXPECT_TRUE(obs.rooms[0].m_attrs == expect);
    ASSERT_EQ(client.SearchRoomByUserName({"x"}, 3), 1);
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnSearchRoomRet 0 1 2", "OnSearchRoomByUserRet 0 0 3"}));
    // Without a lobby session the client neither leaves nor joins through it.
    client.SetUseLobby(true);
    EXPECT_EQ(client.JoinRoom(5, USER_ROLE{}, false), 0);
    EXPECT_EQ(client.LeaveRoom(), 0);
}

TEST(RoomsDirectTest, WithoutLobbyTheJoinGoesStraightToTheGameServer)
{
    FakeGameServer gs;
    vkrntest::ClientEnv env(1);
    NoLobbyClient client;
    RoomsObserver obs;
    client.AddObserver(&obs);
    ASSERT_EQ(client.Start("", "", _UserId(), "", gs.Host(), gs.Port(), false, false), 1);
    client.DropLobby();
    // Copied before the join, to be compared with what the game server receives. Start() was given
    // an empty user id, yet the current user must have one of eight characters.
    const std::string uid = client.GetCurUser().m_userId.c_str();
    const std::string secret = client.GetCurUser().m_secret;
    ASSERT_EQ(uid.size(), 8u);

    ASSERT_EQ(client.JoinRoom(5, static_cast<USER_ROLE>(2), false), 1);
    // There is no lobby reply to wait for, so the room is current as soon as JoinRoom returns,
    // with the user's own id as its owner.
    EXPECT_EQ(client.GetCurRoom().m_roomId, 5u);
    EXPECT_EQ(client.GetCurRoom().m_owner, _UserId(uid.c_str()));
    ASSERT_TRUE(vkrntest::PumpUntil(client, [&] {
        auto* s = client.GetGameServerSession();
        return s && s->GetGSState() == vkrn::GameServerSession::GS_LOGIN_SENT;
    }));
    ASSERT_TRUE(gs.Accept());
    // Set before ServeLogin: client and fake server share this thread, and the hook lets the
    // client update while the server's side runs.
    gs.pump = [&] { client.Update(); };
    testkit::GameLoginScript script;
    // The same role as passed to JoinRoom; it comes back as the final 2 of the event
    // "OnJoinRoomRet 0 5 2".
    script.role = 2;
    ASSERT_TRUE(gs.ServeLogin(script));
    EXPECT_EQ(script.seenUserId, uid);
    EXPECT_EQ(script.seenKey, secret);
    EXPECT_EQ(script.seenRoomId, 5);
    ASSERT_TRUE(vkrntest::PumpUntil(client, [&] { return obs.Count("OnJoinRoomRet 0 5 2") == 1; }));
    EXPECT_EQ(client.GetClientState(), vkrn_client::CLIENT_IN_ROOM);
}
