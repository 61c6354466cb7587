/*
 * Walks a client from a lobby join to login, play and logout at a game server, with the test
 * playing both servers. The lobby reply 0x2132 hands over a result, host, port, key and room; the
 * client's session then dials that host, and the test has to accept, read the login and answer it
 * before play packets flow. Progress on the client side comes from client.Update(), so waits go
 * through PumpUntil or the fake server's pump hook. What the game would hear is recorded as text
 * in obs. The GameServerSessionTest cases drive a session by itself, with a recording observer and
 * packets or closures fed in by hand.
 */
#include "RoomsTestKit.h"

#include "base/network/NetPacket.h"
#include "support/RecordingObservers.h"
#include "vkrn_client/GameServerSession.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace roomstest;
using testkit::wire::Packet;
using vkrn::GameServerSession;
using vkrn::vkrn_client;

namespace {

// A loopback port on which nothing listens.
uint16_t ClosedPort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Zeroing leaves sin_port at 0, which asks the kernel to pick a free port.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    // bind does not write the chosen port back, so the address is read again before the socket is
    // closed. The socket never listens, and a connection to the port is refused.
    socklen_t n = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    close(fd);
    return ntohs(a.sin_port);
}

// Adds a first game server to the logged-in lobby client. Tests that move between servers make a
// second one locally and finish the move through LogInOnNewServer.
class GameServerTest : public LoggedIn {
protected:
    FakeGameServer gs;

    // After a move: waits for the session to dial the new server, serves its login there and waits for the
    // join result. Call under ASSERT_NO_FATAL_FAILURE.
    void LogInOnNewServer(FakeGameServer& server, int roomId, testkit::GameLoginScript& script)
    {
        // The session pointer is used without a null check, so this helper suits a client that
        // already has a session, as after JoinAndLogin. First joins below test the pointer before
        // asking its state.
        ASSERT_TRUE(vkrntest::PumpUntil(client, [&] {
            return client.GetGameServerSession()->GetGSState() == GameServerSession::GS_LOGIN_SENT;
        }));
        ASSERT_TRUE(server.Accept());
        // Lets client.Update() run from inside the server's own waits, where the test has no
        // chance to call it.
        server.pump = [this] { client.Update(); };
        ASSERT_TRUE(server.ServeLogin(script));
        EXPECT_EQ(script.seenRoomId, roomId);
        // The numbers are result, room and role. Room 32 with a default script gives
        // "OnJoinRoomRet 0 32 0", which cannot be confused with the earlier join of another room.
        const std::string joined = "OnJoinRoomRet 0 " + std::to_string(roomId) + " 0";
        ASSERT_TRUE(vkrntest::PumpUntil(client, [&] { return obs.Count(joined) == 1; }));
    }
};

} // namespace

TEST_F(GameServerTest, JoinReplyLeadsToGameServerLoginAndJoinResult)
{
    ASSERT_EQ(client.JoinRoom(77, static_cast<USER_ROLE>(1), true), 1);
    EXPECT_EQ(client.GetClientState(), vkrn_client::CLIENT_JOINING_ROOM);
    std::vector<uint8_t> join;
    ASSERT_TRUE(Request(0x1232, join));
    // key starts at 9 so that the zero checked below has to come from the request body.
    uint32_t roomId = 0, key = 9;
    uint8_t role = 0, flag = 0;
    Reader(join) >> roomId >> role >> flag >> key;
    EXPECT_EQ(roomId, 77u);
    EXPECT_EQ(role, 1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(key, 0u);

    RoomProperty room;
    room.m_roomId = 77;
    room.m_owner = "10001";
    ASSERT_TRUE(Send(0x2132, Body() << int32_t(0) << std::string(gs.Host()) << gs.Port() << std::string("k-77") << room));
    ASSERT_TRUE(vkrntest::PumpUntil(client, [&] {
        auto* s = client.GetGameServerSession();
        return s && s->GetGSState() == GameServerSession::GS_LOGIN_SENT;
    }));
    // Nothing is heard before the game server's answer.
    EXPECT_EQ(obs.Calls("OnJoinRoomRet"), 0u);
    // The room is already current while the login is still open; the client state follows only
    // with the login reply.
    EXPECT_EQ(client.GetCurRoom().m_roomId, 77u);

    ASSERT_TRUE(gs.Accept());
    gs.pump = [this] { client.Update(); };
    Packet p;
    ASSERT_TRUE(gs.Expect(FakeGameServer::LOGIN, p));
    // The user id goes out with its terminator (5 digits: count 6).
    LobbyBody expectHead;
    // Two bytes of count and six of text, the last being the literal's own terminator, make the 8
    // bytes compared below.
    expectHead.U16(6).Raw("10001", 6);
    // Must be fatal: the next line forms begin() + 8, which is invalid on a shorter body.
    ASSERT_GE(p.body.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(p.body.begin(), p.body.begin() + 8), expectHead.bytes());
    LobbyBodyReader r(p.body);
    std::string uid, gsKey, version, language;
    int32_t loginRoom = 0;
    // Reads in wire order and stops at the first field that fails. With Remaining() at 0
    // afterwards, this pins the login to exactly these five fields.
    ASSERT_TRUE(r.UserId(uid) && r.Str(gsKey) && r.I32(loginRoom) && r.Str(version) && r.Str(language));
    EXPECT_EQ(uid, "10001");
    EXPECT_EQ(gsKey, "k-77");
    EXPECT_EQ(loginRoom, 77);
    EXPECT_EQ(version, "1.2.3");
    EXPECT_EQ(language, "EN");
    EXPECT_EQ(r.Remaining(), 0u);

    // After result and room come three amounts and the role. The amounts 5, 6 and 7 differ so that
    // a swap shows: they land in m_currency1, m_currency2 and m_currency, in that order.
    ASSERT_TRUE(gs.Send(FakeGameServer::LOGIN_RET, LobbyBody().I32(0).U32(77).U32(5).U32(6).U32(7).U8(1)));
    ASSERT_TRUE(vkrntest::PumpUntil(client, [&] { return obs.Count("OnJoinRoomRet 0 77 1") == 1; }));
    EXPECT_EQ(client.GetClientState(), vkrn_client::CLIENT_IN_ROOM);
    EXPECT_EQ(client.GetCurUser().m_currency1, 5u);
    EXPECT_EQ(client.GetCurUser().m_currency2, 6u);
    EXPECT_EQ(client.GetCurUser().m_currency, 7u);
}

// A login reply that cannot be read, while the login waits for it, fails the join rather than
// leaving the session and the game waiting for an answer that has come.
TEST_F(GameServerTest, UnreadableLoginReplyFailsTheJoin)
{
    ASSERT_EQ(client.JoinRoom(78, USER_ROLE{}, false), 1);
    ASSERT_TRUE(Request(0x1232));
    RoomProperty room;
    room.m_roomId = 78;
    ASSERT_TRUE(Send(0x2132, Body() << int32_t(0) << std::string(gs.Host()) << gs.Port() << std::string("k") << room));
    ASSERT_TRUE(vkrntest::PumpUntil(client, [&] {
        auto* s = client.GetGameServerSession();
        return s && s->GetGSState() == GameServerSession::GS_LOGIN_SENT;
    }));
    ASSERT_TRUE(gs.Accept());
    gs.pump = [this] { client.Update(); };
    Packet p;
    ASSERT_TRUE(gs.Expect(FakeGameServer::LOGIN, p));
    // Result 0 and the room, but no amounts and no role. The good result must not count as a login
    // when the rest cannot be read.
    ASSERT_TRUE(gs.Send(FakeGameServer::LOGIN_RET, LobbyBody().I32(0).U32(78).bytes()));
    // Waits for a join result of whatever content, so a wrong one shows up in the next check
    // instead of as a timeout.
    ASSERT_TRUE(vkrntest::PumpUntil(client, [&] { return obs.Calls("OnJoinRoomRet") == 1; }));
    // The unreadable reply turns into result -1 with the requested room 78 and role 0, and the
    // client falls back to the lobby.
    EXPECT_EQ(obs.Count("OnJoinRoomRet -1 78 0"), 1u);
    EXPECT_EQ(client.GetGameServerSession()->GetGSState(), GameServerSession::GS_LOGIN_REFUSED);
    EXPECT_EQ(client.GetClientState(), vkrn_client::CLIENT_LOBBY);
}

TEST_F(GameServerTest, PlayPacketsTravelBothWaysOnlyWhileLoggedIn)
{
    CNetPacket<64> early(0x0123);
    early << uint32_t(1);
    EXPECT_EQ(client.SendPlayPacket(early), 0); // no game-server session yet

    ASSERT_TRUE(JoinAndLogin(gs, 5));
    CNetPacket<64> out(0x0123);
    out << uint32_t(0xCAFEBABE) << uint16_t(7);
    EXPECT_EQ(client.SendPlayPacket(out), 1);
    Packet p;
    ASSERT_TRUE(gs.Expect(0x0123, p));
    // The body arrives as the game wrote it, four bytes and then two, with nothing added by the
    // session.
    EXPECT_EQ(p.body, (LobbyBody().U32(0xCAFEBABE).U16(7).bytes()));

    // The highest game code reaches the game; 0x1000 is the platform's and is dropped.
    ASSERT_TRUE(gs.Send(0x0FFF, LobbyBody().U32(42)));
    ASSERT_TRUE(gs.Send(0x1000, LobbyBody().U32(43)));
    // Sent last as a fence. Packets on one connection keep their order, so once code 1 is heard,
    // 0x1000 has been dealt with too; had it been passed on, the exact list below would show 4096.
    ASSERT_TRUE(gs.Send(0x0001, LobbyBody().U8(9)));
    ASSERT_TRUE(vkrntest::PumpUntil(client, [&] { return obs.Calls("OnHandlePlayPacket") == 2; }));
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnHandlePlayPacket 4095", "OnHandlePlayPacket 1"}));
    EXPECT_EQ(obs.playBodies[0], LobbyBody().U32(42).bytes());
    EXPECT_EQ(obs.playBodies[1], LobbyBody().U8(9).bytes());
}

TEST_F(GameServerTest, RefusedLoginKeepsPlayPacketsBack)
{
    ASSERT_EQ(client.JoinRoom(6, USER_ROLE{}, false), 1);
    ASSERT_TRUE(Request(0x1232));
    RoomProperty room;
    room.m_roomId = 6;
    ASSERT_TRUE(Send(0x2132, Body() << int32_t(0) << std::string(gs.Host()) << gs.Port() << std::string("k") << room));
    ASSERT_TRUE(vkrntest::PumpUntil(client, [&] {
        auto* s = client.GetGameServerSession();
        return s && s->GetGSState() == GameServerSession::GS_LOGIN_SENT;
    }));
    CNetPacket<64> pkt(0x0010);
    // Being connected is not enough: the packet is held back in GS_LOGIN_SENT just as it is
    // without a session.
    EXPECT_EQ(client.SendPlayPacket(pkt), 0); // login sent, not answered
    ASSERT_TRUE(gs.Accept());
    gs.pump = [this] { client.Update(); };
    testkit::GameLoginScript script;
    // 0x31 is 49 in decimal, hence "OnJoinRoomRet 49 6 2" below. The role of a refused login is
    // still passed on.
    script.result = 0x31;
    script.role = 2;
    ASSERT_TRUE(gs.ServeLogin(script));
    ASSERT_TRUE(vkrntest::PumpUntil(client, [&] { return obs.Count("OnJoinRoomRet 49 6 2") == 1; }));
    EXPECT_EQ(client.GetGameServerSession()->GetGSState(), GameServerSession::GS_LOGIN_REFUSED);
    EXPECT_EQ(client.GetClientState(), vkrn_client::CLIENT_LOBBY);
    EXPECT_EQ(client.SendPlayPacket(pkt), 0);
}

TEST_F(GameServerTest, KeepAliveAndTimeSyncOnTheSessionClock)
{
    ASSERT_EQ(client.JoinRoom(8, USER_ROLE{}, false), 1);
    ASSERT_TRUE(Request(0x1232));
    RoomProperty room;
    room.m_roomId = 8;
    ASSERT_TRUE(Send(0x2132, Body() << int32_t(0) << std::string(gs.Host()) << gs.Port() << std::string("k") << room));
    // Waits only until the session exists, not for the login to go out, so that the fake clock is
    // in place before the login is answered and the first keep-alive is stamped 100000.
    ASSERT_TRUE(vkrntest::PumpUntil(client, [&] { return client.GetGameServerSession() != nullptr; }));
    std::atomic<uint32_t> now{100000};
    client.GetGameServerSession()->SetClock([&] { return now.load(); });
    ASSERT_TRUE(gs.Accept());
    gs.pump = [this] { client.Update(); };
    testkit::GameLoginScript script;
    ASSERT_TRUE(gs.ServeLogin(script));
    // Without this the server side would pass over keep-alives, and the Expect below could not see
    // them.
    gs.skipKeepAlives = false;
    Packet p;
    // The first keep-alive follows the login at once.
    ASSERT_TRUE(gs.Expect(FakeGameServer::KEEPALIVE, p));
    ASSERT_EQ(gs.keepAlives, (std::vector<uint32_t>{100000}));

    // Answered 120 ms later: the round trip is reported under 0x3110.
    now = 100120;
    // The reply echoes the send time 100000. The session subtracts it from its clock, 100120 -
    // 100000, and reports a round trip of 120.
    ASSERT_TRUE(gs.SendKeepAliveRet(100000));
    ASSERT_TRUE(gs.Expect(FakeGameServer::SYNC_TIME, p));
    uint32_t t = 0, rtt = 0;
    LobbyBodyReader r(p.body);
    r.U32(t) && r.U32(rtt);
    EXPECT_EQ(t, 100120u);
    EXPECT_EQ(rtt, 120u);

    // An echo from the future is ignored.
    ASSERT_TRUE(gs.SendKeepAliveRet(100500));
    EXPECT_FALSE(gs.Next(p, 200));
    // Exactly 30 s after the first: not yet; one millisecond later: due.
    now = 130000;
    EXPECT_FALSE(gs.Next(p, 150));
    // The interval runs from the sending of the first keep-alive at 100000. Counted from its
    // answer at 100120, only 29881 ms would have passed and nothing would be due yet.
    now = 130001;
    ASSERT_TRUE(gs.Expect(FakeGameServer::KEEPALIVE, p));
    EXPECT_EQ(gs.keepAlives.back(), 130001u);
}

TEST_F(GameServerTest, RoomUsersJoinAndLeave)
{
    ASSERT_TRUE(JoinAndLogin(gs, 12));
    // The roles 1, 0 and 3 cover two sets that are kept and one role without a set; 10001 is the
    // client's own user.
    ASSERT_TRUE(gs.SendUserJoinRoom(12, {{"20002", 300, "Nemo", "p/n", 1, "x"},
                                         {"10001", 0, "Me", "", 0, ""},
                                         {"30003", 0, "Dory", "", 3, ""}}));
    // Another room's users are not ours.
    ASSERT_TRUE(gs.SendUserJoinRoom(13, {{"40004", 0, "Marlin", "", 0, ""}}));
    ASSERT_TRUE(vkrntest::PumpUntil(client, [&] { return obs.Calls("OnUserJoinRoom") == 3; }));
    // Three calls may be reached before the message for room 13 is handled. Settling gives a
    // wrongly accepted Marlin time to appear in the list compared next.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnUserJoinRoom 20002 1", "OnUserJoinRoom 10001 0",
                                                    "OnUserJoinRoom 30003 3"}));
    EXPECT_EQ(client.GetRoomUsers(1).count("20002"), 1u);
    EXPECT_EQ(client.GetRoomUsers(0).count("10001"), 1u);
    // Role 3 is reported but kept in no set.
    EXPECT_EQ(client.GetRoomUser("30003"), nullptr);
    const vkrn::User* nemo = client.GetRoomUser("20002");
    ASSERT_NE(nemo, nullptr);
    EXPECT_STREQ(nemo->m_name.c_str(), "Nemo");
    EXPECT_EQ(nemo->m_currency, 300u);
    EXPECT_TRUE(nemo->IsOnline());
    EXPECT_EQ(client.GetRoomUser("40004"), nullptr);
    // The stranger's full record is asked of the lobby.
    EXPECT_TRUE(client.IsUserInfoRequested("20002"));

    obs.Clear();
    // Goes out before the leave that counts, so it has been handled by the time 20002 is reported,
    // and a wrong event for 30003 would stand in the list.
    ASSERT_TRUE(gs.SendUserLeaveRoom("30003", 12, 3)); // in no set: nothing
    ASSERT_TRUE(gs.SendUserLeaveRoom("20002", 12, 1));
    ASSERT_TRUE(vkrntest::PumpUntil(client, [&] { return obs.Calls("OnUserLeaveRoom") == 1; }));
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnUserLeaveRoom 20002 1"}));
    EXPECT_EQ(client.GetRoomUser("20002"), nullptr);
}

TEST_F(GameServerTest, LostConnectionIsReportedOnce)
{
    ASSERT_TRUE(JoinAndLogin(gs, 14));
    gs.Close();
    ASSERT_TRUE(vkrntest::PumpUntil(client, [&] { return obs.Count("OnConnectionLost -1") == 1; }));
    // More updates after the report would repeat it if the session did not drop to GS_IDLE once
    // the loss has been passed on.
    for (int i = 0; i < 5; ++i)
        client.Update();
    EXPECT_EQ(obs.Count("OnConnectionLost -1"), 1u);
    EXPECT_EQ(client.GetGameServerSession()->GetGSState(), GameServerSession::GS_IDLE);
    CNetPacket<64> pkt(0x0010);
    EXPECT_EQ(client.SendPlayPacket(pkt), 0);
}

TEST_F(GameServerTest, LikesAndRoomVisibilityGoToTheGameServer)
{
    // The third argument makes the client's own user the owner of the room, which SetRoomPublic
    // requires.
    ASSERT_TRUE(JoinAndLogin(gs, 21, "10001"));
    client.AddGoodToUser("20002");
    Packet p;
    ASSERT_TRUE(gs.Expect(FakeGameServer::ADD_GOOD, p));
    EXPECT_EQ(p.body, LobbyBody().UserId("20002").bytes());
    ASSERT_TRUE(gs.Send(FakeGameServer::ADD_GOOD_RET, LobbyBody().I32(0).UserId("10001").UserId("20002")));
    // Result 3 refuses this like. Its silence is checked at the end of the test, after two more
    // exchanges have given the reply time to arrive.
    ASSERT_TRUE(gs.Send(FakeGameServer::ADD_GOOD_RET, LobbyBody().I32(3).UserId("10001").UserId("30003")));
    ASSERT_TRUE(vkrntest::PumpUntil(client, [&] { return obs.Count("OnAddGood 10001 20002") == 1; }));

    EXPECT_EQ(client.SetRoomPublic(false), 1);
    ASSERT_TRUE(gs.Expect(FakeGameServer::UPDATE_ROOM, p));
    // Room 21 first, and the middle field is 2 in both directions. Only the last field follows the
    // flag: 2 for false, 0 for true.
    EXPECT_EQ(p.body, LobbyBody().U32(21).U32(2).U32(2).bytes());
    EXPECT_EQ(client.SetRoomPublic(true), 1);
    ASSERT_TRUE(gs.Expect(FakeGameServer::UPDATE_ROOM, p));
    EXPECT_EQ(p.body, LobbyBody().U32(21).U32(2).U32(0).bytes());
    EXPECT_EQ(obs.Calls("OnAddGood"), 1u); // the refused like raised nothing
}

TEST_F(GameServerTest, OnlyTheOwnerChangesTheRoomsVisibility)
{
    EXPECT_EQ(client.SetRoomPublic(true), 0); // no session, no room
    ASSERT_TRUE(JoinAndLogin(gs, 22, "20002"));
    EXPECT_EQ(client.SetRoomPublic(true), 0);
    Packet p;
    // A return of 0 alone would not rule out a packet already sent, so the server side is checked
    // as well.
    EXPECT_FALSE(gs.Next(p, 150));
}

TEST_F(GameServerTest, MovingToAnotherServerLogsOutFirst)
{
    ASSERT_TRUE(JoinAndLogin(gs, 31));
    FakeGameServer second;
    // The join leaves the current room first.
    ASSERT_EQ(client.JoinRoom(32, USER_ROLE{}, false), 1);
    // The leave 0x1234 is taken before the join 0x1232; asking for them in this order is what
    // checks that the old room is left first.
    ASSERT_TRUE(Request(0x1234));
    ASSERT_TRUE(Request(0x1232));
    RoomProperty room;
    room.m_roomId = 32;
    ASSERT_TRUE(Send(0x2132, Body() << int32_t(0) << std::string(second.Host()) << second.Port()
                                    << std::string("k2") << room));
    Packet p;
    ASSERT_TRUE(gs.Expect(FakeGameServer::LOGOUT, p));
    // While the logout is unanswered, the session keeps the new address as a planned reconnect. It
    // dials the second server only once the old one has answered or the wait has run out.
    EXPECT_TRUE(client.GetGameServerSession()->IsReconnectPlanned());
    ASSERT_TRUE(gs.SendLogoutRet(0));
    testkit::GameLoginScript script;
    // A fatal assertion inside a helper returns only from the helper; this wrapper ends the test
    // as well.
    ASSERT_NO_FATAL_FAILURE(LogInOnNewServer(second, 32, script));
    EXPECT_EQ(script.seenKey, "k2");
    EXPECT_TRUE(gs.WaitClientClosed());
}

TEST_F(GameServerTest, SameServerLogsInAgainOnTheSameConnection)
{
    ASSERT_TRUE(JoinAndLogin(gs, 41));
    ASSERT_EQ(client.JoinRoom(42, USER_ROLE{}, false), 1);
    ASSERT_TRUE(Request(0x1232));
    RoomProperty room;
    room.m_roomId = 42;
    ASSERT_TRUE(Send(0x2132, Body() << int32_t(0) << std::string(gs.Host()) << gs.Port() << std::string("k3") << room));
    testkit::GameLoginScript script;
    // No Accept comes first: the login has to arrive on the connection already open, and a client
    // that dialled again would leave this waiting.
    ASSERT_TRUE(gs.ServeLogin(script));
    EXPECT_EQ(script.seenRoomId, 42);
    ASSERT_TRUE(vkrntest::PumpUntil(client, [&] { return obs.Count("OnJoinRoomRet 0 42 0") == 1; }));
}

// ---- the session alone ----

TEST(GameServerSessionTest, UnreachableServerEndsInOneResult51AfterThreeTries)
{
    testkit::RecordingGameServerObserver rec;
    GameServerSession s(&rec);
    std::vector<unsigned> pauses;
    // Records each pause instead of sleeping, which saves the test nine seconds.
    s.SetSleeper([&](unsigned ms) { pauses.push_back(ms); });
    // Returning 1 means only that the attempt has begun. The failure reaches the observer later,
    // from Update.
    ASSERT_EQ(s.Connect("10001", "k", "1.0", "127.0.0.1", ClosedPort(), 9), 1);
    EXPECT_EQ(s.GetGSState(), GameServerSession::GS_CONNECT);
    s.Update(0);
    s.Update(0);
    EXPECT_EQ(rec.Names(), (std::vector<std::string>{"OnGSJoinRoomRet"}));
    EXPECT_EQ(rec.calls[0].args, (std::vector<std::string>{"51", "9", "0", "0", "0", "0"}));
    // Three pauses for three tries: every failed try costs 3000 ms, not just the gaps between
    // tries.
    EXPECT_EQ(pauses, (std::vector<unsigned>{3000, 3000, 3000}));
    EXPECT_EQ(s.GetGSState(), GameServerSession::GS_IDLE);
}

TEST(GameServerSessionTest, ClosedConnectionOutsideAMoveIsALossReportedOnce)
{
    testkit::RecordingGameServerObserver rec;
    GameServerSession s(&rec);
    // Plays the closing of the connection directly, so no socket is needed. The state holds the
    // loss until Update reports it and returns to GS_IDLE, where a second Update finds nothing.
    s.OnDisable();
    EXPECT_EQ(s.GetGSState(), GameServerSession::GS_CONNECTION_LOST);
    s.Update(0);
    s.Update(0);
    EXPECT_EQ(rec.Names(), (std::vector<std::string>{"OnGSConnectionLost"}));
    EXPECT_EQ(s.GetGSState(), GameServerSession::GS_IDLE);
}

TEST(GameServerSessionTest, CutOffAndUnknownMessagesAreDropped)
{
    // No client is created in this test, so the handlers are registered and the connected state is
    // set by hand.
    GameServerSession::RegisterHandlers();
    testkit::RecordingGameServerObserver rec;
    GameServerSession s(&rec);
    s.SetState(net::Session::STATE_CONNECTED);
    // Queues a packet as if it had come from the network; its handler runs in the next Update. The
    // test does not touch or free the packet after handing it over.
    auto push = [&](uint16_t op, const std::vector<uint8_t>& body) {
        INetPacket* p = NEW_NETPACKET(static_cast<unsigned>(body.size()), op);
        if (!body.empty())
            p->Append(body.data(), body.size());
        s.PushRecvPacket(p);
    };
    // A user list that announces more users than it holds is cut off: none is passed on.
    push(0x3106, LobbyBody().U8(1).I32(4).U32(1000000).bytes());
    // Three users announced, one complete. Even the readable first user must be withheld, so the
    // whole list has to be read before any of it is reported.
    push(0x3106, LobbyBody().U8(1).I32(4).U32(3).UserId("7").I32(1).Str("a").Str("").U8(0).Str("").bytes());
    // No login is waiting here, so the cut-off reply is simply dropped; in
    // UnreadableLoginReplyFailsTheJoin the same kind of reply ends a pending join.
    push(0x3103, LobbyBody().I32(0).bytes()); // a login reply without its fields is no success
    push(0x3199, LobbyBody().U32(1).bytes());  // unknown platform code
    s.Update(0);
    EXPECT_TRUE(rec.Names().empty());
    // A refused login carries nothing after its result and still reaches the game.
    push(0x3103, LobbyBody().I32(5).bytes());
    s.Update(0);
    EXPECT_EQ(rec.Names(), (std::vector<std::string>{"OnGSJoinRoomRet"}));
}

TEST_F(GameServerTest, AMoveDoesNotWaitForeverForTheOldServersLogoutAnswer)
{
    ASSERT_TRUE(JoinAndLogin(gs, 51));
    std::atomic<uint32_t> now{500000};
    // Set before the move starts, so that the logout is timed from 500000.
    client.GetGameServerSession()->SetClock([&] { return now.load(); });
    FakeGameServer second;
    ASSERT_EQ(client.JoinRoom(52, USER_ROLE{}, false), 1);
    ASSERT_TRUE(Request(0x1232));
    RoomProperty room;
    room.m_roomId = 52;
    ASSERT_TRUE(Send(0x2132, Body() << int32_t(0) << std::string(second.Host()) << second.Port()
                                    << std::string("k5") << room));
    Packet p;
    ASSERT_TRUE(gs.Expect(FakeGameServer::LOGOUT, p));
    // The old server stays silent and keeps the connection open.
    now = 509999;
    // The wait also keeps the client updating at 509999, which gives the session a chance to give
    // up too early: only 9999 ms have passed.
    EXPECT_FALSE(gs.Next(p, 100));
    EXPECT_EQ(client.GetGameServerSession()->GetGSState(), GameServerSession::GS_LOGOUT_MOVE);
    // At exactly 10000 ms the wait is over, unlike the keep-alive interval, which has to be
    // exceeded.
    now = 510000;
    testkit::GameLoginScript script;
    ASSERT_NO_FATAL_FAILURE(LogInOnNewServer(second, 52, script));
    EXPECT_TRUE(gs.WaitClientClosed());
}
