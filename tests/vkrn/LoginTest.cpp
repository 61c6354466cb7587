/*
 * Runs a vkrn_client through registration, login, logout and loss of connection against a scripted
 * fake lobby. Two threads take part: LobbyThread plays the lobby's side, while the test thread
 * pumps the client until the observer has heard the expected event. A LoginScript carries data
 * both ways: the test sets the fields that shape the replies, and the seen fields record what the
 * client sent. Most tests compare the observer's complete event list, so a surplus or repeated
 * callback fails them as well.
 */
#include "VkrnTestKit.h"

#include "support/FakeLobby.h"
#include "support/VkrnRecordingObserver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

using testkit::FakeLobby;
using testkit::LobbyBody;
using testkit::LoginScript;
using testkit::VkrnRecordingObserver;
using vkrn::vkrn_client;
using vkrntest::ClientEnv;
using vkrntest::PumpUntil;

namespace {

// Runs the fake lobby's script on its own thread while the test pumps the client.
class LobbyThread {
public:
    // The script is copied into the thread, but whatever it captures by reference is not. Declare
    // those locals before the LobbyThread, so that they are still alive when its destructor joins.
    LobbyThread(FakeLobby& lobby, std::function<bool(FakeLobby&)> script)
        : m_thread([this, &lobby, script] {
              ok = lobby.Accept() && script(lobby);
              // Set after ok, so a test that sees finished can rely on the value of ok.
              finished = true;
          })
    {
    }
    // Blocks until the script returns, so a script has to come to an end by itself.
    ~LobbyThread() { m_thread.join(); }
    std::atomic<bool> ok{false};
    std::atomic<bool> finished{false};

private:
    // Has to stay the last member. Members are initialised in declaration order, and the thread
    // may write ok and finished as soon as it starts.
    std::thread m_thread;
};

class LoginTest : public ::testing::Test {
protected:
    // Declared before env, which takes the port from it during construction.
    FakeLobby lobby;
    ClientEnv env{lobby.Port()};
    vkrn_client client{false};
    VkrnRecordingObserver obs;

    void SetUp() override { client.AddObserver(&obs); }
    bool Heard(const std::string& line) { return obs.Count(line) > 0; }
};


TEST_F(LoginTest, NewDeviceRegistersThenLogsInWithTheChallengeProof)
{
    LoginScript script;
    script.userId = "20002";
    script.account = "";
    script.nickname = "Fresh";
    script.challenge = "c-77";
    script.deviceSN = "SN-FROM-LOGIN";
    std::string registerSeen;
    LobbyThread server(lobby, [&](FakeLobby& l) {
        testkit::wire::Packet p;
        if (!l.Expect(FakeLobby::REGISTER, p))
            return false;
        testkit::LobbyBodyReader r(p.body);
        std::string serial, language, e1, e2, sale, mac;
        uint32_t ggi = 0;
        int64_t time = 0;
        uint8_t type = 0;
        // Reads the fields in wire order and stops at the first one that fails. The rest keep
        // their initial values, so a short request shows up as a mismatch in registerSeen.
        r.Str(serial) && r.Str(language) && r.U32(ggi) && r.Str(e1) && r.Str(e2) && r.I64(time) && r.U8(type) &&
            r.Str(sale) && r.Str(mac);
        registerSeen = language + "|" + std::to_string(ggi) + "|" + std::to_string(type) + "|" + sale;
        // Refused once: the client asks again at once.
        if (!l.Send(FakeLobby::REGISTER_RET, LobbyBody().I32(3).UserId("").Str("")))
            return false;
        if (!l.Expect(FakeLobby::REGISTER))
            return false;
        // The second reply accepts the device and hands out the user id, the secret and a serial.
        // The login that follows must use this id and secret.
        if (!l.Send(FakeLobby::REGISTER_RET, LobbyBody().I32(0).UserId("20002").Str("s3cr3t").Str("SN-NEW")))
            return false;
        return l.ServeLogin(script);
    });

    // With no account, no user id and nothing in the store, the client has to register before it
    // can log in.
    ASSERT_EQ(client.Start("devtok", "", _UserId(), "", "", 0, true, false), 1);
    // The script may finish while its last reply is still unread by the client. This wait
    // therefore ends on either event, and the next one goes on pumping until the login result is
    // heard.
    ASSERT_TRUE(PumpUntil(client, [&] { return Heard("OnLoginRet 0") || server.finished; }));
    ASSERT_TRUE(PumpUntil(client, [&] { return Heard("OnLoginRet 0"); }));
    EXPECT_TRUE(server.ok);
    // OnRegister appears once although two requests were sent: the retry after the refusal does
    // not ask the observer again.
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnRegister", "OnLoginRet 0"}));
    EXPECT_EQ(registerSeen, "EN|1001|5|unknown");

    // The first step names the new user id, with no account.
    EXPECT_EQ(script.seenAccount, "");
    EXPECT_EQ(script.seenUserId, "20002");
    EXPECT_EQ(script.seenGgi, 1001u);
    EXPECT_EQ(script.seenVersion, "1.2.3");
    // The lobby sees a proof built from the secret of the registration reply and the challenge of
    // this login.
    EXPECT_EQ(script.seenProof, FakeLobby::Proof("s3cr3t", "c-77"));
    EXPECT_EQ(script.seenDeviceToken, "devtok");
    EXPECT_EQ(script.seenOne, 1);

    EXPECT_EQ(client.GetClientState(), vkrn_client::CLIENT_LOBBY);
    EXPECT_STREQ(client.GetCurUser().m_userId.c_str(), "20002");
    EXPECT_STREQ(client.GetCurUserName(), "Fresh");
    // The test did not set the portrait or the login value, so both expected values are defaults
    // of LoginScript.
    EXPECT_EQ(client.GetCurUser().m_portrait, "p/10001.png");
    EXPECT_EQ(client.GetCurUser().m_loginValue, 7u);

    std::string uid, secret, name;
    ASSERT_TRUE(vkrn::LoadLoginData("reefdb", uid, secret, name));
    EXPECT_EQ(uid, "20002");
    EXPECT_EQ(secret, "s3cr3t");
    kqv::string_t<64> serial;
    vkrn::GetDeviceSNiPhone(serial);
    // Registration gave SN-NEW and the login reply gave SN-FROM-LOGIN; the later serial replaces
    // the earlier one.
    EXPECT_STREQ(serial.c_str(), "SN-FROM-LOGIN");
}

TEST_F(LoginTest, KnownAccountLogsInAndAdoptsTheUserIdOfTheFirstReply)
{
    LoginScript script;
    // userId0 goes out with the first reply and userId with the second. The client starts without
    // a user id and must end up with this one.
    script.userId0 = "30003";
    script.userId = "30003";
    script.account = "player";
    LobbyThread server(lobby, [&](FakeLobby& l) { return l.ServeLogin(script); });

    ASSERT_EQ(client.Start("", "player", _UserId(), "pw", "", 0, true, false), 1);
    // Also stops waiting when the script has failed, so that the checks below report the problem
    // without a long wait.
    ASSERT_TRUE(PumpUntil(client, [&] { return Heard("OnLoginRet 0") || (server.finished && !server.ok); }));
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnLoginRet 0"}));
    EXPECT_EQ(script.seenAccount, "player");
    EXPECT_EQ(script.seenUserId, "");
    // The secret is the MD5 of the password; the proof hashes it with the challenge.
    EXPECT_EQ(script.seenProof, FakeLobby::Proof(client.GetCurUser().m_secret, script.challenge));
    EXPECT_STREQ(client.GetCurUser().m_userId.c_str(), "30003");
    EXPECT_STREQ(client.GetCurAccountName(), "player");
}

TEST_F(LoginTest, StoredLoginDataIsUsedBeforeRegistering)
{
    // Has to be saved before Start, under the database name the client uses, or the client would
    // register as a new device.
    vkrn::SaveLoginData("reefdb", "40004", "stored-secret", "saved-name");
    LoginScript script;
    script.userId = "40004";
    LobbyThread server(lobby, [&](FakeLobby& l) { return l.ServeLogin(script); });

    ASSERT_EQ(client.Start("", "", _UserId(), "", "", 0, true, false), 1);
    ASSERT_TRUE(PumpUntil(client, [&] { return Heard("OnLoginRet 0") || (server.finished && !server.ok); }));
    EXPECT_EQ(obs.Count("OnRegister"), 0u);
    // The stored record supplies the user id and the secret, so the first step names the user and
    // leaves the account empty.
    EXPECT_EQ(script.seenUserId, "40004");
    EXPECT_EQ(script.seenAccount, "");
    EXPECT_EQ(script.seenProof, FakeLobby::Proof("stored-secret", script.challenge));
}

TEST_F(LoginTest, RefusedStepsReachTheObserverWithTheLobbysCode)
{
    LoginScript script;
    // Refuses the first login step. The code must reach the observer unchanged, as the decimal
    // 8453.
    script.result0 = 0x2105;
    LobbyThread server(lobby, [&](FakeLobby& l) { return l.ServeLogin(script); });
    ASSERT_EQ(client.Start("", "player", _UserId(), "pw", "", 0, true, false), 1);
    // Waits for any event at all, so an unexpected one ends the wait too and is caught by the
    // comparison of the list.
    ASSERT_TRUE(PumpUntil(client, [&] { return !obs.events.empty(); }));
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnLoginRet " + std::to_string(0x2105)}));
}

TEST_F(LoginTest, SecondStepRefused)
{
    LoginScript script;
    // The first step passes and only the second is refused, after the client has sent its proof.
    script.result1 = 11;
    LobbyThread server(lobby, [&](FakeLobby& l) { return l.ServeLogin(script); });
    ASSERT_EQ(client.Start("", "player", _UserId(), "pw", "", 0, true, false), 1);
    ASSERT_TRUE(PumpUntil(client, [&] { return !obs.events.empty(); }));
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnLoginRet 11"}));
    std::string uid, secret, name;
    EXPECT_FALSE(vkrn::LoadLoginData("reefdb", uid, secret, name)); // nothing stored
}

TEST_F(LoginTest, DeclinedRegistrationStopsTheClientSilently)
{
    // There is no LobbyThread here: the test thread accepts the connection itself once the client
    // has stopped.
    obs.registerAnswer = false;
    VkrnRecordingObserver second;
    client.AddObserver(&second);
    ASSERT_EQ(client.Start("", "", _UserId(), "", "", 0, true, false), 1);
    ASSERT_TRUE(PumpUntil(client, [&] { return !obs.events.empty(); }));
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnRegister"}));
    EXPECT_TRUE(second.events.empty()); // asked of the first observer only
    // Declining stops the client without any OnLoginRet, so the state is the only sign the game
    // gets.
    EXPECT_EQ(client.GetClientState(), vkrn_client::CLIENT_STOPPED);
    // The connection may close before its handshake is out; no request ever follows.
    if (lobby.Accept(500)) {
        testkit::wire::Packet p;
        EXPECT_FALSE(lobby.Next(p, 300));
    }
}

TEST_F(LoginTest, WithoutObserverANewDeviceRegistersAtOnce)
{
    // With nobody to ask, the client takes consent as given and sends the request.
    client.RemoveObserver(&obs);
    LobbyThread server(lobby, [&](FakeLobby& l) { return l.Expect(FakeLobby::REGISTER); });
    ASSERT_EQ(client.Start("", "", _UserId(), "", "", 0, true, false), 1);
    // The script sends no reply, so there is no client event to wait for; the arrival of the
    // request ends the test.
    EXPECT_TRUE(PumpUntil(client, [&] { return server.finished.load(); }));
    EXPECT_TRUE(server.ok);
}

TEST_F(LoginTest, LogoutAndKickoutAfterLogin)
{
    LoginScript script;
    std::atomic<bool> go{false};
    LobbyThread server(lobby, [&](FakeLobby& l) {
        if (!l.ServeLogin(script))
            return false;
        // Holds the lobby back until the client has reported its login, so that the logout and
        // kickout messages cannot arrive in the middle of it.
        while (!go)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return l.SendLogoutRet(0) && l.SendKickout(0x51, "10.1.1.1");
    });
    ASSERT_EQ(client.Start("", "player", _UserId(), "pw", "", 0, true, false), 1);
    ASSERT_TRUE(PumpUntil(client, [&] { return Heard("OnLoginRet 0"); }));
    go = true;
    // The kickout code 0x51 is reported as the decimal 81. It is sent last, so hearing it means
    // the logout reply has been handled too.
    ASSERT_TRUE(PumpUntil(client, [&] { return Heard("OnKickout 81"); }));
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnLoginRet 0", "OnLogoutRet 0", "OnKickout 81"}));
    EXPECT_EQ(client.GetLobbySession()->GetLobbyState(), vkrn::LobbySession::LS_IDLE);
}

TEST_F(LoginTest, LostLobbyConnectionIsReportedNotRepaired)
{
    LoginScript script;
    LobbyThread server(lobby, [&](FakeLobby& l) {
        if (!l.ServeLogin(script))
            return false;
        // The lobby closes the connection only after a complete login, so the client has a working
        // session to lose.
        l.Close();
        return true;
    });
    ASSERT_EQ(client.Start("", "player", _UserId(), "pw", "", 0, true, false), 1);
    ASSERT_TRUE(PumpUntil(client, [&] { return Heard("OnConnectionLost -1"); }));
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnLoginRet 0", "OnConnectionLost -1"}));
}

// A lobby that refuses every registration: the client asks a bounded number
// of times, then the game hears the lobby's code.
TEST_F(LoginTest, EndlessRegistrationRefusalsEndInALoginResult)
{
    // Counted on the lobby thread and read on the test thread, hence atomic.
    std::atomic<int> requests{0};
    LobbyThread server(lobby, [&](FakeLobby& l) {
        testkit::wire::Packet p;
        // The loop ends well when no further request arrives within the time limit; any opcode
        // other than REGISTER makes the script fail.
        while (l.Next(p, 500)) {
            if (p.opcode != FakeLobby::REGISTER)
                return false;
            ++requests;
            if (!l.Send(FakeLobby::REGISTER_RET, LobbyBody().I32(0x2199).UserId("").Str("")))
                return false;
        }
        return true;
    });
    ASSERT_EQ(client.Start("", "", _UserId(), "", "", 0, true, false), 1);
    ASSERT_TRUE(PumpUntil(client, [&] { return obs.Count("OnLoginRet " + std::to_string(0x2199)) == 1; }));
    // Keeps pumping after the result is heard, until the lobby has seen its quiet period. A
    // request beyond the limit would still be sent and counted.
    PumpUntil(client, [&] { return server.finished.load(); });
    EXPECT_TRUE(server.ok);
    EXPECT_EQ(requests.load(), vkrn_client::kMaxRegisterRefusals);
    // The observer is asked once for the whole series and then hears the code of the refusals,
    // 0x2199, as the decimal 8601.
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnRegister", "OnLoginRet " + std::to_string(0x2199)}));
}

TEST_F(LoginTest, RegistrationReplyWithoutSerialStoresNone)
{
    LoginScript script;
    script.userId = "50005";
    script.deviceSN = "";
    LobbyThread server(lobby, [&](FakeLobby& l) {
        // This reply ends after the secret, with no serial field. The login reply carries an empty
        // serial, so neither message supplies one.
        return l.Expect(FakeLobby::REGISTER) &&
               l.Send(FakeLobby::REGISTER_RET, LobbyBody().I32(0).UserId("50005").Str("sec")) && l.ServeLogin(script);
    });
    ASSERT_EQ(client.Start("", "", _UserId(), "", "", 0, true, false), 1);
    ASSERT_TRUE(PumpUntil(client, [&] { return Heard("OnLoginRet 0") || (server.finished && !server.ok); }));
    // The proof shows that the user's secret was taken from the shorter reply even though the
    // serial was absent.
    EXPECT_EQ(script.seenProof, FakeLobby::Proof("sec", script.challenge));
    kqv::string_t<64> serial;
    vkrn::GetDeviceSNiPhone(serial);
    EXPECT_STREQ(serial.c_str(), "");
}

} // namespace
