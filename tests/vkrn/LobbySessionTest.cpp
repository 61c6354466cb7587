/*
 * Tests the lobby session's state machine: connecting, login, keep-alives, rooms, logout, moves to
 * another lobby and lost connections. The first fixture runs a session against FakeLobby on an
 * injected clock; the session advances just when Update is called, so the fake's waits call Update
 * through its pump. The second fixture needs no connection and pushes single packets into sessions
 * forced into a chosen state. Both rely on the static handler table being registered first, and
 * the connected tests on the static server config being set before Start.
 */
#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/KeychainStore.h"
#include "vkrn_client/LobbySession.h"

#include "support/EnvGuard.h"
#include "support/FakeLobby.h"
#include "support/HttpResponder.h"
#include "support/RecordingObservers.h"
#include "support/TempDir.h"

#include "base/network/select/ConnectionManager.h"
#include "base/thread/OS.h"
#include "base/thread/Singleton.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <random>

using testkit::FakeLobby;
using testkit::LobbyBody;
using testkit::LobbyBodyReader;
using vkrn::LobbySession;

namespace {

// The session with its state reachable from the tests.
class TestSession : public LobbySession {
public:
    using LobbySession::LobbySession;
    // Sets the state directly, with no packet sent and no observer called, so a test can begin in
    // a state that would otherwise need a login or a room.
    void ForceState(int s) { m_state = s; }
};

class LobbySessionTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ConnectionManager* m = GetConnectionManager();
        // The connection manager is shared by the whole process. It is started here only when no
        // worker exists yet, and s_started records that, so TearDownTestSuite stops it only if
        // this suite started it.
        if (!m->GetWorker(0)) {
            m->Init(1);
            ASSERT_EQ(m->Start(), 0);
            s_started = true;
        }
        LobbySession::RegisterHandlers();
    }
    static void TearDownTestSuite()
    {
        if (s_started)
            GetConnectionManager()->Stop();
        s_started = false;
    }

    void SetUp() override
    {
        // The store points into the test's own temporary directory, so nothing kept there carries
        // over from one test to another.
        vkrn::KeychainStore::SetDirectory(dir.path() + "/keychain");
        // The config is static and read by whichever session starts next. A test with a lobby of
        // its own has to set it again before calling Start.
        LobbySession::SetServerConfig(77, "1.0.0", "en", "", "", lobby.Host(), lobby.Port(), "testdb");
        session = std::make_unique<TestSession>(&observer);
        // The clock reads now at each call, so changing the field moves the session's time. Sleeps
        // are noted down instead of waited for, which keeps the connection retries fast.
        session->SetClock([this] { return now; });
        session->SetSleeper([this](unsigned ms) { sleeps.push_back(ms); });
        // The fake waits while this thread keeps the session going.
        lobby.pump = [this] { Update(); };
    }
    void TearDown() override
    {
        // The session goes first, so that whatever it does while closing still finds the test's
        // own store directory.
        session.reset();
        vkrn::KeychainStore::SetDirectory("");
    }

    void Update() { session->Update(now); }

    // Updates until `done`, at most `ms` of real time.
    bool PumpUntil(const std::function<bool()>& done, int ms = 5000)
    {
        // The limit is measured in real time because now stands still during the loop and could
        // not end it.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            Update();
            // The network runs on its own worker, so the short real sleep gives packets time to
            // arrive between updates.
            OS::SleepMS(2);
        }
        return true;
    }

    // Start, connect, handshake.
    void Connect(FakeLobby& to)
    {
        // Start just records the intent and moves to LS_CONNECT; the connection is made by the
        // Update that follows. The fake accepts and takes the handshake last.
        session->Start("token-1");
        ASSERT_EQ(session->GetLobbyState(), LobbySession::LS_CONNECT);
        Update();
        ASSERT_EQ(session->GetLobbyState(), LobbySession::LS_CONNECTED);
        ASSERT_TRUE(to.Accept());
    }

    // Connect and log in with the fake's script.
    void ConnectAndLogin(FakeLobby& to, testkit::LoginScript& script)
    {
        Connect(to);
        session->Login("player", "", "secret");
        // The fixture gave a pump to its own lobby alone. Another fake needs one before
        // ServeLogin, or it would wait for packets while the session stands still.
        to.pump = [this] { Update(); };
        ASSERT_TRUE(to.ServeLogin(script));
        // The fake is finished once it has sent its last reply, but the client still has to
        // receive it, so updates go on until the result is heard.
        ASSERT_TRUE(PumpUntil([&] { return observer.Count("OnLobbyLoginRet") > 0; }));
    }

    // After a join moved to `other`: the old lobby answers the logout, the facade logs in again
    // once the new lobby is reached, and `other` serves that login by the script.
    void ReloginAt(FakeLobby& other, testkit::LoginScript& script)
    {
        // The hook has to be in place before the logout is answered, because the new connection is
        // reported during the pumping that follows. The login then happens inside that callback,
        // by user id instead of account.
        observer.onCall = [&](const testkit::ObserverCall& c) {
            if (c.name == "OnLobbyStartRet" && c.args[0] == "0")
                session->Login("", "10001", "secret");
        };
        ASSERT_TRUE(lobby.SendLogoutRet(0));
        // The first start result came from the original connect, so the second one marks the new
        // lobby.
        ASSERT_TRUE(PumpUntil([&] { return observer.Count("OnLobbyStartRet") == 2; }));
        observer.onCall = nullptr;
        ASSERT_TRUE(other.Accept());
        other.pump = [this] { Update(); };
        ASSERT_TRUE(other.ServeLogin(script));
    }

    // True when the client sends nothing but keep-alives for a while.
    bool Quiet(FakeLobby& at, int ms = 400)
    {
        // Keep-alives stay out of the way as long as skipKeepAlives has not been switched off on
        // this fake.
        testkit::wire::Packet p;
        return !at.Next(p, ms);
    }

    testkit::TempDir dir;
    FakeLobby lobby;
    testkit::RecordingLobbyObserver observer;
    std::unique_ptr<TestSession> session;
    // Milliseconds on the injected clock. It moves only when a test changes it.
    uint32_t now = 1000;
    // The waits the session asked for, in milliseconds and in order.
    std::vector<unsigned> sleeps;
    static bool s_started;
};
bool LobbySessionTest::s_started = false;

TEST_F(LobbySessionTest, StartWithoutDiscoveryConnectsWithRunLengthCoding)
{
    session->Start("token-1");
    EXPECT_EQ(session->GetLobbyState(), LobbySession::LS_CONNECT);
    Update();
    EXPECT_EQ(session->GetLobbyState(), LobbySession::LS_CONNECTED);
    // The start is reported as soon as the client side is connected, before the fake has accepted
    // or read anything.
    EXPECT_EQ(observer.Names(), std::vector<std::string>{"OnLobbyStartRet"});
    EXPECT_EQ(observer.calls[0].args[0], "0");
    // The peer is used directly here because lobby.Accept would consume the handshake bytes this
    // test wants to see.
    ASSERT_TRUE(lobby.Peer().Accept());
    uint8_t hs[8];
    ASSERT_TRUE(lobby.Peer().ReadHandshake(hs));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(hs), 4), "xhdl");
    EXPECT_EQ(hs[5], 1);
    EXPECT_EQ(hs[6], 1);
    // A retry would have asked for a sleep, so an empty list means that the first attempt got
    // through.
    EXPECT_TRUE(sleeps.empty());
}

TEST_F(LobbySessionTest, KeepAliveEveryThirtySecondsOnTheInjectedClock)
{
    Connect(lobby);
    // By default the fake drops keep-alives from what Next returns; here they are the subject.
    lobby.skipKeepAlives = false;
    // The first one goes out on the update after the connecting one.
    now += 5;
    Update();
    testkit::wire::Packet p;
    ASSERT_TRUE(lobby.Next(p));
    EXPECT_EQ(p.opcode, 0x1203);
    LobbyBodyReader r(p.body);
    int32_t stamp = 0;
    ASSERT_TRUE(r.I32(stamp));
    // The packet carries the session clock, 1000 + 5 = 1005, and not the time of day.
    EXPECT_EQ(static_cast<uint32_t>(stamp), now);

    // The last one went out at 1005. At 31005 the difference is exactly 30000 and nothing is sent;
    // at 31006 it is 30001 and one goes out.
    now += 30000; // exactly due: not yet (strictly later)
    Update();
    EXPECT_FALSE(lobby.Next(p, 300));
    now += 1;
    Update();
    ASSERT_TRUE(lobby.Next(p));
    EXPECT_EQ(p.opcode, 0x1203);
    // The clock has not moved since the last send, so repeated updates must not send again.
    Update();
    EXPECT_FALSE(lobby.Next(p, 300));
}

TEST_F(LobbySessionTest, KeepAliveSurvivesClockWrap)
{
    // 4096 milliseconds before the 32-bit clock wraps.
    now = 0xFFFFF000u;
    Connect(lobby);
    lobby.skipKeepAlives = false;
    Update();
    ASSERT_TRUE(lobby.ExpectKeepAlive());
    // The clock now reads 30001 - 4096 = 25905, yet the unsigned difference to the last send is
    // still 30001. Comparing with an absolute due time would break at this point.
    now += 30001; // wraps past zero
    Update();
    EXPECT_TRUE(lobby.ExpectKeepAlive());
    // Only 100 milliseconds after the last send, so the wrap must not make the timer fire on each
    // update.
    now += 100;
    Update();
    testkit::wire::Packet p;
    EXPECT_FALSE(lobby.Next(p, 300));
}

TEST_F(LobbySessionTest, LoginSendsProofAndDeviceFieldsAndReports)
{
    // The script works both ways: fields such as userId0 and deviceSN are what the fake answers
    // with, and the seen fields are what it read from the client.
    testkit::LoginScript script;
    script.userId0 = "10001";
    script.deviceSN = "SN-9";
    ConnectAndLogin(lobby, script);
    EXPECT_EQ(script.seenAccount, "player");
    EXPECT_EQ(script.seenUserId, "");
    EXPECT_EQ(script.seenGgi, 77u);
    EXPECT_EQ(script.seenVersion, "1.0.0");
    EXPECT_EQ(script.seenClientType, 5);
    // The proof is computed from the password and the challenge of the first reply, so it can be
    // checked only after the login has run.
    EXPECT_EQ(script.seenProof, FakeLobby::Proof("secret", script.challenge));
    EXPECT_EQ(script.seenDeviceToken, "token-1");
    EXPECT_EQ(script.seenLanguage, "en");
    EXPECT_EQ(script.seenIdfa, "not_get_idfa_now");
    EXPECT_EQ(script.seenOne, 1);
    EXPECT_EQ(script.seenOpenUdid.size(), 40u);

    EXPECT_EQ(session->GetLobbyState(), LobbySession::LS_LOGGED_IN);
    EXPECT_STREQ(session->GetUserId().c_str(), "10001");
    // The first login reply leads to OnSetUserId, the second to the change notice and then the
    // result, so a game knows its user id before it hears that the login succeeded.
    EXPECT_EQ(observer.Names(), (std::vector<std::string>{"OnLobbyStartRet", "OnSetUserId", "OnLobbyChangedNotify",
                                                          "OnLobbyLoginRet"}));
    const auto* ret = observer.Last("OnLobbyLoginRet");
    EXPECT_EQ(ret->args, (std::vector<std::string>{"0", "player", "10001", "Nick", "p/10001.png", "SN-9", "7"}));

    // The reply set the keep-alive time to "now": one follows a millisecond later.
    lobby.skipKeepAlives = false;
    // Taken before the update, so that the total at the end proves exactly one keep-alive was
    // added.
    size_t before = lobby.keepAlives;
    Update();
    testkit::wire::Packet p;
    EXPECT_FALSE(lobby.Next(p, 300));
    now += 1;
    Update();
    EXPECT_TRUE(lobby.ExpectKeepAlive());
    EXPECT_EQ(lobby.keepAlives, before + 1);
}

TEST_F(LobbySessionTest, RefusedLoginSteps)
{
    struct Case {
        int32_t result0, result1;
        int stateAfter;
    } cases[] = {
        {0x21, 0, LobbySession::LS_LOGIN_SENT}, // first step refused: stays in 5
        {0, 0x22, LobbySession::LS_IDLE},       // second step refused: idle, connection open
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result0 ? "step 0" : "step 1");
        // Each case gets a fresh lobby, so the static config has to be pointed at its port before
        // the session starts again.
        FakeLobby fake;
        LobbySession::SetServerConfig(77, "1.0.0", "en", "", "", fake.Host(), fake.Port(), "");
        // The login helper waits for a count above zero, so a result left over from the previous
        // case would end the wait too early.
        observer.Clear();
        testkit::LoginScript script;
        script.result0 = c.result0;
        script.result1 = c.result1;
        ConnectAndLogin(fake, script);
        EXPECT_EQ(session->GetLobbyState(), c.stateAfter);
        const auto* ret = observer.Last("OnLobbyLoginRet");
        ASSERT_NE(ret, nullptr);
        // The code of the step that refused is passed on in decimal: 0x21 is heard as 33 and 0x22
        // as 34.
        EXPECT_EQ(ret->args[0], std::to_string(c.result0 ? c.result0 : c.result1));
        if (c.result0) {
            // The refusal came before any user id was accepted, so the report has none.
            EXPECT_EQ(ret->args[2], "");
        }
        // The first case leaves the session waiting in state 5 and the second in idle with an open
        // connection; stopping brings both to the point where the next Start goes straight to
        // LS_CONNECT.
        session->Stop();
    }
}

// A login reply of either step that cannot be read ends the login as failed (state 0, the
// login heard with -1) instead of leaving it waiting in state 5 for an answer that has come.
TEST_F(LobbySessionTest, UnreadableLoginRepliesFailTheLogin)
{
    for (uint16_t step : {uint16_t(FakeLobby::LOGIN_RET_0), uint16_t(FakeLobby::LOGIN_RET_1)}) {
        SCOPED_TRACE(step);
        FakeLobby fake;
        LobbySession::SetServerConfig(77, "1.0.0", "en", "", "", fake.Host(), fake.Port(), "");
        observer.Clear();
        Connect(fake);
        session->Login("player", "", "secret");
        fake.pump = [this] { Update(); };
        ASSERT_TRUE(fake.Expect(FakeLobby::LOGIN_0));
        // To reach the second step the first has to succeed, so a well-formed challenge is sent
        // and the client's proof awaited before the damaged reply.
        if (step == FakeLobby::LOGIN_RET_1) {
            ASSERT_TRUE(fake.Send(FakeLobby::LOGIN_RET_0, LobbyBody().I32(0).Str("challenge").UserId("10001")));
            ASSERT_TRUE(fake.Expect(FakeLobby::LOGIN_1));
        }
        // A success cut off inside its first text.
        ASSERT_TRUE(fake.Send(step, LobbyBody().I32(0).U16(40).Raw("ab", 2)));
        // The text announces 40 bytes and 2 follow. The result field reads 0, so the -1 heard
        // below can come only from the failed read.
        ASSERT_TRUE(PumpUntil([&] { return observer.Count("OnLobbyLoginRet") > 0; }));
        EXPECT_EQ(observer.Last("OnLobbyLoginRet")->args[0], "-1");
        EXPECT_EQ(session->GetLobbyState(), LobbySession::LS_IDLE);
        session->Stop();
    }
}

TEST_F(LobbySessionTest, ConnectFailureReportsFiftyAfterThreeAttempts)
{
    const testkit::RefusingLoopbackPort refusing;
    LobbySession::SetServerConfig(77, "1.0.0", "en", "", "", "127.0.0.1", refusing.port(), "");
    session->Start("t");
    Update();
    // A single Update makes all three attempts, with a 3000 ms wait after each, the last one
    // included.
    EXPECT_EQ(sleeps, (std::vector<unsigned>{3000, 3000, 3000}));
    EXPECT_EQ(session->GetLobbyState(), LobbySession::LS_IDLE);
    ASSERT_EQ(observer.Names(), std::vector<std::string>{"OnLobbyStartRet"});
    EXPECT_EQ(observer.calls[0].args[0], "50");
    // The session is idle again, so another update neither tries again nor repeats the report.
    Update();
    EXPECT_EQ(observer.calls.size(), 1u);
}

TEST_F(LobbySessionTest, LostConnectionIsReportedOnceAndNotRepaired)
{
    testkit::LoginScript script;
    ConnectAndLogin(lobby, script);
    observer.Clear();
    lobby.Close();
    ASSERT_TRUE(PumpUntil([&] { return observer.Count("OnLobbyConnectionLost") > 0; }));
    EXPECT_EQ(session->GetLobbyState(), LobbySession::LS_IDLE);
    for (int i = 0; i < 5; ++i) {
        // Each step goes well past the 30 second keep-alive interval, so a timer still running, or
        // an attempt to reconnect, would show up here.
        now += 40000;
        Update();
    }
    EXPECT_EQ(observer.Names(), std::vector<std::string>{"OnLobbyConnectionLost"});
    EXPECT_FALSE(session->IsActive());
}

TEST_F(LobbySessionTest, StartFromTheLostConnectionCallbackHolds)
{
    Connect(lobby);
    // Start is called from inside the handling of the loss. LS_CONNECT must still stand
    // afterwards, which means the session may not set itself to idle after the callback returns.
    observer.onCall = [&](const testkit::ObserverCall& c) {
        if (c.name == "OnLobbyConnectionLost")
            session->Start("again");
    };
    lobby.Close();
    ASSERT_TRUE(PumpUntil([&] { return observer.Count("OnLobbyConnectionLost") > 0; }));
    observer.onCall = nullptr;
    EXPECT_EQ(session->GetLobbyState(), LobbySession::LS_CONNECT);
    Update();
    EXPECT_EQ(session->GetLobbyState(), LobbySession::LS_CONNECTED);
    // The same fake accepts a second client connection, the one made by the restart.
    EXPECT_TRUE(lobby.Accept());
}

TEST_F(LobbySessionTest, RestartInARoomLogsOutAndReconnectsSilently)
{
    testkit::LoginScript script;
    ConnectAndLogin(lobby, script);
    ASSERT_EQ(session->JoinRoom(42, USER_ROLE{}, true, 5), 1);
    testkit::wire::Packet p;
    ASSERT_TRUE(lobby.Expect(FakeLobby::JOIN_ROOM, p));
    ASSERT_TRUE(lobby.SendJoinRoomRet(0, 42, "127.0.0.1", 9000, "key"));
    ASSERT_TRUE(PumpUntil([&] { return session->GetLobbyState() == LobbySession::LS_IN_ROOM; }));

    session->Start("token-2");
    // With a login in place Start does not connect at once. It sends the logout first and connects
    // when the reply arrives.
    EXPECT_EQ(session->GetLobbyState(), LobbySession::LS_LOGOUT_RECONNECT);
    ASSERT_TRUE(lobby.Expect(FakeLobby::LOGOUT, p));
    LobbyBodyReader r(p.body);
    int32_t value = -1;
    ASSERT_TRUE(r.I32(value));
    // A restart logs out with 0, whereas a join moved to another lobby logs out with 1.
    EXPECT_EQ(value, 0);
    ASSERT_TRUE(lobby.SendLogoutRet(0));
    ASSERT_TRUE(PumpUntil([&] { return observer.Count("OnLobbyStartRet") == 2; }));
    // The logout is part of the restart, so the game hears the second start result and no logout.
    EXPECT_EQ(observer.Count("OnLobbyLogoutRet"), 0u);
    EXPECT_EQ(session->GetLobbyState(), LobbySession::LS_CONNECTED);
    EXPECT_TRUE(lobby.Accept());
}

TEST_F(LobbySessionTest, CloseDuringPlannedReconnectActsLikeTheLogoutReply)
{
    testkit::LoginScript script;
    ConnectAndLogin(lobby, script);
    session->Start("token-2");
    ASSERT_TRUE(lobby.Expect(FakeLobby::LOGOUT));
    // The logout stays unanswered. While a reconnect is planned, the close counts as the reply and
    // not as a lost connection.
    lobby.Close();
    ASSERT_TRUE(PumpUntil([&] { return observer.Count("OnLobbyStartRet") == 2; }));
    EXPECT_EQ(observer.Count("OnLobbyConnectionLost"), 0u);
    EXPECT_TRUE(lobby.Accept());
}

TEST_F(LobbySessionTest, JoinMovedToAnotherLobbyIsRepeatedAfterRelogin)
{
    FakeLobby other;
    testkit::LoginScript script;
    ConnectAndLogin(lobby, script);
    ASSERT_EQ(session->JoinRoom(42, USER_ROLE{}, false, 0), 1);
    ASSERT_TRUE(lobby.Expect(FakeLobby::JOIN_ROOM));
    // Result 0x2123 together with a host and port means that the room lives on another lobby. The
    // client keeps the join, logs out here and reconnects there.
    ASSERT_TRUE(lobby.SendJoinRoomRet(0x2123, 42, "", 0, "", other.Host(), other.Port()));
    testkit::wire::Packet p;
    ASSERT_TRUE(lobby.Expect(FakeLobby::LOGOUT, p));
    LobbyBodyReader r(p.body);
    int32_t value = -1;
    ASSERT_TRUE(r.I32(value));
    EXPECT_EQ(value, 1);
    EXPECT_EQ(session->GetLobbyState(), LobbySession::LS_LOGOUT_RECONNECT);
    // The move overwrites the static config itself, so a later Start would use the new lobby as
    // well.
    EXPECT_EQ(LobbySession::m_lobby_port, other.Port());

    testkit::LoginScript second;
    ReloginAt(other, second);
    // The test does not call JoinRoom again; the session repeats the stored join once the second
    // login succeeds.
    ASSERT_TRUE(PumpUntil([&] { return session->GetLobbyState() == LobbySession::LS_JOIN_SENT; }));
    ASSERT_TRUE(other.Expect(FakeLobby::JOIN_ROOM, p));
    LobbyBodyReader j(p.body);
    uint32_t room = 0;
    ASSERT_TRUE(j.U32(room));
    EXPECT_EQ(room, 42u);
    EXPECT_EQ(observer.Count("OnLobbyLoginRet"), 1u); // only the first login
    // Room 0 stands for no pending join. It is cleared once repeated, so it cannot go out twice.
    EXPECT_EQ(session->GetPendingJoin().m_roomId, 0u);
}

TEST_F(LobbySessionTest, RefusedReloginDropsTheMovedJoinAndTellsTheGame)
{
    FakeLobby other;
    testkit::LoginScript script;
    ConnectAndLogin(lobby, script);
    ASSERT_EQ(session->JoinRoom(42, USER_ROLE{}, false, 0), 1);
    ASSERT_TRUE(lobby.Expect(FakeLobby::JOIN_ROOM));
    ASSERT_TRUE(lobby.SendJoinRoomRet(0x2123, 42, "", 0, "", other.Host(), other.Port()));
    ASSERT_TRUE(lobby.Expect(FakeLobby::LOGOUT));
    testkit::LoginScript refused;
    // The second login step is refused, after the new lobby has been reached and the first step
    // accepted.
    refused.result1 = 0x22;
    ReloginAt(other, refused);
    // A successful login during a move is kept from the game, but a refused one has to be
    // reported, since the join it was waiting for is given up.
    ASSERT_TRUE(PumpUntil([&] { return observer.Count("OnLobbyLoginRet") == 2; }));
    EXPECT_EQ(observer.Last("OnLobbyLoginRet")->args[0], std::to_string(0x22));
    EXPECT_EQ(session->GetLobbyState(), LobbySession::LS_IDLE);
    EXPECT_EQ(session->GetPendingJoin().m_roomId, 0u);
    EXPECT_TRUE(Quiet(other)); // no join without a login
}

TEST_F(LobbySessionTest, StopSendsTheLogoutBeforeClosing)
{
    testkit::LoginScript script;
    ConnectAndLogin(lobby, script);
    // Without the pump nobody calls Update after Stop, so the logout arrives only if Stop itself
    // sends it before closing.
    lobby.pump = nullptr;
    session->Stop();
    EXPECT_EQ(session->GetLobbyState(), LobbySession::LS_IDLE);
    testkit::wire::Packet p;
    ASSERT_TRUE(lobby.Expect(FakeLobby::LOGOUT, p));
    EXPECT_TRUE(lobby.WaitClientClosed());
}

TEST_F(LobbySessionTest, JoinMovedToTheSameLobbyIsRepeatedAtOnce)
{
    testkit::LoginScript script;
    ConnectAndLogin(lobby, script);
    ASSERT_EQ(session->JoinRoom(7, USER_ROLE{}, false, 0), 1);
    ASSERT_TRUE(lobby.Expect(FakeLobby::JOIN_ROOM));
    // The address given is the one the session already uses, so no logout or new login is needed
    // and the join goes out again on the open connection.
    ASSERT_TRUE(lobby.SendJoinRoomRet(0x2123, 7, "", 0, "", lobby.Host(), lobby.Port()));
    testkit::wire::Packet p;
    ASSERT_TRUE(PumpUntil([&] { return lobby.Next(p, 20); }));
    EXPECT_EQ(p.opcode, FakeLobby::JOIN_ROOM);
    LobbyBodyReader j(p.body);
    uint32_t room = 0;
    ASSERT_TRUE(j.U32(room));
    EXPECT_EQ(room, 7u);
    EXPECT_EQ(session->GetLobbyState(), LobbySession::LS_JOIN_SENT);
    // The move is settled inside the session; the game hears a join result only when a lobby gives
    // a final answer.
    EXPECT_EQ(observer.Count("OnLobbyJoinRoomRet"), 0u);
}

TEST_F(LobbySessionTest, RoomStatesFollowTheReplies)
{
    testkit::LoginScript script;
    ConnectAndLogin(lobby, script);
    EXPECT_EQ(session->LeaveRoom(1), 0); // not in a room
    ASSERT_EQ(session->JoinRoom(9, USER_ROLE{}, false, 0), 1);
    ASSERT_TRUE(lobby.SendJoinRoomRet(0, 9, "gs", 1, "k"));
    ASSERT_TRUE(PumpUntil([&] { return session->GetLobbyState() == LobbySession::LS_IN_ROOM; }));
    // A second join reply outside state 7 is ignored and not reported.
    ASSERT_TRUE(lobby.SendJoinRoomRet(5, 9, "gs", 1, "k"));
    ASSERT_TRUE(lobby.SendLeaveRoomRet(3)); // leave reply outside 9: reported, no change
    // Packets are handled in order, so once the leave reply has been heard the join reply before
    // it has been through too. A join count still at 1 therefore proves that it was dropped.
    ASSERT_TRUE(PumpUntil([&] { return observer.Count("OnLobbyLeaveRoomRet") == 1; }));
    EXPECT_EQ(observer.Count("OnLobbyJoinRoomRet"), 1u);
    EXPECT_EQ(session->GetLobbyState(), LobbySession::LS_IN_ROOM);

    ASSERT_EQ(session->LeaveRoom(9), 1);
    EXPECT_EQ(session->GetLobbyState(), LobbySession::LS_LEAVE_SENT);
    ASSERT_TRUE(lobby.SendLeaveRoomRet(4)); // refused: straight back to 6
    ASSERT_TRUE(PumpUntil([&] { return observer.Count("OnLobbyLeaveRoomRet") == 2; }));
    EXPECT_EQ(session->GetLobbyState(), LobbySession::LS_LOGGED_IN);

    ASSERT_EQ(session->JoinRoom(9, USER_ROLE{}, false, 0), 1);
    ASSERT_TRUE(lobby.SendJoinRoomRet(0, 9, "gs", 1, "k"));
    ASSERT_TRUE(PumpUntil([&] { return session->GetLobbyState() == LobbySession::LS_IN_ROOM; }));
    ASSERT_EQ(session->LeaveRoom(9), 1);
    ASSERT_TRUE(lobby.SendLeaveRoomRet(0));
    // The wait ends on leaving state 9, because the state may already have passed from 10 to 6 by
    // the time it is looked at.
    ASSERT_TRUE(PumpUntil([&] { return session->GetLobbyState() != LobbySession::LS_LEAVE_SENT; }));
    // 10 lasts one update at most.
    Update();
    EXPECT_EQ(session->GetLobbyState(), LobbySession::LS_LOGGED_IN);
    EXPECT_EQ(session->JoinRoom(1, USER_ROLE{}, false, 0), 1);
}

TEST_F(LobbySessionTest, RefreshFlagsWaitForLoginAndGoOutAsOneRequest)
{
    Connect(lobby);
    session->RefreshUserInfo(0x1);
    session->RefreshUserInfo(0x4);
    // The update comes before the login, so the flags are kept and combined: 0x1 | 0x4 = 0x5.
    Update();
    EXPECT_EQ(session->GetRefreshFlags(), 0x5u);
    session->Login("player", "", "secret");
    testkit::LoginScript script;
    lobby.pump = [this] { Update(); };
    ASSERT_TRUE(lobby.ServeLogin(script));
    ASSERT_TRUE(PumpUntil([&] { return observer.Count("OnLobbyLoginRet") > 0; }));
    Update();
    testkit::wire::Packet p;
    ASSERT_TRUE(lobby.Expect(0x1215, p));
    LobbyBodyReader r(p.body);
    uint32_t mask = 0;
    ASSERT_TRUE(r.U32(mask));
    EXPECT_EQ(mask, 0x5u);
    // Sending clears the flags, so the next update does not ask again.
    EXPECT_EQ(session->GetRefreshFlags(), 0u);
}

TEST_F(LobbySessionTest, KickoutAndRefusedRegistration)
{
    EXPECT_EQ(session->Register("sn"), 0); // below state 4
    testkit::LoginScript script;
    ConnectAndLogin(lobby, script);
    // A kickout drops the session to idle, and its reason is passed on as decimal text, 49 for
    // 0x31.
    ASSERT_TRUE(lobby.SendKickout(0x31, "10.0.0.9"));
    ASSERT_TRUE(PumpUntil([&] { return observer.Count("OnLobbyKickout") > 0; }));
    EXPECT_EQ(observer.Last("OnLobbyKickout")->args[0], std::to_string(0x31));
    EXPECT_EQ(session->GetLobbyState(), LobbySession::LS_IDLE);
}

// The registration's device time is the clock shifted by the zone's standard offset; summer
// time does not move it (the zones below keep or are in summer time in December and June).
TEST_F(LobbySessionTest, RegistrationDeviceTimeUsesTheStandardZoneOffset)
{
    struct Case {
        const char* tz;
        // Seconds to add to UTC. POSIX zone strings count hours west of it as positive, so "EST5"
        // gives -18000 and "AEST-10" gives 36000.
        int64_t standardEastSeconds;
    } cases[] = {
        {"UTC0", 0},
        {"EST5", -5 * 3600},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", 10 * 3600},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 3600},
    };
    testkit::EnvGuard tz("TZ");
    Connect(lobby);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tz);
        setenv("TZ", c.tz, 1);
        // The C library keeps the zone it has already read, so the new value of TZ needs this call
        // to take effect.
        tzset();
        const int64_t before = static_cast<int64_t>(time(nullptr));
        ASSERT_EQ(session->Register("sn"), 1);
        testkit::wire::Packet p;
        ASSERT_TRUE(lobby.Expect(FakeLobby::REGISTER, p));
        LobbyBodyReader r(p.body);
        std::string serial, language, empty1, empty2;
        uint32_t ggi = 0;
        int64_t deviceTime = 0;
        // The device time comes last of the fields read here, so the ones before it have to be
        // read in order to reach it.
        ASSERT_TRUE(r.Str(serial) && r.Str(language) && r.U32(ggi) && r.Str(empty1) && r.Str(empty2) &&
                    r.I64(deviceTime));
        // The wall clock runs on during the exchange, so the value must lie between two readings,
        // both shifted by the same offset.
        const int64_t after = static_cast<int64_t>(time(nullptr));
        EXPECT_GE(deviceTime, before + c.standardEastSeconds);
        EXPECT_LE(deviceTime, after + c.standardEastSeconds);
    }
    unsetenv("TZ");
    // The variable is gone, but the library still holds the last case's zone until it is told to
    // look again.
    tzset();
}

// ---- the handler table, without a connection ----

struct DispatchRow {
    // One packet and its expected outcome: the state before and after, and the names of the
    // observer calls in order, empty when the packet is to be handled silently.
    uint16_t opcode;
    int stateBefore;
    std::vector<uint8_t> body;
    std::vector<std::string> calls;
    int stateAfter;
};

class LobbyHandlerTableTest : public testing::Test {
protected:
    void SetUp() override { LobbySession::RegisterHandlers(); }

    // Runs one packet through the session's dispatch.
    void Dispatch(TestSession& s, uint16_t opcode, const std::vector<uint8_t>& body)
    {
        // This is the state of the network session, separate from the lobby state that ForceState
        // sets.
        s.SetState(net::Session::STATE_CONNECTED);
        INetPacket* p = NEW_NETPACKET(static_cast<unsigned>(body.size()), opcode);
        if (!body.empty())
            p->Append(body.data(), body.size());
        // The packet is handed over to the session's receive queue, and the following Update takes
        // it out and runs the handler on this thread.
        s.PushRecvPacket(p);
        s.Update(1000);
    }
};

TEST_F(LobbyHandlerTableTest, EveryLobbyReplyCodeHasAHandlerAndAName)
{
    size_t n = 0;
    const uint16_t* codes = LobbySession::HandlerOpcodes(n);
    // The exact number ties the opcode list to the handler map. Adding or removing a reply code
    // means changing both checks of 70 and the one after the second registration.
    ASSERT_EQ(n, 70u);
    EXPECT_EQ(LobbySession::_handlers.size(), 70u);
    net::OpCode* names = Singleton<net::OpCode>::instance();
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(LobbySession::_handlers.count(codes[i]), 1u) << std::hex << codes[i];
        EXPECT_NE(names->GetName(codes[i]), nullptr) << std::hex << codes[i];
    }
    // Requests are sent and not received, so they need a name but no handler.
    for (uint16_t request : {0x1212, 0x1214, 0x1203, 0x1232, 0x1234, 0x1236, 0x1235, 0x1211, 0x1213, 0x1231,
                             0x1237, 0x1215, 0x1221, 0x1238, 0x1241, 0x1242, 0x1243, 0x1261, 0x1262})
        EXPECT_NE(names->GetName(request), nullptr) << std::hex << request;
    // The spellings are compared exactly as the table has them. Here 0x2123 is an opcode, while
    // the moved-join tests use the same number as a join result.
    EXPECT_STREQ(names->GetName(0x2123), "LC_INVITE_REPALY");
    EXPECT_STREQ(names->GetName(0x4122), "TC_UPDATE_FIREND_GUILD");
    // A second registration changes nothing.
    LobbySession::RegisterHandlers();
    EXPECT_EQ(LobbySession::_handlers.size(), 70u);
}

TEST_F(LobbyHandlerTableTest, DispatchReachesEachHandler)
{
    auto body = [](const LobbyBody& b) { return b.bytes(); };
    CLJoinRoomReply join;
    join.m_gameServerDomain = "gs";
    join.m_gameServerPort = 1;
    join.m_gameServerKey = "k";
    CNetPacket<256> joinPacket;
    // The successful join body is packed by the reply class itself, so this row also checks that
    // its writing and reading agree.
    join.toNetPack(joinPacket);
    const std::vector<uint8_t> joinOk(joinPacket.Data(), joinPacket.Data() + joinPacket.Size());
    // Several opcodes appear more than once because the state or result decides the outcome. For
    // 0x2132 in state 7, a good reply leads to 8 and result 4 back to 6, while in state 6 the
    // reply is dropped without a call. A refused 0x2113 still gives both calls but ends in 0.
    const DispatchRow rows[] = {
        {0x2116, 6, body(LobbyBody().I32(9).Str("1.2.3.4")), {"OnLobbyKickout"}, 0},
        {0x2103, 6, body(LobbyBody().I32(1234)), {}, 6},
        {0x2112, 5, body(LobbyBody().I32(3).Str("c").UserId("")), {"OnLobbyLoginRet"}, 5},
        {0x2112, 5, body(LobbyBody().I32(0).Str("c").UserId("55")), {"OnSetUserId"}, 5},
        {0x2113, 5, body(LobbyBody().I32(0).Str("").Str("").Str("a").UserId("55").Str("").Str("").Str("").U32(1)),
         {"OnLobbyChangedNotify", "OnLobbyLoginRet"}, 6},
        {0x2113, 5, body(LobbyBody().I32(8)), {"OnLobbyChangedNotify", "OnLobbyLoginRet"}, 0},
        {0x2132, 7, joinOk, {"OnLobbyJoinRoomRet"}, 8},
        {0x2132, 7, body(LobbyBody().I32(4)), {"OnLobbyJoinRoomRet"}, 6},
        {0x2132, 6, body(LobbyBody().I32(0)), {}, 6},
        {0x2134, 9, body(LobbyBody().I32(0)), {"OnLobbyLeaveRoomRet"}, 10},
        {0x2134, 6, body(LobbyBody().I32(0)), {"OnLobbyLeaveRoomRet"}, 6},
        {0x2114, 6, body(LobbyBody().I32(0)), {"OnLobbyLogoutRet"}, 0},
        {0x2111, 4, body(LobbyBody().I32(0).UserId("77").Str("sec")), {"OnLobbyRegisterRet"}, 6},
        {0x2111, 4, body(LobbyBody().I32(2)), {"OnLobbyRegisterRet"}, 4},
        {0x2135, 6, body(LobbyBody().I32(0).U32(0).U32(0)), {"OnLobbySearchRoomRet"}, 6},
    };
    for (const DispatchRow& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.opcode << " in state " << std::dec << r.stateBefore);
        testkit::RecordingLobbyObserver rec;
        // Each row has its own recorder and session, so neither calls nor state carry over to the
        // next.
        TestSession s(&rec);
        s.ForceState(r.stateBefore);
        Dispatch(s, r.opcode, r.body);
        EXPECT_EQ(rec.Names(), r.calls);
        EXPECT_EQ(s.GetLobbyState(), r.stateAfter);
    }
}

TEST_F(LobbyHandlerTableTest, RequestsRefusedByTheState)
{
    struct Row {
        int state;
        // Expected return values: joining works from state 6 upwards, leaving in 7 and 8, and
        // registering from 4 upwards.
        int join, leave, reg;
    } rows[] = {
        {0, 0, 0, 0}, {3, 0, 0, 0}, {4, 0, 0, 1}, {5, 0, 0, 1},  {6, 1, 0, 1},
        {7, 1, 1, 1}, {8, 1, 1, 1}, {9, 1, 0, 1}, {10, 1, 0, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.state);
        TestSession s(nullptr);
        s.ForceState(r.state);
        EXPECT_EQ(s.Register("sn"), r.reg);
        EXPECT_EQ(s.GetLobbyState(), r.state); // registering never moves the state
        // The state is forced again before each request, because an accepted leave or join moves
        // it and would falsify the next check.
        s.ForceState(r.state);
        EXPECT_EQ(s.LeaveRoom(3), r.leave);
        EXPECT_EQ(s.GetLobbyState(), r.leave ? LobbySession::LS_LEAVE_SENT : r.state);
        s.ForceState(r.state);
        EXPECT_EQ(s.JoinRoom(3, USER_ROLE{}, false, 0), r.join);
        EXPECT_EQ(s.GetLobbyState(), r.join ? LobbySession::LS_JOIN_SENT : r.state);
        if (r.join) {
            EXPECT_EQ(s.GetPendingJoin().m_roomId, 0u); // nothing waits to be repeated
        }
    }
}

TEST_F(LobbyHandlerTableTest, ShortAndGarbledBodiesAreHarmlessForEveryCode)
{
    size_t n = 0;
    const uint16_t* codes = LobbySession::HandlerOpcodes(n);
    // The fixed seed gives the same junk on each run, so a failure can be repeated.
    std::mt19937 rng(11);
    for (size_t i = 0; i < n; ++i) {
        // The lengths run from an empty body, through ones that end inside a four-byte number, to
        // 300 bytes in which junk can pose as counts and text lengths.
        for (size_t len : {0u, 1u, 3u, 7u, 40u, 300u}) {
            std::vector<uint8_t> junk(len);
            for (auto& b : junk)
                b = static_cast<uint8_t>(rng());
            testkit::RecordingLobbyObserver rec;
            TestSession s(&rec);
            s.ForceState(LobbySession::LS_LOGGED_IN);
            Dispatch(s, codes[i], junk);
        }
    }
    // Random bytes may decode to different results, so no state or call is compared; what counts
    // is that each dispatch returns.
    SUCCEED();
}

} // namespace
