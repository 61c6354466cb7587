/*
 * Checks how LobbySession finds its lobby through a web service, and how GetRegionConfig fetches
 * the region list, against a local HTTP responder. Start only enters the discovery state.
 * GetLobbyAddr then makes one attempt, returning 0 when it failed and may be repeated, and 1 when
 * the service gave a usable answer, even a refusal. Update drives the same steps with retries and
 * then connects. Address, port and database identity are static members of LobbySession, so the
 * fixture and the table test set them anew before use.
 */
#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/LobbyDiscovery.h"
#include "vkrn_client/LobbySession.h"

#include "support/FakeLobby.h"
#include "support/HttpResponder.h"
#include "support/RecordingObservers.h"

#include "base/network/select/ConnectionManager.h"

#include <gtest/gtest.h>

#include <memory>

using testkit::HttpReply;
using testkit::HttpRequestSeen;
using testkit::HttpResponder;
using vkrn::LobbySession;

namespace {

class TestSession : public LobbySession {
public:
    using LobbySession::LobbySession;
    // Puts the session into a state without the network traffic that normally leads there.
    void ForceState(int s) { m_state = s; }
};

class DiscoveryTest : public testing::Test {
protected:
    void SetUp() override
    {
        savedChannel = _app_sale_channel;
        savedRegion = _app_release_region;
        _app_sale_channel = "store";
        _app_release_region = "us";
        LobbySession::m_db_identity.clear();
        LobbySession::SetServerConfig(77, "1.2.3", "en", http.url("/lobby").c_str(), "", "", 0, "db0");
        session = std::make_unique<TestSession>(&observer);
        // Records each requested pause instead of waiting, so retry tests run at once and can
        // check the exact delays.
        session->SetSleeper([this](unsigned ms) { sleeps.push_back(ms); });
    }
    void TearDown() override
    {
        // The sleeper writes to sleeps, which is declared after session and would therefore be
        // destroyed before it. Ending the session here keeps that order from mattering.
        session.reset();
        _app_sale_channel = savedChannel;
        _app_release_region = savedRegion;
    }

    HttpResponder http;
    testkit::RecordingLobbyObserver observer;
    std::unique_ptr<TestSession> session;
    std::vector<unsigned> sleeps;
    std::string savedChannel, savedRegion;
};

TEST_F(DiscoveryTest, QueryCarriesTheFiveKeysUnencoded)
{
    http.Route("/lobby", HttpReply::Json(R"({"result":1,"lobby_servers":[{"address":"127.0.0.1","port":4000}]})"));
    LobbySession::SetServerConfig(77, "1.2.3-b", "zh-Hans", http.url("/lobby").c_str(), "", "", 0, "");
    // Start sends nothing yet; the single request seen below comes from GetLobbyAddr. Channel and
    // region are taken from the globals the fixture sets.
    session->Start("t");
    EXPECT_EQ(session->GetLobbyState(), LobbySession::LS_DISCOVERY);
    EXPECT_EQ(session->GetLobbyAddr(), 1);
    auto seen = http.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].path, "/lobby");
    EXPECT_EQ(seen[0].query, "ggi=77&version=1.2.3-b&lang=zh-Hans&channel=store&region=us");
}

// One reply and what it must lead to. returns is the result of GetLobbyAddr, so a refusal has 1
// together with a start code of 65, while a broken reply has 0, no start code and a session still
// in discovery.
struct ReplyCase {
    const char* name;
    int status;
    std::string body;
    int returns;
    int state;              // after the run
    std::string startCode;  // OnLobbyStartRet argument, empty: none
    std::string addr;
    uint16_t port;
    std::string db;
    std::string portal;
};

TEST_F(DiscoveryTest, RepliesGoodBadAndOfTheWrongTypes)
{
    // Values of the wrong JSON type count as missing: a text result refuses, and a text port
    // becomes 0 while the session still goes on to connect. An oversized port keeps its low 16
    // bits: 70000 - 65536 = 4464.
    const ReplyCase cases[] = {
        {"good", 200,
         R"({"result":1,"dbserver":"db1","reefgemplus":"http://portal/","portrait_url":"http://p/","new_version":"2.0",
            "lobby_servers":[{"address":"127.0.0.1","port":4001}]})",
         1, LobbySession::LS_CONNECT, "", "127.0.0.1", 4001, "db1", "http://portal/"},
        {"refused", 200, R"({"result":0,"message":"closed"})", 1, LobbySession::LS_IDLE, "65", "", 0, "db0", ""},
        {"result missing", 200, R"({"lobby_servers":[{"address":"h","port":1}]})", 1, LobbySession::LS_IDLE, "65",
         "", 0, "db0", ""},
        {"result as text", 200, R"({"result":"1","lobby_servers":[{"address":"h","port":1}]})", 1,
         LobbySession::LS_IDLE, "65", "", 0, "db0", ""},
        {"no servers but a database", 200, R"({"result":1,"dbserver":"db2","lobby_servers":[]})", 1,
         LobbySession::LS_IDLE, "65", "", 0, "db2", ""},
        {"servers not an array", 200, R"({"result":1,"lobby_servers":{"address":"h","port":1}})", 1,
         LobbySession::LS_IDLE, "65", "", 0, "db0", ""},
        {"empty database keeps the old one", 200,
         R"({"result":1,"dbserver":"","lobby_servers":[{"address":"h","port":70000}]})", 1, LobbySession::LS_CONNECT,
         "", "h", static_cast<uint16_t>(70000 & 0xFFFF), "db0", ""},
        {"port as text, address as number", 200, R"({"result":1,"lobby_servers":[{"address":5,"port":"80"}]})", 1,
         LobbySession::LS_CONNECT, "", "", 0, "db0", ""},
        {"server element not an object", 200, R"({"result":1,"lobby_servers":[7]})", 1, LobbySession::LS_CONNECT, "",
         "", 0, "db0", ""},
        {"status 500", 500, R"({"result":1})", 0, LobbySession::LS_DISCOVERY, "", "", 0, "db0", ""},
        {"not JSON", 200, "<html>", 0, LobbySession::LS_DISCOVERY, "", "", 0, "db0", ""},
        {"top level array", 200, "[1,2]", 0, LobbySession::LS_DISCOVERY, "", "", 0, "db0", ""},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        http.Route("/lobby", HttpReply::Json(c.body, c.status));
        // Both statics are set back for each row, because an earlier row may have left its own
        // database or address behind.
        LobbySession::SetServerConfig(77, "1", "en", http.url("/lobby").c_str(), "", "", 0, "db0");
        LobbySession::m_db_identity = "db0";
        testkit::RecordingLobbyObserver rec;
        TestSession s(&rec);
        s.Start("t");
        EXPECT_EQ(s.GetLobbyAddr(), c.returns);
        EXPECT_EQ(s.GetLobbyState(), c.state);
        if (c.startCode.empty()) {
            EXPECT_EQ(rec.Count("OnLobbyStartRet"), 0u);
        } else {
            ASSERT_EQ(rec.Count("OnLobbyStartRet"), 1u);
            EXPECT_EQ(rec.Last("OnLobbyStartRet")->args[0], c.startCode);
        }
        // Address and port are compared only if a lobby was picked. In the other rows the expected
        // values are placeholders and are not checked.
        if (c.state == LobbySession::LS_CONNECT) {
            EXPECT_EQ(LobbySession::m_lobby_addr, c.addr);
            EXPECT_EQ(LobbySession::m_lobby_port, c.port);
        }
        EXPECT_EQ(LobbySession::m_db_identity, c.db);
        // This getter can run discovery itself when the portal address is unknown, so it comes
        // after the checks on state, start code and database.
        if (c.returns == 1 && c.startCode.empty()) {
            EXPECT_STREQ(s.GetReefgemPlusUrl(), c.portal.c_str());
        }
    }
}

TEST_F(DiscoveryTest, ConfigurationTextReachesTheObserver)
{
    http.Route("/lobby", HttpReply::Json(R"({"result":1,"param":"x=1","lobby_servers":[{"address":"a","port":1}]})"));
    session->Start("t");
    session->GetLobbyAddr();
    ASSERT_EQ(observer.Count("OnLobbyConfigUpdate"), 1u);
    EXPECT_EQ(observer.Last("OnLobbyConfigUpdate")->args[0], "x=1");
}

TEST_F(DiscoveryTest, FiveFailuresReportFortyNineOnceAndTheFallbackTakesOverFromTheThird)
{
    http.Route("/first", HttpReply::Text(500, "down"));
    http.Route("/second", HttpReply::Text(503, "down"));
    LobbySession::SetServerConfig(77, "1", "en", http.url("/first").c_str(), http.url("/second").c_str(), "", 0, "");
    session->Start("t");
    // Each Update makes one attempt followed by a 1000 ms pause. The fifth failure reports 49 and
    // makes the session idle, so the last two of the seven rounds must send nothing and pause no
    // more.
    for (int i = 0; i < 7; ++i)
        session->Update(1000);
    std::vector<std::string> paths;
    for (const HttpRequestSeen& r : http.Requests())
        paths.push_back(r.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"/first", "/first", "/second", "/second", "/second"}));
    EXPECT_EQ(sleeps, (std::vector<unsigned>{1000, 1000, 1000, 1000, 1000}));
    ASSERT_EQ(observer.Names(), std::vector<std::string>{"OnLobbyStartRet"});
    EXPECT_EQ(observer.calls[0].args[0], "49");
    EXPECT_EQ(session->GetLobbyState(), LobbySession::LS_IDLE);
}

// A refusal is a final answer, unlike a failed request: the first Update settles it and the other
// three do nothing. The database name from the refusing reply is kept all the same.
TEST_F(DiscoveryTest, RefusalIsNotRetried)
{
    http.Route("/lobby", HttpReply::Json(R"({"result":1,"dbserver":"dbX","lobby_servers":[]})"));
    session->Start("t");
    for (int i = 0; i < 4; ++i)
        session->Update(1000);
    EXPECT_EQ(http.RequestCount(), 1u);
    EXPECT_EQ(observer.Count("OnLobbyStartRet"), 1u);
    EXPECT_EQ(LobbySession::m_db_identity, "dbX");
    EXPECT_TRUE(sleeps.empty());
}

TEST_F(DiscoveryTest, UnreachableServiceIsAFailedAttempt)
{
    const testkit::RefusingLoopbackPort refusing;
    LobbySession::SetServerConfig(77, "1", "en", (refusing.url() + "l").c_str(), "", "", 0, "");
    session->Start("t");
    EXPECT_EQ(session->GetLobbyAddr(), 0);
    // The state stays at discovery after one failed attempt, which is what lets the next Update
    // try again.
    EXPECT_EQ(session->GetLobbyState(), LobbySession::LS_DISCOVERY);
}

TEST_F(DiscoveryTest, DiscoveredLobbyIsConnected)
{
    ConnectionManager* m = GetConnectionManager();
    bool started = false;
    // The connection manager is shared by the process, so the test starts it only if it has no
    // worker yet and later stops it only if it started it.
    if (!m->GetWorker(0)) {
        m->Init(1);
        ASSERT_EQ(m->Start(), 0);
        started = true;
    }
    testkit::FakeLobby lobby;
    http.Route("/lobby", HttpReply::Json(R"({"result":1,"lobby_servers":[{"address":"127.0.0.1","port":)" +
                                         std::to_string(lobby.Port()) + "}]}"));
    session->Start("t");
    session->Update(1000); // discovery
    EXPECT_EQ(session->GetLobbyState(), LobbySession::LS_CONNECT);
    session->Update(1000); // connect
    EXPECT_EQ(session->GetLobbyState(), LobbySession::LS_CONNECTED);
    EXPECT_TRUE(lobby.Accept());
    EXPECT_EQ(observer.Last("OnLobbyStartRet")->args[0], "0");
    // The session holds a live connection, so it is ended before the manager that serves it is
    // stopped.
    session.reset();
    if (started)
        m->Stop();
}

TEST_F(DiscoveryTest, PortalLookupRunsDiscoveryOnlyWhenUnknownAndLeavesALiveSessionAlone)
{
    http.Route("/lobby", HttpReply::Text(500, "down"));
    EXPECT_STREQ(session->GetReefgemPlusUrl(), "");
    // An unknown portal address makes the getter try twice, with a pause after each failure, and
    // then return an empty string.
    EXPECT_EQ(http.RequestCount(), 2u);
    EXPECT_EQ(sleeps, (std::vector<unsigned>{1000, 1000}));

    http.Route("/lobby", HttpReply::Json(R"({"result":1,"reefgemplus":"http://portal/","lobby_servers":[]})"));
    // An empty lobby list would normally report 65 and make the session idle. Asked for by the
    // getter during a login, the same reply must supply the portal address without touching the
    // state or telling the observer.
    session->ForceState(LobbySession::LS_LOGGED_IN);
    EXPECT_STREQ(session->GetReefgemPlusUrl(), "http://portal/");
    EXPECT_EQ(session->GetLobbyState(), LobbySession::LS_LOGGED_IN);
    EXPECT_EQ(observer.Count("OnLobbyStartRet"), 0u);
    // Once the address is known it is returned from memory, so the request count must not grow.
    size_t before = http.RequestCount();
    EXPECT_STREQ(session->GetReefgemPlusUrl(), "http://portal/");
    EXPECT_EQ(http.RequestCount(), before);
}

TEST_F(DiscoveryTest, EmptyDatabaseIdentityInTheConfigurationKeepsTheOldOne)
{
    // An empty database name in a later configuration does not clear the earlier one, while the
    // other values, such as the number 2 here, are replaced.
    LobbySession::SetServerConfig(1, "v", "en", "", "", "h", 1, "kept");
    LobbySession::SetServerConfig(2, "v", "en", "", "", "h", 1, "");
    EXPECT_EQ(LobbySession::m_db_identity, "kept");
    EXPECT_EQ(LobbySession::m_ggi, 2u);
}

TEST_F(DiscoveryTest, RegionListInReplyOrder)
{
    http.Route("/regions", HttpReply::Json(R"([
        {"region":"cn","default_language":"zh","db":"gold","status":1,"url_1":"u1","url_2":"u2","name":"China"},
        {"region":"us","status":"2","name":7},
        {"region":"eu","status":3}])"));
    // The list starts with five entries so that a size of 3 afterwards proves the reply replaced
    // them instead of being added to them.
    std::vector<vkrn::RegionConfigure> regions(5);
    ASSERT_TRUE(vkrn::GetRegionConfig(http.url("/regions").c_str(), "", -3, "1.0", "en", regions));
    ASSERT_EQ(regions.size(), 3u);
    EXPECT_EQ(regions[0].region, "cn");
    EXPECT_EQ(regions[0].default_language, "zh");
    EXPECT_EQ(regions[0].db, "gold");
    EXPECT_EQ(regions[0].status, 1);
    EXPECT_EQ(regions[0].url_1, "u1");
    EXPECT_EQ(regions[0].url_2, "u2");
    EXPECT_EQ(regions[0].name, "China");
    EXPECT_EQ(regions[1].region, "us");
    EXPECT_EQ(regions[1].status, 0); // text where a number belongs
    EXPECT_EQ(regions[1].name, "");
    EXPECT_EQ(regions[2].status, 3);
    auto seen = http.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].query, "ggi=-3&version=1.0&lang=en&channel=store&region=us");
}

TEST_F(DiscoveryTest, RegionListTriesTwiceWithoutFallingBackToEmptyUrl2)
{
    int calls = 0;
    // Fails the first call and answers the second. As the second address is empty, both attempts
    // must go to the first one.
    http.Route("/regions", [&](const HttpRequestSeen&) {
        return ++calls == 1 ? HttpReply::Text(500, "x") : HttpReply::Json(R"([{"region":"cn"}])");
    });
    std::vector<vkrn::RegionConfigure> regions;
    ASSERT_TRUE(vkrn::GetRegionConfig(http.url("/regions").c_str(), "", 1, "1", "en", regions));
    EXPECT_EQ(regions.size(), 1u);
    EXPECT_EQ(http.RequestCount(), 2u);

    http.Route("/a", HttpReply::Json(R"({"not":"an array"})"));
    http.Route("/b", HttpReply::Text(404, "none"));
    // Starts with two entries to show that a failure empties the list. A valid JSON object counts
    // as a failure too, since an array is needed, and so the second address is tried.
    regions.resize(2);
    EXPECT_FALSE(vkrn::GetRegionConfig(http.url("/a").c_str(), http.url("/b").c_str(), 1, "1", "en", regions));
    EXPECT_TRUE(regions.empty());
    auto seen = http.Requests();
    // The responder counts across the whole test: two requests from the first half, then /a and /b
    // at positions 2 and 3.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[2].path, "/a");
    EXPECT_EQ(seen[3].path, "/b");
}

} // namespace
