// The local server's parts: the scenario, the HTTP request reader and answers, the lobby
// answers. The whole server against the real client runs in the end-to-end tests.
#include "local_server/AccountAnswers.h"
#include "local_server/GameServerAnswers.h"
#include "local_server/HttpAnswers.h"
#include "local_server/HttpRequestReader.h"
#include "local_server/IapAnswers.h"
#include "local_server/LobbyAnswers.h"
#include "local_server/LocalServer.h"
#include "local_server/PortalAnswers.h"
#include "local_server/RoomAnswers.h"
#include "local_server/Scenario.h"
#include "local_server/TaskClaims.h"

#include "authoring/FileBytes.h"
#include "authoring/LobbyBody.h"
#include "base/network/NetPacket.h"
#include "base/proto/GameRecords.h"
#include "base/proto/RoomRecords.h"
#include "base/proto/UserRecords.h"
#include "authoring/ModeSyncWriter.h"
#include "support/LoopbackSocket.h"
#include "support/ScriptedLobbyUser.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <json/reader.h>
#include <json/value.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <ctime>
#include <iterator>
#include <map>
#include <utility>
#include <netinet/in.h>
#include <poll.h>
#include <thread>
#include <tuple>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {
namespace test_LocalServerTest {

using namespace localserver;
using authoring::LobbyBody;

namespace {

// Serves on a thread of its own until Stop or the end of the scope.
class ServingThread {
public:
    explicit ServingThread(LocalServer& server) : m_thread([this, &server] { server.Run(m_stop); }) {}
    ~ServingThread() { Stop(); }
    ServingThread(const ServingThread&) = delete;
    ServingThread& operator=(const ServingThread&) = delete;
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

TEST(LocalServerTest, ScenarioLinesOverrideDefaultsAndRefuseWhatTheyDoNotKnow)
{
    Scenario s;
    EXPECT_EQ(s.Text("lobby.nickname"), "Diver");
    std::string error;
    EXPECT_TRUE(s.SetLine("  lobby.nickname =  Nemo  ", error));
    EXPECT_TRUE(s.SetLine("# a comment", error));
    EXPECT_TRUE(s.SetLine("", error));
    EXPECT_EQ(s.Text("lobby.nickname"), "Nemo");
    EXPECT_FALSE(s.SetLine("lobby.nick = x", error));
    EXPECT_EQ(error, "unknown key: lobby.nick");
    EXPECT_FALSE(s.SetLine("just words", error));
    EXPECT_FALSE(s.LoadFile("/nonexistent/scenario", error));
}

TEST(LocalServerTest, HttpRequestsAreReadInPiecesAndBounded)
{
    struct Case {
        std::string bytes;
        HttpRequestReader::State state;
        std::string path, query, body;
    };
    const Case cases[] = {
        {"GET /lobby?ggi=1&lang=EN HTTP/1.1\r\nHost: x\r\n\r\n", HttpRequestReader::State::Done, "/lobby",
         "ggi=1&lang=EN", ""},
        {"POST /p HTTP/1.1\r\ncontent-length: 3\r\n\r\nabc", HttpRequestReader::State::Done, "/p", "", "abc"},
        {"POST /p HTTP/1.1\r\nContent-Length: 3\r\n\r\nab", HttpRequestReader::State::NeedMore, "", "", ""},
        {"GET /x HTTP/1.1\r\nHost: x\r\n", HttpRequestReader::State::NeedMore, "", "", ""},
        {"garbage\r\n\r\n", HttpRequestReader::State::Bad, "", "", ""},
        {"GET /x FTP/1.0\r\n\r\n", HttpRequestReader::State::Bad, "", "", ""},
        {"POST /p HTTP/1.1\r\nContent-Length: -1\r\n\r\n", HttpRequestReader::State::Bad, "", "", ""},
        {"POST /p HTTP/1.1\r\nContent-Length: 999999999\r\n\r\n", HttpRequestReader::State::Bad, "", "", ""},
        {"GET /" + std::string(HttpRequestReader::kMaxHead, 'a'), HttpRequestReader::State::Bad, "", "", ""},
    };
    for (const Case& c : cases) {
        HttpRequestReader reader;
        HttpRequestReader::State state = HttpRequestReader::State::NeedMore;
        for (char ch : c.bytes) // a byte at a time: the worst split
            state = reader.Feed(&ch, 1);
        EXPECT_EQ(state, c.state) << c.bytes.substr(0, 60);
        if (state == HttpRequestReader::State::Done) {
            EXPECT_EQ(reader.Ask().path, c.path);
            EXPECT_EQ(reader.Ask().query, c.query);
            EXPECT_EQ(reader.Ask().body, c.body);
        }
    }
}

TEST(LocalServerTest, DiscoveryAndRegionListPointAtThisServer)
{
    Scenario s;
    ServerAddress a{.host = "127.0.0.9", .httpPort = 4000, .lobbyPort = 4001};
    Json::Value v;
    Json::Reader reader;
    HttpAsk ask;
    ask.path = "/lobby";
    HttpAnswer answer = AnswerHttp(s, a, ask);
    ASSERT_EQ(answer.status, 200);
    ASSERT_TRUE(reader.parse(answer.body, v));
    EXPECT_EQ(v["result"].asInt(), 1);
    EXPECT_EQ(v["lobby_servers"][0]["address"].asString(), "127.0.0.9");
    EXPECT_EQ(v["lobby_servers"][0]["port"].asInt(), 4001);

    ask.path = "/regions";
    answer = AnswerHttp(s, a, ask);
    ASSERT_TRUE(reader.parse(answer.body, v));
    ASSERT_TRUE(v.isArray());
    EXPECT_EQ(v[0]["url_1"].asString(), "http://127.0.0.9:4000/lobby");
    EXPECT_EQ(v[0]["name"].asString(), "Local reef");
    EXPECT_EQ(v.size(), 1u);

    // A second region, when the scenario names one, leads to the same discovery.
    std::string error;
    ASSERT_TRUE(s.SetLine("region.second_code = far", error));
    ASSERT_TRUE(reader.parse(AnswerHttp(s, a, ask).body, v));
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[1]["region"].asString(), "far");
    EXPECT_EQ(v[1]["name"].asString(), "Far reef");
    EXPECT_EQ(v[1]["url_1"].asString(), v[0]["url_1"].asString());

    ask.path = "/nothing";
    EXPECT_EQ(AnswerHttp(s, a, ask).status, 404);
}

// The portal the discovery names answers in its envelope: registration and action logs are
// acknowledged, the outside channel's configuration and code exchange are served.
TEST(LocalServerTest, ThePortalAnswersTheStartRoadsRequests)
{
    Scenario s;
    ServerAddress a{.host = "127.0.0.9", .httpPort = 4000, .lobbyPort = 4001};
    Json::Reader reader;
    Json::Value v;
    HttpAsk ask;
    ask.path = "/lobby";
    ASSERT_TRUE(reader.parse(AnswerHttp(s, a, ask).body, v));
    EXPECT_EQ(v["reefgemplus"].asString(), "http://127.0.0.9:4000/plus/");

    struct Case {
        const char* path;
        const char* query;
        int status;
        int result;
        const char* member; // a member of "data" and its value, or null
        const char* value;
    };
    const Case cases[] = {
        {"/plus/api/register_device.php", "ggi=1&mac=aa&idfa=x&openUDID=u", 200, 0, nullptr, nullptr},
        {"/plus/api/log_action.php", "ggi=1&action=click_login_new_autologin", 200, 0, nullptr, nullptr},
        {"/plus/api/get_config.php", "ggi=1&name=vodere_info", 200, 0, "vodere_client_id", "local-client"},
        {"/plus/api/get_config.php", "ggi=1&name=vodere_info", 200, 0, "vodere_redirect_uri",
         "http://127.0.0.9:4000/plus/api/vodere.php"},
        {"/plus/api/get_config.php", "name=share_text", 200, 0, nullptr, nullptr},
        {"/plus/api/login.php", "login_method=vodere&isg_code=c%26de", 200, 0, "vodere_key", "local-key"},
        {"/plus/api/login.php", "login_method=vodere&isg_code=c0de", 200, 0, "password", "local-secret"},
        {"/plus/api/login.php", "login_method=vodere", 200, 1, nullptr, nullptr},
        // A microblog login of either network needs the network's id and token.
        {"/plus/api/login.php", "login_method=sina_weibo&sns_id=42&sns_access_token=t", 200, 0, "uid", "10001"},
        {"/plus/api/login.php", "login_method=tencent_weibo&sns_openid=o&sns_token=t", 200, 0, "password",
         "local-secret"},
        {"/plus/api/login.php", "login_method=tencent_weibo&sns_openid=o", 200, 1, nullptr, nullptr},
        {"/plus/api/login.php", "login_method=sina_weibo&sns_openid=o&sns_token=t", 200, 1, nullptr, nullptr},
        {"/plus/api/get_config.php", "name=initial_data", 200, 0, "banner_rotation_seconds", "8"},
        {"/plus/api/news.php", "action=get_count", 200, 0, "message_count", "0"},
        {"/plus/api/account.php", "action=set_portrait&portrait=3", 200, 0, nullptr, nullptr},
        {"/plus/api/log.php", "", 200, 0, nullptr, nullptr},
        {"/plus/api/visit.php", "action=get_unread_visits_count&target_uid=", 200, 0, "new_count", "0"},
        {"/plus/api/flower.php", "action=get_flower_info&target_uid=7", 200, 0, "leaderboard_id", "charm"},
        {"/plus/api/mail.php", "action=get_mail_info", 200, 0, "system_unfetched_count", "1"},
        {"/plus/api/mail.php", "action=get_attachments&mail_id=1", 200, 0, "mail_id", "1"},
        {"/plus/api/mail.php", "action=set_read_flag&mail_id=1", 200, 0, nullptr, nullptr},
        {"/plus/api/guild_logo.php", "", 200, 0, "price", "100"},
        {"/plus/api/get_config.php", "name=get_lb_rewards", 200, 0, "lb_end_time", "1893456000"},
        {"/plus/api/nothing.php", "", 404, -1, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        ask.path = c.path;
        ask.query = c.query;
        const HttpAnswer answer = AnswerHttp(s, a, ask);
        const std::string what = std::string(c.path) + "?" + c.query;
        EXPECT_EQ(answer.status, c.status) << what;
        if (c.status != 200)
            continue;
        ASSERT_TRUE(reader.parse(answer.body, v)) << what;
        EXPECT_EQ(v["result"].asInt(), c.result) << what;
        if (c.member) {
            EXPECT_EQ(v["data"][c.member].asString(), c.value) << what;
        }
    }
    // The string tables hold a table per language; the notices' first has a picture served here.
    ask.path = "/plus/api/get_config.php";
    ask.query = "name=string_tables";
    ASSERT_TRUE(reader.parse(AnswerHttp(s, a, ask).body, v));
    EXPECT_FALSE(v["data"]["zh"]["VIP_CONDITION"].asString().empty());
    EXPECT_FALSE(v["data"]["en"]["VIP_CONDITION"].asString().empty());
    ask.path = "/plus/api/news.php";
    ask.query = "action=get_notice";
    ASSERT_TRUE(reader.parse(AnswerHttp(s, a, ask).body, v));
    EXPECT_EQ(0u, v["data"].size()) << "notices by default";
    std::string error;
    ASSERT_TRUE(s.SetLine("portal.notices = 2", error)) << error;
    ASSERT_TRUE(reader.parse(AnswerHttp(s, a, ask).body, v));
    ASSERT_EQ(2u, v["data"].size());
    // The second notice's picture is missing.
    const std::string missing = v["data"][1]["image"].asString();
    ask.path = missing.substr(std::string("http://127.0.0.9:4000").size());
    ask.query.clear();
    EXPECT_EQ(404, AnswerHttp(s, a, ask).status);
    const std::string banner = v["data"][0]["banner"].asString();
    ASSERT_EQ(0u, banner.find("http://127.0.0.9:4000/plus/"));
    // A longer list: the later notices show the first's picture, and the banner moves to the one asked.
    ASSERT_TRUE(s.SetLine("portal.notices = 12", error)) << error;
    ASSERT_TRUE(s.SetLine("portal.notice_banner = 11", error)) << error;
    ask.path = "/plus/api/news.php";
    ask.query = "action=get_notice";
    Json::Value longer;
    ASSERT_TRUE(reader.parse(AnswerHttp(s, a, ask).body, longer));
    ASSERT_EQ(12u, longer["data"].size());
    EXPECT_EQ("11", longer["data"][10]["id"].asString());
    EXPECT_EQ(v["data"][0]["image"], longer["data"][11]["image"]);
    EXPECT_EQ(banner, longer["data"][10]["banner"].asString());
    for (Json::Value::ArrayIndex n = 0; n < longer["data"].size(); ++n)
        EXPECT_EQ(n == 10, longer["data"][n].isMember("banner")) << n;
    ask.path = banner.substr(std::string("http://127.0.0.9:4000").size());
    ask.query.clear();
    // The picture is the portal folder's file; without the folder or the file there is none.
    EXPECT_EQ(404, AnswerHttp(s, a, ask).status);
    testkit::TempDir portalDir;
    a.portalDir = portalDir.path();
    EXPECT_EQ(404, AnswerHttp(s, a, ask).status);
    ASSERT_TRUE(authoring::WriteFileBytes(portalDir.file(kNoticePicture), "\x89PNG picture"));
    const HttpAnswer picture = AnswerHttp(s, a, ask);
    EXPECT_EQ(200, picture.status);
    EXPECT_EQ("image/png", picture.contentType);
    EXPECT_EQ("\x89PNG picture", picture.body);
    // The logo catalogue's pictures come from the folder by plain names only.
    ASSERT_TRUE(authoring::WriteFileBytes(portalDir.file(std::string(kGuildLogoFolder) + "shark.png"), "\x89PNG shark"));
    for (const auto& [name, status] : {std::pair{"shark", 200}, {"ray", 404}, {"..%2Fnotice%2Fbanner", 404},
                                       {"../notice/banner", 404}, {"", 404}}) {
        ask.path = std::string("/plus/") + kGuildLogoFolder + name;
        const HttpAnswer logo = AnswerHttp(s, a, ask);
        EXPECT_EQ(status, logo.status) << name;
        if (status == 200) {
            EXPECT_EQ("\x89PNG shark", logo.body);
        }
    }
    a.portalDir.clear();
    // A message is posted: its action is in the body.
    ask.path = "/plus/api/visit.php";
    ask.query.clear();
    ask.body = "action=get_recent_visits&target_uid=7&count_limit=50";
    ASSERT_TRUE(reader.parse(AnswerHttp(s, a, ask).body, v));
    EXPECT_TRUE(v["data"]["visit_list"].isArray());
    // The player's own board holds three entries and no greeting; another's two and a greeting left.
    for (const auto& [owner, entries, greeting] :
         {std::tuple{"10001", 3u, false}, std::tuple{"7", 2u, true}}) {
        ask.body = std::string("action=get_recent_visits&target_uid=") + owner + "&count_limit=50";
        ASSERT_TRUE(reader.parse(AnswerHttp(s, a, ask).body, v));
        EXPECT_EQ(entries, v["data"]["visit_list"].size()) << owner;
        EXPECT_EQ(greeting, v["data"]["new_year_greeting_info"]["enabled"].asBool()) << owner;
        EXPECT_EQ(greeting ? 1 : 0, v["data"]["new_year_greeting_info"]["remain"].asInt()) << owner;
        for (const Json::Value& entry : v["data"]["visit_list"])
            EXPECT_LT(std::stoll(entry["timestamp"].asString()), int64_t(std::time(nullptr))) << owner;
    }
    // A longer own board: older entries past the first three, as many as asked and never past 50.
    for (const auto& [asked, entries] : {std::pair{"12", 12u}, {"80", 50u}}) {
        ASSERT_TRUE(s.SetLine(std::string("portal.own_board_entries = ") + asked, error)) << error;
        ask.body = "action=get_recent_visits&target_uid=10001&count_limit=50";
        ASSERT_TRUE(reader.parse(AnswerHttp(s, a, ask).body, v));
        ASSERT_EQ(entries, v["data"]["visit_list"].size()) << asked;
        EXPECT_EQ("Coral", v["data"]["visit_list"][0]["nickname"].asString());
        EXPECT_EQ("o1", v["data"]["visit_list"][3]["id"].asString());
    }
    ask.body.clear();
    ask.path = "/plus/api/get_config.php";
    ask.query = "name=pay_awards2";
    ASSERT_TRUE(reader.parse(AnswerHttp(s, a, ask).body, v));
    ASSERT_EQ(4u, v["data"]["pay_awards"].size());
    EXPECT_EQ(0, v["data"]["pay_awards"][0]["number"].asInt());
    ask.path = "/plus/api/show.php";
    ask.query = "page=login&webhost=reefgem";
    EXPECT_EQ("text/html", AnswerHttp(s, a, ask).contentType);
    EXPECT_EQ(QueryValue("a=1&code=c%26d+e&b", "code"), "c&d e");
    EXPECT_EQ(QueryValue("a=1&b", "b"), "");
    EXPECT_EQ(QueryValue("a=%4", "a"), "%4");
    EXPECT_EQ(QueryValue("", "a"), "");
}

std::vector<uint8_t> Bytes(const authoring::LobbyBody& b)
{
    return b.bytes();
}

TEST(LocalServerTest, AClaimedTopUpRewardComesBackClaimedFromThisServer)
{
    Scenario s;
    ServerAddress a;
    Json::Reader reader;
    // The statuses of the first top-up gift and the three tiers, in the answer's order.
    const auto statuses = [&](PurchaseLedger* ledger) {
        HttpAsk ask;
        ask.method = "GET";
        ask.path = "/plus/api/get_config.php";
        ask.query = "name=pay_awards2&webhost=reefgem";
        Json::Value v;
        EXPECT_TRUE(reader.parse(AnswerHttp(s, a, ask, ledger).body, v));
        std::vector<int> out;
        for (const Json::Value& e : v["data"]["pay_awards"])
            out.push_back(e["status"].asInt());
        return out;
    };
    const auto claim = [&](const char* name, PurchaseLedger* ledger) {
        HttpAsk ask;
        ask.method = "GET";
        ask.path = "/plus/api/get_config.php";
        ask.query = std::string("name=") + name;
        Json::Value v;
        EXPECT_TRUE(reader.parse(AnswerHttp(s, a, ask, ledger).body, v));
        EXPECT_EQ(0, v["result"].asInt()) << name;
        EXPECT_EQ(2, v["data"]["status"].asInt()) << name;
    };
    PurchaseLedger ledger;
    EXPECT_EQ(statuses(&ledger), (std::vector<int>{1, 2, 1, 0}));
    claim("fetch_first_pay_awards", &ledger);
    EXPECT_EQ(statuses(&ledger), (std::vector<int>{2, 2, 1, 0})) << "the gift is taken, the tiers are not";
    claim("fetch_pay_awards", &ledger);
    EXPECT_EQ(statuses(&ledger), (std::vector<int>{2, 2, 2, 0})) << "the reached tier is taken, the next is not";
    // Without the server's ledger a claim is answered but not kept.
    claim("fetch_pay_awards", nullptr);
    EXPECT_EQ(statuses(nullptr), (std::vector<int>{1, 2, 1, 0}));
}

TEST(LocalServerTest, LobbyRequestsAreAnsweredFromTheTableAndShortBodiesAreNot)
{
    Scenario s;
    const std::vector<uint8_t> login0 =
        Bytes(authoring::LobbyBody().Str("").UserId("10001").U32(1001).Str("1.2.3").U8(5));
    LobbyOutcome o = AnswerLobby(s, 0x1212, login0);
    EXPECT_EQ(o.name, "CL_LOGIN_0");
    EXPECT_EQ(o.fields, "account=\"\" user=\"10001\" ggi=1001 version=\"1.2.3\" type=5");
    ASSERT_EQ(o.replies.size(), 1u);
    EXPECT_EQ(o.replies[0].opcode, 0x2112);
    std::string challenge;
    int32_t result = -1;
    authoring::LobbyBodyReader r(o.replies[0].body);
    ASSERT_TRUE(r.I32(result) && r.Str(challenge));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(challenge, "local-challenge");

    // Every shorter body is malformed and unanswered.
    for (size_t n = 0; n < login0.size(); ++n) {
        const LobbyOutcome cut = AnswerLobby(s, 0x1212, std::vector<uint8_t>(login0.begin(), login0.begin() + long(n)));
        EXPECT_TRUE(cut.malformed) << n;
        EXPECT_TRUE(cut.replies.empty()) << n;
    }
    // Texts with bytes outside printable ASCII are logged escaped, on one line.
    o = AnswerLobby(s, 0x1212, Bytes(authoring::LobbyBody().Str("a\n\"b").UserId("").U32(0).Str("").U8(0)));
    EXPECT_EQ(o.fields.find('\n'), std::string::npos);
    EXPECT_NE(o.fields.find("a\\x0A\\x22b"), std::string::npos);

    o = AnswerLobby(s, 0x7777, {});
    EXPECT_EQ(o.name, "unknown");
    EXPECT_TRUE(o.replies.empty());
}

// The friend list at login carries the scenario's friends as the client reads them (mutual,
// online, with their intimacy); without any the request goes unanswered.
TEST(LocalServerTest, TheFriendListCarriesTheScenariosFriends)
{
    Scenario s;
    std::string error;
    LobbyUser caller{"diver", 1001, "10001", "Diver"};
    const LobbyDirectory nobody = [](const std::string&) -> const LobbyUser* { return nullptr; };
    ASSERT_TRUE(s.SetLine("social.friends =", error)) << error;
    LobbyOutcome o = AnswerLobby(s, caller, nobody, 0x1243, {});
    EXPECT_EQ(o.name, "CL_GET_FRIEND_LIST");
    EXPECT_TRUE(o.replies.empty());
    ASSERT_TRUE(s.SetLine("social.friends = 20002:Coral:150,:nobody:3,20003:Pearl", error)) << error;
    o = AnswerLobby(s, caller, nobody, 0x1243, {});
    ASSERT_EQ(o.replies.size(), 1u);
    EXPECT_EQ(o.replies[0].opcode, 0x2153);
    CNetPacket<512> list(o.replies[0].opcode);
    list.Append(o.replies[0].body.data(), o.replies[0].body.size());
    int32_t result = -1;
    std::vector<FriendInfo_V3> friends;
    std::vector<IgnoreInfo> ignored;
    list >> result >> friends >> ignored;
    EXPECT_FALSE(list.ReadFailed());
    EXPECT_EQ(list.Remaining(), 0u);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(friends.size(), 2u);
    EXPECT_STREQ(friends[0].m_user.m_userId.c_str(), "20002");
    EXPECT_EQ(friends[0].m_user.m_name, "Coral");
    EXPECT_EQ(friends[0].m_intimacy, 150);
    EXPECT_EQ(friends[0].m_realFriend, 1);
    EXPECT_EQ(friends[0].m_user.m_state, 1);
    EXPECT_STREQ(friends[1].m_user.m_userId.c_str(), "20003");
    EXPECT_EQ(friends[1].m_intimacy, 0);
    EXPECT_TRUE(ignored.empty());
}

TEST(LocalServerTest, AFriendsRemovalIsGrantedAsTheClientReadsIt)
{
    Scenario s;
    LobbyUser caller{"diver", 1001, "10001", "Diver"};
    const LobbyDirectory nobody = [](const std::string&) -> const LobbyUser* { return nullptr; };
    for (const uint8_t asked : {uint8_t(0), uint8_t(1)}) {
        LobbyOutcome o =
            AnswerLobby(s, caller, nobody, 0x1242, Bytes(authoring::LobbyBody().UserId("21001").U8(asked)));
        EXPECT_EQ(o.name, "CL_DEL_FRIEND");
        ASSERT_EQ(o.replies.size(), 1u);
        EXPECT_EQ(o.replies[0].opcode, 0x2152);
        CNetPacket<512> answer(o.replies[0].opcode);
        answer.Append(o.replies[0].body.data(), o.replies[0].body.size());
        int32_t result = -1;
        _UserId removed;
        uint8_t black = 9;
        answer >> result >> removed >> black;
        EXPECT_FALSE(answer.ReadFailed());
        EXPECT_EQ(answer.Remaining(), 0u);
        EXPECT_EQ(result, 0);
        EXPECT_STREQ(removed.c_str(), "21001");
        EXPECT_EQ(black, asked);
    }
    // A request cut before its flag gets no answer.
    EXPECT_TRUE(AnswerLobby(s, caller, nobody, 0x1242, Bytes(authoring::LobbyBody().UserId("21001"))).malformed);
}

TEST(LocalServerTest, AnAcceptedFriendRequestIsFollowedByTheFriendsEvents)
{
    Scenario s;
    std::string error;
    LobbyUser caller{"diver", 1001, "10001", "Diver"};
    const LobbyDirectory nobody = [](const std::string&) -> const LobbyUser* { return nullptr; };
    const auto request = [](uint8_t black) { return Bytes(authoring::LobbyBody().UserId("10002").U8(black)); };
    LobbyOutcome o = AnswerLobby(s, caller, nobody, 0x1241, request(0));
    EXPECT_EQ(o.name, "CL_ADD_FRIEND");
    ASSERT_EQ(o.replies.size(), 6u);
    // The answer and the friend's update read as the client reads them.
    CNetPacket<512> answer(o.replies[0].opcode);
    answer.Append(o.replies[0].body.data(), o.replies[0].body.size());
    int32_t result = -1;
    uint8_t black = 1;
    FriendInfo_V3 added;
    answer >> result >> black >> added;
    EXPECT_FALSE(answer.ReadFailed());
    EXPECT_EQ(answer.Remaining(), 0u);
    EXPECT_EQ(o.replies[0].opcode, 0x2151);
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(added.m_user.m_userId.c_str(), "10002");
    EXPECT_EQ(added.m_user.m_name, "Coral");
    EXPECT_EQ(added.m_user.m_state, 0);
    CNetPacket<512> update(o.replies[1].opcode);
    update.Append(o.replies[1].body.data(), o.replies[1].body.size());
    uint32_t mask = 0;
    FriendInfo_V3 online;
    update >> mask >> online;
    EXPECT_FALSE(update.ReadFailed());
    EXPECT_EQ(o.replies[1].opcode, 0x2154);
    EXPECT_EQ(mask, 8u);
    EXPECT_EQ(online.m_user.m_state, 1);
    // The hello on channel 4, then the expression announcement on the system channel.
    const std::pair<uint32_t, std::string> lines[] = {{4, "Hello from the reef!"}, {8, "10002|Coral|3|10001"}};
    for (size_t i = 0; i < 2; ++i) {
        authoring::LobbyBodyReader r(o.replies[2 + i].body);
        int32_t lineResult = -1, type = -1;
        uint32_t channel = 0, game = 0;
        std::string sender, senderName, receiver, receiverName, text;
        ASSERT_TRUE(r.I32(lineResult) && r.I32(type) && r.U32(channel) && r.U32(game) && r.UserId(sender) &&
                    r.Str(senderName) && r.UserId(receiver) && r.Str(receiverName) && r.Str(text));
        EXPECT_EQ(o.replies[2 + i].opcode, 0x2121);
        EXPECT_EQ(channel, lines[i].first);
        EXPECT_EQ(text, lines[i].second);
        EXPECT_EQ(receiver.c_str(), std::string("10001"));
    }
    // The friend's flowers, then its guild refusing the player's application.
    authoring::LobbyBodyReader flowers(o.replies[4].body);
    std::string from, to, fromName, toName, effect;
    uint32_t count = 0, effectFlag = 0, total = 0;
    ASSERT_TRUE(flowers.UserId(from) && flowers.UserId(to) && flowers.U32(count) &&
                flowers.U32(effectFlag) && flowers.Str(fromName) && flowers.Str(toName) && flowers.U32(total) &&
                flowers.Str(effect));
    EXPECT_EQ(flowers.Remaining(), 0u);
    EXPECT_EQ(o.replies[4].opcode, 0x2182);
    EXPECT_EQ(from + ">" + to + " " + fromName + " " + std::to_string(count), "10002>10001 Coral 3");
    EXPECT_EQ(effectFlag, 1u);
    authoring::LobbyBodyReader notice(o.replies[5].body);
    std::string acting, target, text;
    uint32_t operation = 0;
    int32_t guild = 0, value = -1, noticeResult = -1;
    ASSERT_TRUE(notice.UserId(acting) && notice.U32(operation) && notice.UserId(target) && notice.I32(guild) &&
                notice.I32(value) && notice.I32(noticeResult) && notice.Str(text));
    EXPECT_EQ(notice.Remaining(), 0u);
    EXPECT_EQ(o.replies[5].opcode, 0x4102);
    EXPECT_EQ(acting + ">" + target + " " + std::to_string(operation) + " " + std::to_string(guild), "10002>10001 3 7");
    EXPECT_EQ(value, 0);
    EXPECT_EQ(noticeResult, 0);
    EXPECT_EQ(text, "We are full, sorry.");
    ASSERT_TRUE(s.SetLine("social.flowers = 0", error));
    ASSERT_TRUE(s.SetLine("social.refused_guild = 0", error));
    EXPECT_EQ(AnswerLobby(s, caller, nobody, 0x1241, request(0)).replies.size(), 4u);
    // A refused or black-list request gets its answer alone; a short one none.
    EXPECT_EQ(AnswerLobby(s, caller, nobody, 0x1241, request(1)).replies.size(), 1u);
    ASSERT_TRUE(s.SetLine("social.add_friend_result = 259", error));
    EXPECT_EQ(AnswerLobby(s, caller, nobody, 0x1241, request(0)).replies.size(), 1u);
    EXPECT_TRUE(AnswerLobby(s, caller, nobody, 0x1241, {}).malformed);
}

TEST(LocalServerTest, AScoredLeaderboardAnswersEveryUserAskedForAndAnotherBoardNone)
{
    Scenario s;
    const auto body = [](int32_t board) {
        return Bytes(authoring::LobbyBody().I32(board).U32(2).UserId("10001").UserId("10002").U8(0));
    };
    LobbyOutcome o = AnswerLobby(s, 0x1261, body(4));
    EXPECT_EQ(o.name, "CL_GET_USER_LB_SCORE");
    ASSERT_EQ(o.replies.size(), 1u);
    EXPECT_EQ(o.replies[0].opcode, 0x2171);
    authoring::LobbyBodyReader r(o.replies[0].body);
    int32_t result = -1, board = 0;
    uint32_t entries = 0;
    ASSERT_TRUE(r.I32(result) && r.I32(board) && r.U32(entries));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(board, 4);
    ASSERT_EQ(entries, 2u);
    for (const char* user : {"10001", "10002"}) {
        uint32_t end = 0, members = 0;
        int32_t score = 0, rank = 0;
        std::string id, member, name, portrait;
        uint8_t gender = 0;
        ASSERT_TRUE(r.U32(end) && r.UserId(id) && r.I32(score) && r.I32(rank) && r.U32(members) && r.UserId(member) &&
                    r.Str(name) && r.Str(portrait) && r.U8(gender));
        EXPECT_EQ(id, user);
        EXPECT_EQ(member, user);
        EXPECT_EQ(score, 1234);
        EXPECT_EQ(rank, 14);
        EXPECT_EQ(members, 1u);
        EXPECT_EQ(end, o.replies[0].body.size() - r.Remaining()) << "the record's end is where its fields end";
    }
    o = AnswerLobby(s, 0x1261, body(9));
    ASSERT_EQ(o.replies.size(), 1u);
    authoring::LobbyBodyReader none(o.replies[0].body);
    ASSERT_TRUE(none.I32(result) && none.I32(board) && none.U32(entries));
    EXPECT_EQ(entries, 0u) << "a board the scenario does not score";
    // A cut body, and more users than a request names, go unanswered.
    const std::vector<uint8_t> whole = body(4);
    for (size_t n = 0; n < whole.size(); ++n)
        EXPECT_TRUE(AnswerLobby(s, 0x1261, std::vector<uint8_t>(whole.begin(), whole.begin() + long(n))).malformed) << n;
    EXPECT_TRUE(AnswerLobby(s, 0x1261, Bytes(authoring::LobbyBody().I32(4).U32(100000).U8(0))).malformed);
}

// The leaderboard list as the client reads it: the scenario's boards as views in display order
// (a malformed entry left out), each with its one board, its card's class and icon when it has
// one, then the ranking classes by name.
TEST(LocalServerTest, TheLeaderboardListCarriesTheScenariosBoardsAndClasses)
{
    Scenario s;
    std::string error;
    ASSERT_TRUE(s.SetLine("lobby.leaderboard_boards = 4:1,7,9:2", error)) << error;
    ASSERT_TRUE(s.SetLine("lobby.leaderboard_cards = 9:4:ui/icons/rank/board4.png,4:1", error)) << error;
    const std::vector<uint8_t> ask = Bytes(authoring::LobbyBody().UserId("10001"));
    LobbyOutcome o = AnswerLobby(s, 0x1441, ask);
    EXPECT_EQ(o.name, "CT_GET_LEADERBOARD_LIST");
    ASSERT_EQ(o.replies.size(), 1u);
    EXPECT_EQ(o.replies[0].opcode, 0x4151);
    authoring::LobbyBodyReader r(o.replies[0].body);
    const auto recordEnds = [&](uint32_t end) { return end == o.replies[0].body.size() - r.Remaining(); };
    int32_t result = -1;
    uint32_t views = 0;
    ASSERT_TRUE(r.I32(result) && r.U32(views));
    EXPECT_EQ(result, 0);
    ASSERT_EQ(views, 2u);
    for (const auto& [board, kind, order, classId, icon] :
         {std::tuple{4, 1, 0, 0, ""}, std::tuple{9, 2, 1, 4, "ui/icons/rank/board4.png"}}) {
        uint32_t end = 0, subEnd = 0, subs = 0;
        std::string text1, text2, subText1, subText2, subText3, text3, text4;
        int32_t n1 = -1, n2 = -1, n3 = -1, id = 0, scoreType = -1, n4 = -1, n5 = -1, n6 = -1, n7 = -1;
        ASSERT_TRUE(r.U32(end) && r.Str(text1) && r.Str(text2) && r.I32(n1) && r.I32(n2) && r.I32(n3) && r.U32(subs));
        ASSERT_EQ(subs, 1u);
        ASSERT_TRUE(r.U32(subEnd) && r.Str(subText1) && r.Str(subText2) && r.Str(subText3) && r.I32(id) &&
                    r.I32(scoreType));
        EXPECT_TRUE(recordEnds(subEnd));
        ASSERT_TRUE(r.Str(text3) && r.Str(text4) && r.I32(n4) && r.I32(n5) && r.I32(n6) && r.I32(n7));
        EXPECT_TRUE(recordEnds(end));
        EXPECT_EQ(id, board);
        EXPECT_EQ(scoreType, 0);
        EXPECT_EQ(n2, kind) << "the view's kind";
        EXPECT_EQ(n3, order) << "the display order";
        EXPECT_EQ(n1, classId) << "the card's class";
        EXPECT_EQ(text3, icon) << "the card's icon";
    }
    std::string title;
    uint32_t classes = 0;
    ASSERT_TRUE(r.Str(title) && r.U32(classes));
    ASSERT_EQ(classes, 4u);
    for (const auto& [id, name] :
         {std::pair{1, "Divers"}, std::pair{2, "Teams"}, std::pair{3, "Guilds"}, std::pair{4, "Honour"}}) {
        uint32_t end = 0, classId = 0, last = 1;
        std::string text1, text2, text3;
        ASSERT_TRUE(r.U32(end) && r.U32(classId) && r.Str(text1) && r.Str(text2) && r.Str(text3) && r.U32(last));
        EXPECT_TRUE(recordEnds(end));
        EXPECT_EQ(classId, uint32_t(id));
        EXPECT_EQ(text1, name);
    }
    EXPECT_EQ(r.Remaining(), 0u);
    // A request without its user goes unanswered.
    EXPECT_TRUE(AnswerLobby(s, 0x1441, {}).malformed);
    EXPECT_TRUE(AnswerLobby(s, 0x1441, {}).replies.empty());
}

// The lobby names the scenario's games (an entry without a name is left out); the clock report
// after a keep-alive is read and needs no answer. Short bodies of either go unanswered.
TEST(LocalServerTest, GameNamesAreListedAndTheClockReportIsTakenWithoutAnswer)
{
    Scenario s;
    std::string error;
    ASSERT_TRUE(s.SetLine("lobby.game_names = 1001:Reef,1002,1003:Kelp", error)) << error;
    const std::vector<uint8_t> ask = Bytes(authoring::LobbyBody().Str("en"));
    LobbyOutcome o = AnswerLobby(s, 0x1252, ask);
    EXPECT_EQ(o.name, "CL_GET_GAME_NAME");
    ASSERT_EQ(o.replies.size(), 1u);
    EXPECT_EQ(o.replies[0].opcode, 0x2162);
    authoring::LobbyBodyReader r(o.replies[0].body);
    int32_t result = -1;
    uint32_t games = 0;
    ASSERT_TRUE(r.I32(result) && r.U32(games));
    EXPECT_EQ(result, 0);
    ASSERT_EQ(games, 2u);
    for (const auto& [id, name] : {std::pair{1001u, "Reef"}, std::pair{1003u, "Kelp"}}) {
        uint32_t end = 0, gameId = 0;
        std::string icon, text;
        ASSERT_TRUE(r.U32(end) && r.U32(gameId) && r.Str(icon) && r.Str(text));
        EXPECT_EQ(end, o.replies[0].body.size() - r.Remaining());
        EXPECT_EQ(gameId, id);
        EXPECT_EQ(text, name);
    }
    EXPECT_EQ(r.Remaining(), 0u);
    EXPECT_TRUE(AnswerLobby(s, 0x1252, {}).malformed);

    GameClient client;
    const std::vector<uint8_t> report = Bytes(authoring::LobbyBody().U32(5120).U32(120));
    o = AnswerGame(s, client, 0x3110, report);
    EXPECT_EQ(o.name, "CG_SYNC_TIME");
    EXPECT_EQ(o.fields, "now=5120 round_trip=120");
    EXPECT_FALSE(o.malformed);
    EXPECT_TRUE(o.replies.empty());
    for (size_t n = 0; n < report.size(); ++n)
        EXPECT_TRUE(AnswerGame(s, client, 0x3110, std::vector<uint8_t>(report.begin(), report.begin() + long(n)))
                        .malformed)
            << n;
}

// A search body: start, the conditions (key, comparison, integer value), text, count, tag.
std::vector<uint8_t> SearchBody(const std::vector<std::pair<uint32_t, int32_t>>& conditions, uint32_t tag)
{
    authoring::LobbyBody b;
    b.U32(0).U32(uint32_t(conditions.size()));
    for (const auto& [key, value] : conditions)
        b.U32(key).U8(1).U8(1).I32(value);
    b.Str("").U32(30).U32(tag);
    return b.bytes();
}

// The room ids of a search reply, with its result and tag; false when it does not read.
bool ReadSearchReply(const std::vector<uint8_t>& body, int32_t& result, std::vector<uint32_t>& rooms, uint32_t& tag)
{
    authoring::LobbyBodyReader r(body);
    uint32_t count = 0;
    if (!r.I32(result) || !r.U32(count) || count > 4)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = 0, attrs = 0, skip32 = 0;
        uint16_t port = 0;
        std::string text;
        int32_t n = 0;
        if (!r.U32(id) || !r.I32(n) || !r.Str(text) || !r.U16(port) || !r.UserId(text) || !r.I32(n) || !r.I32(n) ||
            !r.I32(n) || !r.U32(attrs) || attrs > 8)
            return false;
        for (uint32_t a = 0; a < attrs; ++a) {
            uint8_t type = 0;
            if (!r.U32(skip32) || !r.U8(type) || type == 0 || !r.I32(n))
                return false;
        }
        if (!r.U32(skip32) || !r.I32(n))
            return false;
        rooms.push_back(id);
    }
    return r.U32(tag) && r.Remaining() == 0;
}

TEST(LocalServerTest, RoomSearchesAnswerTheRoomOfTheKindAskedFor)
{
    Scenario s;
    struct Case {
        std::vector<std::pair<uint32_t, int32_t>> conditions;
        std::vector<uint32_t> rooms;
    };
    const Case cases[] = {
        {{{1, 1}}, {70}},
        {{{2, 5}, {1, 2}}, {80}},
        {{{1, 3}}, {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        const LobbyOutcome o = AnswerLobby(s, 0x1235, SearchBody(c.conditions, 77));
        EXPECT_EQ(o.name, "CL_SEARCH_ROOM");
        ASSERT_EQ(o.replies.size(), 1u);
        EXPECT_EQ(o.replies[0].opcode, 0x2135);
        int32_t result = -1;
        std::vector<uint32_t> rooms;
        uint32_t tag = 0;
        ASSERT_TRUE(ReadSearchReply(o.replies[0].body, result, rooms, tag)) << o.fields;
        EXPECT_EQ(result, 0);
        EXPECT_EQ(rooms, c.rooms) << o.fields;
        EXPECT_EQ(tag, 77u);
    }
    // Every cut of a body, and a condition count no search has, go unanswered.
    const std::vector<uint8_t> body = SearchBody({{1, 1}}, 0);
    for (size_t n = 0; n < body.size(); ++n)
        EXPECT_TRUE(AnswerLobby(s, 0x1235, std::vector<uint8_t>(body.begin(), body.begin() + long(n))).malformed) << n;
    EXPECT_TRUE(AnswerLobby(s, 0x1235, authoring::LobbyBody().U32(0).U32(0xFFFFFFFF).bytes()).malformed);
}

// A request the scenario answers late gets its reply once the run's time has passed the delay, and
// the other requests meanwhile are answered at once.
TEST(LocalServerTest, ALateLobbyReplyGoesOutOnceItsDelayHasPassed)
{
    testkit::TempDir dir;
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(scenario.SetLine("lobby.late = 4661:400", error)) << error;
    ServerLog log;
    ASSERT_TRUE(log.Open(dir.file("server.log")));
    LocalServer server(ServerOptions(), scenario, log);
    ASSERT_TRUE(server.Open(error)) << error;
    ServingThread serving(server);

    testkit::ScriptedLobbyUser diver;
    ASSERT_TRUE(diver.Connect(server.Address().lobbyPort));
    ASSERT_TRUE(diver.LogIn("", 1001));
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(diver.Send(0x1235, SearchBody({{1, 1}}, 77)));
    std::vector<uint8_t> body;
    EXPECT_FALSE(diver.Receive(0x2135, body, 150)) << "the search was answered before its delay";
    // A request that is not listed is answered meanwhile.
    ASSERT_TRUE(diver.Send(0x1222, authoring::LobbyBody().U32(80).UserId("10002").Str("16,4").bytes()));
    EXPECT_TRUE(diver.Receive(0x2122, body, 2000));
    ASSERT_TRUE(diver.Receive(0x2135, body, 2000));
    EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(400));
    int32_t result = -1;
    std::vector<uint32_t> rooms;
    uint32_t tag = 0;
    ASSERT_TRUE(ReadSearchReply(body, result, rooms, tag));
    EXPECT_EQ(tag, 77u);
    serving.Stop();
    const std::string text = testkit::ReadFileBytes(dir.file("server.log"));
    EXPECT_NE(text.find("-> 0x2135 (put off)"), std::string::npos) << text;
}

// A listed hall room is joined like the game room, with its own record; a watcher's key says so
// in every room but the aquarium.
TEST(LocalServerTest, AJoinSendsTheClientToTheGameServiceAndAnUnknownRoomIsRefused)
{
    Scenario s;
    std::string error;
    ASSERT_TRUE(s.SetLine("rooms.hall = 90/4/5/6/2/0", error)) << error;
    const ServerAddress a{.host = "127.0.0.9", .httpPort = 4000, .lobbyPort = 4001, .gamePort = 4002};
    struct Case {
        uint32_t room;
        uint8_t role;
        int32_t result;
        std::string host;
        uint16_t port;
        std::string key;
        int32_t capacity;
    };
    const Case cases[] = {
        {70, 0, 0, "127.0.0.9", 4002, "local-room-key", 8},
        {70, 1, 0, "127.0.0.9", 4002, "local-room-key", 8},
        {80, 0, 0, "127.0.0.9", 4002, "local-room-key", 8},
        {80, 1, 0, "127.0.0.9", 4002, "local-room-key-watch", 8},
        {90, 0, 0, "127.0.0.9", 4002, "local-room-key", 6},
        {90, 1, 0, "127.0.0.9", 4002, "local-room-key-watch", 6},
        {81, 0, 10, "", 0, "", 8},
    };
    for (const Case& c : cases) {
        const LobbyOutcome o =
            AnswerLobby(s, 0x1232, authoring::LobbyBody().U32(c.room).U8(c.role).U8(0).U32(0).bytes(), a);
        ASSERT_GE(o.replies.size(), 1u) << c.room;
        authoring::LobbyBodyReader r(o.replies[0].body);
        int32_t result = -1, capacity = 0;
        std::string host, key;
        uint16_t port = 0;
        uint32_t room = 0;
        ASSERT_TRUE(r.I32(result) && r.Str(host) && r.U16(port) && r.Str(key) && r.U32(room) && r.I32(capacity));
        EXPECT_EQ(result, c.result) << c.room;
        EXPECT_EQ(host, c.host) << c.room;
        EXPECT_EQ(port, c.port) << c.room;
        EXPECT_EQ(key, c.key) << c.room << " role " << int(c.role);
        EXPECT_EQ(room, c.room);
        EXPECT_EQ(capacity, c.capacity) << c.room;
    }
    EXPECT_TRUE(AnswerLobby(s, 0x1232, authoring::LobbyBody().U32(70).U8(0).bytes(), a).malformed);
}

std::vector<uint16_t> Codes(const LobbyOutcome& o)
{
    std::vector<uint16_t> codes;
    for (const LobbyReply& r : o.replies)
        codes.push_back(r.opcode);
    return codes;
}

TEST(LocalServerTest, AProposalToThePlayerIsListedAndAcceptingItWedsThem)
{
    Scenario s;
    std::string error;
    GameClient client;
    client.userId = "10001";
    LobbyOutcome o = AnswerGame(s, client, 200, {});
    EXPECT_EQ(o.name, "GET_MARRIAGE_INFO");
    EXPECT_EQ(Codes(o), (std::vector<uint16_t>{201})) << "no proposal unless the scenario has one";
    EXPECT_EQ(o.replies[0].body, std::vector<uint8_t>{0});
    ASSERT_TRUE(s.SetLine("marriage.proposal_id = 41", error)) << error;
    o = AnswerGame(s, client, 200, {});
    ASSERT_EQ(Codes(o), (std::vector<uint16_t>{201, 202}));
    {
        authoring::LobbyBodyReader r(o.replies[1].body);
        uint8_t replace = 0;
        uint32_t count = 0, id = 0, kind = 9;
        std::string from, to, text;
        int64_t value = -1, time = -1;
        uint32_t v[6] = {};
        ASSERT_TRUE(r.U8(replace) && r.U32(count) && r.U32(id) && r.UserId(from) && r.UserId(to) && r.U32(kind) &&
                    r.Str(text) && r.I64(value) && r.I64(time));
        for (uint32_t& x : v)
            ASSERT_TRUE(r.U32(x));
        EXPECT_EQ(r.Remaining(), 0u);
        EXPECT_EQ(std::to_string(replace) + " " + std::to_string(count) + " " + std::to_string(id) + " " +
                      from.c_str() + ">" + to.c_str() + " " + std::to_string(kind) + " " + text + " " +
                      std::to_string(v[1]),
                  "1 1 41 10002>10001 0 Will you share my reef? 2");
    }
    const auto answer = [](uint32_t request, uint8_t accept) {
        return authoring::LobbyBody().U32(request).U8(accept).I32(3).Str("Diver").bytes();
    };
    // The new marriage's level is the last one its goodwill (100) reaches, with that level's skill.
    ASSERT_TRUE(s.SetLine("marriage.levels = 0:5201,50:5202,200:5203", error)) << error;
    ASSERT_TRUE(s.SetLine("marriage.wedding_time = 1781352000", error)) << error;
    o = AnswerGame(s, client, 210, answer(41, 1));
    EXPECT_EQ(o.name, "MARRIAGE_REQUEST_RETURN");
    ASSERT_EQ(Codes(o), (std::vector<uint16_t>{204}));
    {
        authoring::LobbyBodyReader r(o.replies[0].body);
        uint32_t id = 0, goodwill = 0, flirts[3] = {}, level = 0, skill = 9, types[2] = {};
        int64_t times[3] = {};
        std::string first, second;
        ASSERT_TRUE(r.U32(id) && r.UserId(first) && r.UserId(second) && r.U32(goodwill));
        for (uint32_t& x : flirts)
            ASSERT_TRUE(r.U32(x));
        for (int64_t& x : times)
            ASSERT_TRUE(r.I64(x));
        ASSERT_TRUE(r.U32(level) && r.U32(skill) && r.U32(types[0]) && r.U32(types[1]));
        EXPECT_EQ(r.Remaining(), 0u);
        EXPECT_EQ(std::string(first.c_str()) + "+" + second.c_str(), "10002+10001");
        EXPECT_EQ(types[0], 2u) << "the proposer's ring";
        EXPECT_EQ(types[1], 3u) << "the ring the player answered with";
        EXPECT_EQ(level, 1u);
        EXPECT_EQ(skill, 5202u);
        EXPECT_EQ(times[2], 1781352000) << "the wedding time";
    }
    // A married player gets the record at once, the proposer first.
    ASSERT_TRUE(s.SetLine("marriage.married = 1", error)) << error;
    ASSERT_TRUE(s.SetLine("marriage.own_ring = 4", error)) << error;
    o = AnswerGame(s, client, 200, {});
    ASSERT_EQ(Codes(o), (std::vector<uint16_t>{201}));
    {
        authoring::LobbyBodyReader r(o.replies[0].body);
        uint8_t married = 0;
        uint32_t id = 0, values[4] = {}, level = 0, skill = 0, types[2] = {};
        int64_t times[3] = {};
        std::string first, second;
        ASSERT_TRUE(r.U8(married) && r.U32(id) && r.UserId(first) && r.UserId(second));
        for (uint32_t& x : values)
            ASSERT_TRUE(r.U32(x));
        for (int64_t& x : times)
            ASSERT_TRUE(r.I64(x));
        ASSERT_TRUE(r.U32(level) && r.U32(skill) && r.U32(types[0]) && r.U32(types[1]));
        EXPECT_EQ(r.Remaining(), 0u);
        EXPECT_EQ(married, 1u);
        EXPECT_EQ(std::string(first.c_str()) + "+" + second.c_str(), "10002+10001");
        EXPECT_EQ(types[0], 2u) << "the proposer's ring";
        EXPECT_EQ(types[1], 4u) << "the player's ring";
    }
    ASSERT_TRUE(s.SetLine("marriage.married = 0", error)) << error;
    // A refusal takes the proposal off; an id the server never sent gets nothing; a cut answer none.
    o = AnswerGame(s, client, 210, answer(41, 0));
    ASSERT_EQ(Codes(o), (std::vector<uint16_t>{203}));
    EXPECT_EQ(o.replies[0].body, authoring::LobbyBody().U32(41).bytes());
    EXPECT_TRUE(AnswerGame(s, client, 210, answer(42, 1)).replies.empty());
    const std::vector<uint8_t> whole = answer(41, 1);
    for (size_t n = 0; n < whole.size(); ++n)
        EXPECT_TRUE(AnswerGame(s, client, 210, std::vector<uint8_t>(whole.begin(), whole.begin() + long(n))).malformed)
            << n;
}

// A flirt is made by the player who sent it; a kind below 0 is refused without a flirter.
TEST(LocalServerTest, AFlirtIsAnsweredForThePlayer)
{
    Scenario s;
    GameClient client;
    client.userId = "10001";
    LobbyOutcome o = AnswerGame(s, client, 213, authoring::LobbyBody().I32(2).bytes());
    EXPECT_EQ(o.name, "MARRIAGE_FLIRT");
    ASSERT_EQ(Codes(o), (std::vector<uint16_t>{214}));
    EXPECT_EQ(o.replies[0].body, authoring::LobbyBody().U8(1).I32(2).UserId("10001").bytes());
    o = AnswerGame(s, client, 213, authoring::LobbyBody().I32(-1).bytes());
    ASSERT_EQ(Codes(o), (std::vector<uint16_t>{214}));
    EXPECT_EQ(o.replies[0].body, authoring::LobbyBody().U8(0).I32(-1).bytes());
    EXPECT_TRUE(AnswerGame(s, client, 213, {1, 0}).malformed);
}

// The marriage rules are answered only when the scenario names rings: each ring's item, goodwill
// and store id, between counts and values of nothing.
TEST(LocalServerTest, TheMarriageRulesNameTheScenariosRings)
{
    Scenario s;
    std::string error;
    GameClient client;
    LobbyOutcome o = AnswerGame(s, client, 216, {});
    EXPECT_EQ(o.name, "GET_MARRIAGE_CONFIG");
    EXPECT_TRUE(o.replies.empty());
    ASSERT_TRUE(s.SetLine("marriage.rings = 731:10:5,732:20:6", error)) << error;
    o = AnswerGame(s, client, 216, {});
    ASSERT_EQ(Codes(o), (std::vector<uint16_t>{217}));
    const std::vector<uint8_t> expected = authoring::LobbyBody()
                                              .I32(0).I32(0).I32(0).I32(0).I32(0)
                                              .I32(2).I32(731).I32(10).I32(5).I32(732).I32(20).I32(6)
                                              .I32(0).I32(0).I32(0)
                                              .bytes();
    EXPECT_EQ(o.replies[0].body, expected);
    // Levels (threshold and skill) and the flirts a day follow the rings.
    ASSERT_TRUE(s.SetLine("marriage.rings = 731:10:5", error)) << error;
    ASSERT_TRUE(s.SetLine("marriage.levels = 0:0,100:4001", error)) << error;
    ASSERT_TRUE(s.SetLine("marriage.flirts_per_day = 3", error)) << error;
    o = AnswerGame(s, client, 216, {});
    ASSERT_EQ(Codes(o), (std::vector<uint16_t>{217}));
    EXPECT_EQ(o.replies[0].body, authoring::LobbyBody()
                                     .I32(0).I32(0).I32(0).I32(0).I32(0)
                                     .I32(1).I32(731).I32(10).I32(5)
                                     .I32(2).I32(0).I32(0).I32(100).I32(4001)
                                     .I32(3).I32(0)
                                     .bytes());
}

TEST(LocalServerTest, TheGameServiceLeadsFromTheLoginToTheMap)
{
    Scenario s;
    GameClient client;
    const std::vector<uint8_t> login =
        authoring::LobbyBody().UserId("10001").Str("local-room-key").I32(80).Str("1.2.3").Str("EN").bytes();
    LobbyOutcome o = AnswerGame(s, client, 0x1303, login);
    EXPECT_EQ(Codes(o), (std::vector<uint16_t>{0x3103, 0x3106}));
    EXPECT_TRUE(client.loggedIn);
    EXPECT_EQ(client.roomId, 80u);
    // A login into a room the scenario does not have is refused, and no member list follows.
    GameClient stranger;
    o = AnswerGame(s, stranger,
                   0x1303, authoring::LobbyBody().UserId("10001").Str("k").I32(99).Str("v").Str("EN").bytes());
    ASSERT_EQ(Codes(o), (std::vector<uint16_t>{0x3103}));
    EXPECT_FALSE(stranger.loggedIn);

    // The fish list: one fish whose entry says where it ends, then the room's grade; the
    // account's record follows it, for the logged-in user with the scenario's level.
    o = AnswerGame(s, client, 37, {});
    ASSERT_EQ(Codes(o), (std::vector<uint16_t>{38, 102}));
    {
        authoring::LobbyBodyReader r(o.replies[1].body);
        std::string owner;
        int32_t level = 0;
        ASSERT_TRUE(r.UserId(owner) && r.I32(level));
        EXPECT_EQ(owner, "10001");
        EXPECT_EQ(level, 12);
    }
    {
        const std::vector<uint8_t>& body = o.replies[0].body;
        authoring::LobbyBodyReader r(body);
        uint32_t count = 0, end = 0;
        int64_t guid = 0;
        std::string name;
        ASSERT_TRUE(r.U32(count) && r.I64(guid) && r.U32(end) && r.Str(name));
        EXPECT_EQ(count, 1u);
        EXPECT_EQ(uint64_t(guid), 0x480A00000005ULL);
        EXPECT_EQ(name, "Finn");
        EXPECT_EQ(end, body.size() - 4);
    }
    // With maps to offer, their list follows (packet 95: the count, then the ids).
    {
        Scenario withMaps;
        std::string error;
        ASSERT_TRUE(withMaps.SetLine("game.map_list = 1,3", error)) << error;
        o = AnswerGame(withMaps, client, 37, {});
        ASSERT_EQ(Codes(o), (std::vector<uint16_t>{38, 102, 95}));
        authoring::LobbyBodyReader r(o.replies[2].body);
        uint32_t count = 0, first = 0, second = 0;
        ASSERT_TRUE(r.U32(count) && r.U32(first) && r.U32(second));
        EXPECT_EQ((std::vector<uint32_t>{count, first, second}), (std::vector<uint32_t>{2, 1, 3}));
    }
    // The fish's login sends it to the map, and the first one brings the breeding tree (one fish
    // of four values, one accelerator list of one pair); a fish the account does not have is
    // refused.
    o = AnswerGame(s, client, 39, authoring::LobbyBody().I64(int64_t(0x480A00000005LL)).bytes());
    // The account's whole task list comes with the fish.
    ASSERT_EQ(Codes(o), (std::vector<uint16_t>{40, 105, 43, 177}));
    EXPECT_EQ(o.replies[3].body,
              authoring::LobbyBody().U32(1).U32(5).U32(1).U32(0).U32(0).U32(0).U32(1).U32(1).U32(1).U32(1).bytes());
    EXPECT_EQ(Codes(AnswerGame(s, client, 39, authoring::LobbyBody().I64(int64_t(0x480A00000005LL)).bytes())),
              (std::vector<uint16_t>{40, 105, 43})) << "the tree goes out once";
    int32_t result = 0;
    EXPECT_TRUE(authoring::LobbyBodyReader(o.replies[0].body).I32(result));
    EXPECT_EQ(result, kCharacterLoginOk);
    uint8_t full = 0;
    EXPECT_TRUE(authoring::LobbyBodyReader(o.replies[1].body).U8(full));
    EXPECT_EQ(full, 1);
    uint16_t map = 0;
    EXPECT_TRUE(authoring::LobbyBodyReader(o.replies[2].body).U16(map));
    EXPECT_EQ(map, 1);
    o = AnswerGame(s, client, 39, authoring::LobbyBody().I64(12).bytes());
    ASSERT_EQ(Codes(o), (std::vector<uint16_t>{40}));
    EXPECT_TRUE(authoring::LobbyBodyReader(o.replies[0].body).I32(result));
    EXPECT_NE(result, kCharacterLoginOk);

    o = AnswerGame(s, client, 44, authoring::LobbyBody().U16(1).U8(0).U8(0).bytes());
    EXPECT_EQ(o.fields, "map=1 flag_a=0 flag_b=0");
    // In the map: the match's configuration, then the hero's object at the map's start position
    // and the second player's beside it.
    ASSERT_EQ(Codes(o), (std::vector<uint16_t>{45, 2384, 258, 258, 258, 258}));
    {
        authoring::LobbyBodyReader r(o.replies[2].body);
        int64_t guid = 0, kept = 0;
        uint32_t queries = 0;
        ASSERT_TRUE(r.I64(guid) && r.U32(queries) && r.I64(kept));
        EXPECT_EQ(uint64_t(guid), 0x480A00000005ULL);
        float position[3] = {1, 1, 1};
        for (float& v : position)
            ASSERT_TRUE(r.Raw(&v, sizeof v));
        // The default start lies in the kit map's shallows, where the follow camera can see it.
        EXPECT_EQ(position[0], 70.0f);
        EXPECT_EQ(position[2], 80.0f);
    }
    EXPECT_TRUE(AnswerGame(s, client, 44, authoring::LobbyBody().U16(1).bytes()).malformed);
    EXPECT_EQ(AnswerGame(s, client, 1000, {}).name, "unknown");

    // A like is confirmed at once with the client as its giver; a cut-off one is not answered.
    o = AnswerGame(s, client, 0x1309, authoring::LobbyBody().UserId("10002").bytes());
    ASSERT_EQ(Codes(o), (std::vector<uint16_t>{0x310D}));
    {
        authoring::LobbyBodyReader r(o.replies[0].body);
        int32_t code = -1;
        std::string giver, receiver;
        ASSERT_TRUE(r.I32(code) && r.UserId(giver) && r.UserId(receiver));
        EXPECT_EQ(code, 0);
        EXPECT_EQ(giver, "10001");
        EXPECT_EQ(receiver, "10002");
    }
    EXPECT_TRUE(AnswerGame(s, client, 0x1309, {}).malformed);
}

// A guild's founding on the game service answers the scenario's result; a founded guild reaches
// the founder's lobby connection with the founder as its one member, its master. A record cut
// before the name is not answered.
TEST(LocalServerTest, AGuildsFoundingAnswersTheScenariosResult)
{
    const std::vector<uint8_t> record =
        authoring::LobbyBody().U32(0).U32(0).U32(0).Str("Reef Lords").I64(0).I32(0).bytes();
    for (const char* result : {"0", "526"}) {
        Scenario s;
        std::string error;
        ASSERT_TRUE(s.SetLine(std::string("guild.create_result = ") + result, error)) << error;
        GameClient client;
        client.userId = "10002";
        const LobbyOutcome o = AnswerGame(s, client, 0x130C, record);
        EXPECT_EQ(o.name, "CG_CREATE_GUILD");
        EXPECT_NE(o.fields.find("Reef Lords"), std::string::npos) << o.fields;
        ASSERT_EQ(Codes(o), (std::vector<uint16_t>{0x310F}));
        authoring::LobbyBodyReader r(o.replies[0].body);
        int32_t code = -1;
        ASSERT_TRUE(r.I32(code));
        EXPECT_EQ(code, std::stoi(result));
        if (code != 0) {
            EXPECT_TRUE(o.relays.empty()) << "a refused founding makes no guild";
            continue;
        }
        ASSERT_EQ(o.relays.size(), 1u);
        EXPECT_EQ(o.relays[0].userId, "10002");
        ASSERT_EQ(o.relays[0].reply.opcode, 0x4101);
        const std::vector<uint8_t>& push = o.relays[0].reply.body;
        authoring::LobbyBodyReader g(push);
        uint32_t wholeEnd = 0, briefEnd = 0, id = 0, count = 0, title = 9;
        std::string name, member, memberName;
        ASSERT_TRUE(g.U32(wholeEnd) && g.U32(briefEnd) && g.U32(id) && g.Str(name));
        EXPECT_EQ(id, 201u);
        EXPECT_EQ(name, "Reef Lords");
        // The rest of the guild record, then its members: the founder (the scenario's user of
        // that id, "Coral") as master (title 0).
        std::vector<uint8_t> rest(wholeEnd - (push.size() - g.Remaining()));
        ASSERT_TRUE(g.Raw(rest.data(), rest.size()) && g.U32(count));
        ASSERT_EQ(count, 1u);
        uint32_t infoEnd = 0;
        ASSERT_TRUE(g.U32(infoEnd) && g.U32(briefEnd) && g.UserId(member) && g.U32(title));
        EXPECT_EQ(member, "10002");
        EXPECT_EQ(title, 0u);
        std::vector<uint8_t> memberRest(briefEnd - (push.size() - g.Remaining()));
        ASSERT_TRUE(g.Raw(memberRest.data(), memberRest.size()) && g.Str(memberName));
        EXPECT_EQ(memberName, "Coral");
    }
    Scenario s;
    GameClient client;
    EXPECT_TRUE(AnswerGame(s, client, 0x130C, authoring::LobbyBody().U32(0).U32(0).U32(101).bytes()).malformed);
}

// A room that counts down keeps the fish's login in the waiting room; a ready answers with the
// members' ready states and the count-down, and puts the map off until the count-down has run.
// Without the count-down a ready goes to the map at once; an unready answers nothing.
TEST(LocalServerTest, AReadyRoomCountsDownBeforeTheMap)
{
    Scenario s;
    std::string error;
    ASSERT_TRUE(s.SetLine("room.ready_ms = 5000", error)) << error;
    ASSERT_TRUE(s.SetLine("match.other_in_room = 1", error)) << error;
    GameClient client;
    client.userId = "10001";
    EXPECT_EQ(Codes(AnswerGame(s, client, 39, authoring::LobbyBody().I64(int64_t(0x480A00000005LL)).bytes())),
              (std::vector<uint16_t>{40, 105}));
    EXPECT_TRUE(AnswerGame(s, client, 2410, authoring::LobbyBody().U8(0).bytes()).replies.empty());
    EXPECT_TRUE(client.later.empty());

    const LobbyOutcome ready = AnswerGame(s, client, 2410, authoring::LobbyBody().U8(1).bytes());
    ASSERT_EQ(Codes(ready), (std::vector<uint16_t>{99, 100}));
    {
        authoring::LobbyBodyReader r(ready.replies[0].body);
        uint8_t inGame = 1, firstReady = 0, secondReady = 0;
        int32_t count = 0;
        std::string first, second;
        ASSERT_TRUE(r.U8(inGame) && r.I32(count) && r.UserId(first) && r.U8(firstReady) && r.UserId(second) &&
                    r.U8(secondReady));
        EXPECT_EQ(inGame, 0);
        EXPECT_EQ(count, 2);
        EXPECT_EQ((std::vector<std::string>{first, second}), (std::vector<std::string>{"10001", "10002"}));
        EXPECT_EQ(firstReady + secondReady, 2);
    }
    {
        authoring::LobbyBodyReader r(ready.replies[1].body);
        uint8_t start = 0;
        int32_t ms = 0;
        ASSERT_TRUE(r.U8(start) && r.I32(ms));
        EXPECT_EQ(start, 1);
        EXPECT_EQ(ms, 5000);
    }
    ASSERT_EQ(client.later.size(), 1u);
    EXPECT_EQ(client.later[0].ms, 5000u);
    EXPECT_EQ(client.later[0].reply.opcode, 43);

    GameClient quick;
    EXPECT_EQ(Codes(AnswerGame(Scenario(), quick, 2410, authoring::LobbyBody().U8(1).bytes())),
              (std::vector<uint16_t>{43}));
    EXPECT_TRUE(quick.later.empty());
    // The map's second flag tells a client that came to watch.
    for (const bool watching : {false, true}) {
        GameClient c;
        c.watching = watching;
        const LobbyOutcome toMap = AnswerGame(Scenario(), c, 2410, authoring::LobbyBody().U8(1).bytes());
        ASSERT_EQ(Codes(toMap), (std::vector<uint16_t>{43}));
        authoring::LobbyBodyReader r(toMap.replies[0].body);
        uint16_t map = 0;
        float position[3] = {};
        uint8_t flagA = 9, flagB = 9;
        ASSERT_TRUE(r.U16(map) && r.Raw(position, sizeof position) && r.U8(flagA) && r.U8(flagB));
        EXPECT_EQ(flagA, 0) << watching;
        EXPECT_EQ(flagB, watching ? 1 : 0);
    }

    // With the members' records the login is followed by the player's and the second member's,
    // which give the room page their fish.
    ASSERT_TRUE(s.SetLine("match.member_records = 1", error)) << error;
    const LobbyOutcome login = AnswerGame(s, client, 39, authoring::LobbyBody().I64(int64_t(0x480A00000005LL)).bytes());
    ASSERT_EQ(Codes(login), (std::vector<uint16_t>{40, 105, 47, 47}));
    std::vector<std::string> members;
    for (size_t i = 2; i < login.replies.size(); ++i) {
        authoring::LobbyBodyReader r(login.replies[i].body);
        int32_t present = 0;
        std::string member;
        ASSERT_TRUE(r.I32(present) && r.UserId(member));
        EXPECT_EQ(present, 1);
        members.push_back(member);
    }
    EXPECT_EQ((std::vector<std::string>{"10001", "10002"}), members);
}

TEST(LocalServerTest, ThePowerGoodsAreServedAndPurchasesLogged)
{
    Scenario s;
    std::string error;
    ASSERT_TRUE(s.SetLine("store.power_price = 30", error));
    GameClient client;
    LobbyOutcome o = AnswerGame(s, client, 127, authoring::LobbyBody().U32(1073).bytes());
    ASSERT_EQ(Codes(o), (std::vector<uint16_t>{128}));
    {
        authoring::LobbyBodyReader r(o.replies[0].body);
        int32_t id = 0, present = 0, value = 0, premium = 0;
        uint32_t storeId = 0, goods = 0, prices = 0, discount = 0, level = 0, price = 0, skip = 0;
        std::string text;
        ASSERT_TRUE(r.I32(id) && r.I32(present) && r.U32(storeId) && r.U32(goods) && r.I32(value));
        EXPECT_EQ(id, 1073);
        EXPECT_EQ(present, 1);
        EXPECT_EQ(goods, 1u);
        int32_t amount = 0;
        ASSERT_TRUE(r.I32(value) && r.I32(value) && r.I32(amount) && r.U32(skip) && r.Str(text) && r.U32(skip));
        EXPECT_EQ(amount, 5);
        ASSERT_TRUE(r.U32(prices) && r.U32(discount) && r.U32(level) && r.I32(premium) && r.U32(price) && r.U32(skip));
        EXPECT_EQ(prices, 1u);
        EXPECT_EQ(price, 30u);
        EXPECT_EQ(r.Remaining(), 0u);
    }
    // A store that is neither the power's nor one of the shop's goods is answered with id 0.
    o = AnswerGame(s, client, 127, authoring::LobbyBody().U32(5).bytes());
    ASSERT_EQ(Codes(o), (std::vector<uint16_t>{128}));
    EXPECT_EQ(o.replies[0].body, authoring::LobbyBody().I32(0).bytes());
    o = AnswerGame(s, client, 88, authoring::LobbyBody().UserId("10001").U32(1073).I32(0).U32(100).U32(0).bytes());
    EXPECT_EQ(o.fields, "buyer=\"10001\" store=1073 option=0 discount=100 extra=0");
    // The purchase gets the scenario's result, bought unless it says otherwise.
    ASSERT_EQ(Codes(o), (std::vector<uint16_t>{89}));
    EXPECT_EQ(o.replies[0].body, authoring::LobbyBody().I32(0x6000).bytes());
    ASSERT_TRUE(s.SetLine("account.buy_result = 0x6001", error));
    o = AnswerGame(s, client, 88, authoring::LobbyBody().UserId("10001").U32(1073).I32(0).U32(100).U32(0).bytes());
    EXPECT_EQ(o.replies[0].body, authoring::LobbyBody().I32(0x6001).bytes());
    EXPECT_TRUE(AnswerGame(s, client, 88, authoring::LobbyBody().UserId("10001").U32(1073).bytes()).malformed);
    // A purchase of one of the shop's goods charges its price in its money, reported by the
    // currency update, and gives its item as a new one before the result.
    ASSERT_TRUE(s.SetLine("account.buy_result = 0x6000", error));
    ASSERT_TRUE(s.SetLine("store.goods = 1:1201:801:1:40:0,1:1202:316:1:20:1", error));
    ASSERT_TRUE(s.SetLine("game.gold = 100", error));
    const struct {
        uint32_t store;
        uint32_t gold;
        int32_t item;
    } buys[] = {{1201, 60, 801}, {1201, 20, 801}, {1202, 20, 316}};
    uint32_t reefgems = 0;
    for (const auto& buy : buys) {
        o = AnswerGame(s, client, 88, authoring::LobbyBody().UserId("10001").U32(buy.store).I32(0).U32(100).U32(0).bytes());
        ASSERT_EQ(Codes(o), (std::vector<uint16_t>{0x310C, 87, 89})) << buy.store;
        authoring::LobbyBodyReader update(o.replies[0].body);
        std::string user, text;
        uint32_t gems = 0, gold = 0, third = 0;
        ASSERT_TRUE(update.UserId(user) && update.U32(gems) && update.U32(gold) && update.U32(third) &&
                    update.Str(text));
        EXPECT_EQ(update.Remaining(), 0u);
        EXPECT_EQ(user, "10001");
        EXPECT_EQ(gold, buy.gold) << buy.store;
        if (buy.store == 1202) {
            EXPECT_EQ(gems + 20, reefgems) << "the second goods costs reefgems";
        }
        reefgems = gems;
        authoring::LobbyBodyReader items(o.replies[1].body);
        int32_t count = 0, version = 0, itemCount = -1, proto = 0;
        uint8_t replace = 1;
        ASSERT_TRUE(items.UserId(user) && items.I32(count) && items.U8(replace) && items.I32(version) &&
                    items.UserId(user) && items.I32(itemCount) && items.I32(proto));
        EXPECT_EQ(count, 1);
        EXPECT_EQ(replace, 0) << "the account keeps its other items";
        EXPECT_EQ(itemCount, 0) << "a bought item";
        EXPECT_EQ(proto, buy.item);
        EXPECT_EQ(o.replies[2].body, authoring::LobbyBody().I32(0x6000).bytes());
    }
    ASSERT_TRUE(s.SetLine("account.buy_result = 0x6001", error));
    o = AnswerGame(s, client, 88, authoring::LobbyBody().UserId("10001").U32(1201).I32(0).U32(100).U32(0).bytes());
    EXPECT_EQ(Codes(o), (std::vector<uint16_t>{89})) << "a refused purchase charges nothing";
    EXPECT_EQ(AnswerGame(s, client, 243, authoring::LobbyBody().U32(12).bytes()).fields, "mode=12");
}

// A goods with two price options and a discount is sent with both and charged by the option bought,
// the discount and the coupon's percent; an option it lacks is refused and charges nothing.
TEST(LocalServerTest, APurchaseIsChargedByItsOptionDiscountAndCoupon)
{
    Scenario s;
    std::string error;
    for (const char* line : {"store.goods = 1:1201:801:1:40:0", "store.prices = 1201:80:0:40:1:70",
                             "store.coupons = 901:85", "game.gold = 1000"})
        ASSERT_TRUE(s.SetLine(line, error)) << error;
    GameClient client;
    LobbyOutcome o = AnswerGame(s, client, 127, authoring::LobbyBody().U32(1201).bytes());
    ASSERT_EQ(Codes(o), (std::vector<uint16_t>{128}));
    {
        authoring::LobbyBodyReader r(o.replies[0].body);
        int32_t id = 0, present = 0, value = 0, money = 0;
        uint32_t u = 0, prices = 0, discount = 0, level = 0, price = 0;
        std::string text;
        ASSERT_TRUE(r.I32(id) && r.I32(present) && r.U32(u) && r.U32(u) && r.I32(value) && r.I32(value) &&
                    r.I32(value) && r.I32(value) && r.U32(u) && r.Str(text) && r.U32(u));
        ASSERT_TRUE(r.U32(prices) && r.U32(discount) && r.U32(level));
        EXPECT_EQ(prices, 2u);
        EXPECT_EQ(discount, 80u);
        const std::pair<int32_t, uint32_t> options[] = {{0, 40}, {1, 70}};
        for (const auto& [wantMoney, wantPrice] : options) {
            ASSERT_TRUE(r.I32(money) && r.U32(price) && r.U32(u));
            EXPECT_EQ(money, wantMoney);
            EXPECT_EQ(price, wantPrice);
        }
        EXPECT_EQ(r.Remaining(), 0u);
    }
    const struct {
        int32_t option;
        uint32_t coupon;
        int32_t result;
        int64_t gold, reefgems;
    } buys[] = {
        {0, 0, 0x6000, 32, 0},   // 80 % of 40
        {1, 0, 0x6000, 0, 56},   // 80 % of 70, in reefgems
        {0, 901, 0x6000, 27, 0}, // 85 % of 32
        {0, 999, 0x6000, 32, 0}, // not a coupon the service knows
        {2, 0, 0x6002, 0, 0},    // no third option
        {-1, 0, 0x6002, 0, 0},
    };
    for (const auto& buy : buys) {
        const int64_t gold = client.goldSpent, reefgems = client.reefgemsSpent;
        o = AnswerGame(s, client, 88,
                       authoring::LobbyBody().UserId("10001").U32(1201).I32(buy.option).U32(80).U32(buy.coupon).bytes());
        ASSERT_FALSE(o.replies.empty());
        EXPECT_EQ(o.replies.back().body, authoring::LobbyBody().I32(buy.result).bytes()) << buy.option << " " << buy.coupon;
        EXPECT_EQ(client.goldSpent - gold, buy.gold) << buy.option << " " << buy.coupon;
        EXPECT_EQ(client.reefgemsSpent - reefgems, buy.reefgems) << buy.option << " " << buy.coupon;
    }
}

// A tab's page of the shop: a fish (kind 1, its race), a coupon's goods and a suit whose further
// items follow its first, each one of a kind; the page holds what lies between first and last.
TEST(LocalServerTest, AShopPageCarriesFishCouponAndSuitGoods)
{
    Scenario s;
    std::string error;
    ASSERT_TRUE(s.SetLine("store.goods = 1:1211:1:1:300:1:1,2:1101:316:1:20:0,1:1212:901:1:10:0,"
                          "1:1213:801:1:90:0:0:0:316:462",
                          error));
    GameClient client;
    LobbyOutcome o = AnswerGame(s, client, 84, authoring::LobbyBody().I32(1).I32(0).I32(3).I32(0).bytes());
    ASSERT_EQ(Codes(o), (std::vector<uint16_t>{85}));
    EXPECT_EQ(o.fields, "tab=1 first=0 last=3 filter=0");
    authoring::LobbyBodyReader r(o.replies[0].body);
    int32_t result = -1, tab = 0, total = 0, count = 0;
    ASSERT_TRUE(r.I32(result) && r.I32(tab) && r.I32(total) && r.I32(count));
    EXPECT_EQ(tab, 1);
    EXPECT_EQ(total, 3) << "the other tab's goods are not counted";
    ASSERT_EQ(count, 3);
    const struct {
        uint32_t id;
        std::vector<std::vector<int32_t>> goods; // kind, item, amount
        uint32_t price;
    } expected[] = {{1211, {{1, 1, 1}}, 300}, {1212, {{0, 901, 1}}, 10}, {1213, {{0, 801, 1}, {0, 316, 1}, {0, 462, 1}}, 90}};
    for (const auto& e : expected) {
        int32_t present = 0, name = 0, premium = 0;
        uint32_t id = 0, goods = 0, skip = 0, prices = 0, price = 0;
        std::string picture;
        ASSERT_TRUE(r.I32(present) && r.U32(id) && r.U32(goods) && r.I32(name)) << e.id;
        EXPECT_EQ(id, e.id);
        ASSERT_EQ(goods, e.goods.size()) << e.id;
        for (const std::vector<int32_t>& g : e.goods) {
            std::vector<int32_t> read(3);
            ASSERT_TRUE(r.I32(read[0]) && r.I32(read[1]) && r.I32(read[2])) << e.id;
            EXPECT_EQ(read, g) << e.id;
        }
        ASSERT_TRUE(r.U32(skip) && r.Str(picture) && r.U32(skip) && r.U32(prices) && r.U32(skip) && r.U32(skip) &&
                    r.I32(premium) && r.U32(price) && r.U32(skip))
            << e.id;
        EXPECT_EQ(price, e.price) << e.id;
    }
    EXPECT_EQ(r.Remaining(), 0u);
    // A page past the tab's goods is empty; the total stays.
    o = AnswerGame(s, client, 84, authoring::LobbyBody().I32(1).I32(4).I32(7).I32(0).bytes());
    EXPECT_EQ(o.replies[0].body, authoring::LobbyBody().I32(0).I32(1).I32(3).I32(0).bytes());
}

// The account's modes as the scenario lists them: a mode's cost and special items go to its
// entry, every mode below the highest one listed has an entry; the story chapters' records carry
// their levels' costs (a chapter record of the wrong length and a cost of no chapter are left out).
TEST(LocalServerTest, TheModeSynchronisationCarriesTheScenariosModes)
{
    Scenario s;
    std::string error;
    for (const char* line : {"modes.records = 4/3/2/2/8,9", "modes.power_costs = 4:6,70:1", "modes.special_items = 4:316",
                             "modes.power_current = 2", "story.chapters = 1/1/0/0,2/20/6/3,3/5",
                             "story.level_costs = 1:1:5,2:0:7,1:2:4,9:1:1", "gifts.intimacy_levels = 0,100",
                             "gifts.send_levels = 1,2,0,3,9", "guild.skills = 0,5101,7",
                             "honour.week_trophies = 5111,5113", "honour.week_trophy_shown = 1"})
        ASSERT_TRUE(s.SetLine(line, error)) << error;
    GameClient client;
    LobbyOutcome o = AnswerGame(s, client, 136, authoring::LobbyBody().U8(1).bytes());
    ASSERT_EQ(Codes(o), (std::vector<uint16_t>{137}));
    EXPECT_EQ(o.fields, "full=1");
    authoring::ModeSync expected;
    expected.maxPower = 100;
    expected.curPower = 2;
    expected.modes.resize(8);
    expected.modes[2].costsPower = 1;
    expected.modes[2].powerCost = 6;
    expected.modes[2].specialItemsEnabled = 1;
    expected.modes[2].specialItems = {316};
    expected.records.resize(2);
    expected.records[0].modeId = 4;
    expected.records[0].requiredLevel = 3;
    expected.records[0].maxUsers = expected.records[0].minUsers = 2;
    expected.records[1].modeId = 9;
    expected.records[0].category = 8;
    for (authoring::ModeSyncRecord& r : expected.records)
        r.nameKey = r.shortNameKey = r.text5 = "mode_" + std::to_string(r.modeId);
    expected.levelLimits.resize(2);
    expected.levelLimits[0].levelKey = 1;
    expected.levelLimits[0].value1 = 1;
    expected.levelLimits[0].power = {{1, {1, 5}}, {2, {1, 4}}};
    expected.levelLimits[1].levelKey = 2;
    expected.levelLimits[1].value1 = 20;
    expected.levelLimits[1].value2 = 6;
    expected.levelLimits[1].byte1 = 1;
    expected.levelLimits[1].power = {{0, {1, 7}}};
    // The guild's skills by place, the gift intimacy thresholds and the four send types' level
    // numbers (a fifth is dropped).
    expected.skills = {0, 5101, 7};
    expected.freeGifts = {0, 100};
    const int32_t sendLevels[4] = {1, 2, 0, 3};
    std::copy(std::begin(sendLevels), std::end(sendLevels), expected.freeGiftValues);
    // The week trophies, best first, and the tank showing its owner's week trophy.
    expected.rankIds = {5111, 5113};
    expected.rankValue = 1;
    EXPECT_EQ(o.replies[0].body, authoring::WriteModeSync(expected));
    // The short form carries the power alone.
    o = AnswerGame(s, client, 136, authoring::LobbyBody().U8(0).bytes());
    expected.full = false;
    EXPECT_EQ(o.replies[0].body, authoring::WriteModeSync(expected));
    EXPECT_TRUE(AnswerGame(s, client, 136, {}).malformed);
}

TEST(LocalServerTest, AScriptedKickFollowsTheRequestItNames)
{
    Scenario s;
    std::string error;
    ASSERT_TRUE(s.SetLine("game.kick_after = 44", error));
    ASSERT_TRUE(s.SetLine("game.kick_code = 0x3103", error));
    GameClient client;
    EXPECT_EQ(Codes(AnswerGame(s, client, 37, {})), (std::vector<uint16_t>{38, 102}));
    const LobbyOutcome o = AnswerGame(s, client, 44, authoring::LobbyBody().U16(1).U8(0).U8(0).bytes());
    ASSERT_EQ(Codes(o), (std::vector<uint16_t>{45, 2384, 258, 258, 258, 258, 5}));
    int32_t code = 0;
    EXPECT_TRUE(authoring::LobbyBodyReader(o.replies.back().body).I32(code));
    EXPECT_EQ(code, 0x3103);
    // A malformed request is not followed by the kick.
    EXPECT_TRUE(AnswerGame(s, client, 44, {}).replies.empty());
}

TEST(LocalServerTest, AScriptedNoticeFollowsTheRequestItNames)
{
    Scenario s;
    std::string error;
    ASSERT_TRUE(s.SetLine("game.notice_after = 37", error));
    GameClient client;
    client.userId = "10001";
    const LobbyOutcome o = AnswerGame(s, client, 37, {});
    ASSERT_EQ(Codes(o), (std::vector<uint16_t>{38, 102, 152}));
    authoring::LobbyBodyReader notice(o.replies[2].body);
    uint8_t success = 0;
    EXPECT_TRUE(notice.U8(success));
    EXPECT_EQ(success, 1);
    EXPECT_EQ(Codes(AnswerGame(s, client, 44, authoring::LobbyBody().U16(1).U8(0).U8(0).bytes())),
              (std::vector<uint16_t>{45, 2384, 258, 258, 258, 258}));
}

// The account's progress and item requests, each with the replies it gets; the same body one
// byte short gets none.
TEST(LocalServerTest, ProgressAndItemRequestsAreAnsweredAndShortBodiesAreNot)
{
    using authoring::LobbyBody;
    struct Case {
        uint16_t opcode;
        std::vector<uint8_t> body;
        std::vector<uint16_t> replies;
    };
    const Case cases[] = {
        {132, LobbyBody().I32(16).bytes(), {133}},
        {191, LobbyBody().I32(1).bytes(), {192}},
        {139, LobbyBody().U32(33).bytes(), {140}},
        {243, LobbyBody().U32(16).bytes(), {244, 245}},
        {103, LobbyBody().U32(715).bytes(), {}},
        {107, LobbyBody().U32(301).bytes(), {111}},
        {129, LobbyBody().U32(501).bytes(), {111}},
        {90, LobbyBody().UserId("10001").U32(0).I64(0x40000013C).U32(1).U8(1).bytes(), {91}},
        // An equip on a served fish (its id 5) answers with the fish's new look.
        {90, LobbyBody().UserId("10001").U32(5).I64(0x40000013C).U32(1).U8(1).bytes(), {91, 92}},
        {96, LobbyBody().UserId("10001").I32(1).I32(10).I32(2).bytes(), {97}},
        {123, LobbyBody().U32(462).bytes(), {124}},
        {141, LobbyBody().UserId("10001").U32(316).bytes(), {142}},
        {143, LobbyBody().UserId("10001").U32(462).bytes(), {144}},
        {151,
         LobbyBody().I32(0).U32(316).U32(1).UserId("10002").Str("hi").Str("").I32(0).I32(0).U32(0).U32(0).U32(1).U8(0).bytes(),
         {152}},
        {166, LobbyBody().U32(3).bytes(), {167}},
        {112, LobbyBody().U32(1).bytes(), {113}},
        {114, LobbyBody().I32(0).I32(1).U8(0).U8(0).bytes(), {0x310C, 115}},
        {235, LobbyBody().I32(1).I32(2).bytes(), {236, 234}},
        {237, LobbyBody().I32(1).I32(2).bytes(), {238}},
        {218, LobbyBody().I32(-1).bytes(), {219}},
        {125, LobbyBody().Str("unknown").bytes(), {126}},
        {116, LobbyBody().U8(1).bytes(), {117}},
        {130, LobbyBody().UserId("10002").I32(0).bytes(), {131}},
        {196, LobbyBody().U8(1).U32(0).U32(0).U32(0).U32(0).bytes(), {197}},
        {223, LobbyBody().U32(5).U32(1).bytes(), {224}},
        {225, LobbyBody().U32(5).U32(1).bytes(), {226}},
        {239, LobbyBody().U8(1).bytes(), {240}},
        {239, LobbyBody().U8(0).U8(1).U32(2).U32(5).U32(6).bytes(), {240}},
        {227, LobbyBody().U32(1).U32(5).bytes(), {228}},
        {229, LobbyBody().U32(1).U32(5).U32(7).bytes(), {230}},
    };
    Scenario s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opcode);
        GameClient client;
        client.userId = "10001";
        const LobbyOutcome o = AnswerGame(s, client, c.opcode, c.body);
        EXPECT_FALSE(o.malformed);
        EXPECT_NE(o.name, "unknown");
        EXPECT_EQ(Codes(o), c.replies);
        const std::vector<uint8_t> shorter(c.body.begin(), c.body.end() - 1);
        const LobbyOutcome cut = AnswerGame(s, client, c.opcode, shorter);
        EXPECT_TRUE(cut.malformed);
        EXPECT_TRUE(cut.replies.empty());
    }
    GameClient client;
    for (auto [opcode, reply] :
         {std::pair<uint16_t, uint16_t>{145, 146}, {149, 156}, {231, 232}, {159, 98}, {241, 242}})
        EXPECT_EQ(Codes(AnswerGame(s, client, opcode, {})), (std::vector<uint16_t>{reply}));
    // A draw of a type without a prize fails.
    const LobbyOutcome draw = AnswerGame(s, client, 114, LobbyBody().I32(0).I32(2).U8(0).U8(0).bytes());
    EXPECT_EQ(draw.replies.at(0).body, LobbyBody().U8(0).U32(0).bytes());
    // Another player's aquarium names the player asked for as its owner and holds one fish.
    const LobbyOutcome visited = AnswerGame(s, client, 130, LobbyBody().UserId("10002").I32(1).bytes());
    ASSERT_EQ(Codes(visited), (std::vector<uint16_t>{131}));
    authoring::LobbyBodyReader aquarium(visited.replies[0].body);
    std::string owner;
    uint32_t fish = 0;
    ASSERT_TRUE(aquarium.UserId(owner) && aquarium.U32(fish));
    EXPECT_EQ(owner, "10002");
    EXPECT_EQ(fish, 1u);
}

// The task progress of the update form of 105, "id:done:taken" (or "id:0:progress") by group 4,
// 3 and 101; empty when the body does not read.
std::string TaskProgress(const std::vector<uint8_t>& body)
{
    authoring::LobbyBodyReader r(body);
    uint8_t full = 1, spare = 0;
    uint32_t daily = 0;
    if (!r.U8(full) || full != 0 || !r.U32(daily) || !r.U8(spare))
        return "";
    std::string out;
    for (int group = 0; group < 3; ++group) {
        uint32_t n = 0;
        if (!r.U32(n))
            return "";
        out += "[";
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t id = 0, conditions = 0, value = 0;
            uint8_t done = 0, taken = 0;
            if (!r.U32(id) || !r.U8(done))
                return "";
            if (done) {
                if (!r.U8(taken))
                    return "";
                out += std::to_string(id) + ":1:" + std::to_string(taken) + " ";
                continue;
            }
            if (!r.U32(conditions) || !r.U32(value))
                return "";
            for (uint32_t k = 1, further = 0; k < conditions; ++k)
                if (!r.U32(further))
                    return "";
            out += std::to_string(id) + ":0:" + std::to_string(value) + " ";
        }
        out += "]";
    }
    return r.Remaining() == 0 ? out : "";
}

// A reward taken and a newcomer quest granted on one connection of the account stay so in every
// task list of the run, the one the fish's login brings on the match's connection among them; a
// quest is granted once; another account and a server that keeps no record read the scenario's.
TEST(LocalServerTest, TheAccountsClaimsOutliveTheConnectionTheyWereMadeOn)
{
    using authoring::LobbyBody;
    Scenario s;
    std::string error;
    ASSERT_TRUE(s.SetLine("account.tasks = 3/301/1/0,3/302/0/1,4/401/1/1,101/501/1/0", error)) << error;
    const std::vector<uint8_t> update = LobbyBody().U8(0).U8(0).bytes();
    const std::string scenarioState = "[401:1:1 ][301:1:0 302:0:1 ][501:1:0 ]";
    TaskClaims claims;
    GameClient home, match, other, unrecorded;
    for (GameClient* c : {&home, &match, &other})
        c->claims = &claims;
    home.userId = match.userId = unrecorded.userId = "10001";
    other.userId = "10002";

    EXPECT_EQ(TaskProgress(AnswerGame(s, home, 104, update).replies.at(0).body), scenarioState);
    EXPECT_EQ(Codes(AnswerGame(s, home, 107, LobbyBody().U32(301).bytes())), (std::vector<uint16_t>{111}));
    EXPECT_EQ(Codes(AnswerGame(s, home, 129, LobbyBody().U32(501).bytes())), (std::vector<uint16_t>{111}));
    EXPECT_EQ(Codes(AnswerGame(s, home, 103, LobbyBody().U32(302).bytes())), (std::vector<uint16_t>{2372}));
    EXPECT_TRUE(AnswerGame(s, match, 103, LobbyBody().U32(302).bytes()).replies.empty()) << "granted twice";
    const std::string afterClaims = "[401:1:1 ][301:1:1 302:1:0 ][501:1:1 ]";
    EXPECT_EQ(TaskProgress(AnswerGame(s, home, 104, update).replies.at(0).body), afterClaims);

    const LobbyOutcome login = AnswerGame(s, match, 39, LobbyBody().I64(int64_t(0x480A00000005LL)).bytes());
    ASSERT_EQ(Codes(login), (std::vector<uint16_t>{40, 105, 43, 177})) << "the first login brings the breeding tree";
    EXPECT_EQ(login.replies[1].body, AnswerGame(s, match, 104, LobbyBody().U8(1).bytes()).replies.at(0).body);
    EXPECT_EQ(TaskProgress(AnswerGame(s, match, 104, update).replies.at(0).body), afterClaims);

    EXPECT_EQ(TaskProgress(AnswerGame(s, other, 104, update).replies.at(0).body), scenarioState);
    EXPECT_EQ(TaskProgress(AnswerGame(s, unrecorded, 104, update).replies.at(0).body), scenarioState);
    EXPECT_EQ(Codes(AnswerGame(s, unrecorded, 103, LobbyBody().U32(302).bytes())), (std::vector<uint16_t>{2372}));
}

// A fish locked on a connection reads locked in that connection's later queries, beside the
// scenario's other fish; a break gives each fish the pearls asked for in the entry's last field.
TEST(LocalServerTest, FishLocksLastTheConnectionAndBreaksGiveWhatWasAsked)
{
    using authoring::LobbyBody;
    Scenario s;
    std::string error;
    ASSERT_TRUE(s.SetLine("game.extra_fish = 1", error)) << error;
    GameClient client;
    client.userId = "10001";
    const LobbyOutcome lock = AnswerGame(s, client, 239, LobbyBody().U8(0).U8(1).U32(1).U32(0x105).bytes());
    ASSERT_EQ(Codes(lock), std::vector<uint16_t>{240});
    EXPECT_EQ(lock.replies[0].body, LobbyBody().U32(1).U32(0x105).U8(1).bytes());
    const LobbyOutcome query = AnswerGame(s, client, 239, LobbyBody().U8(1).bytes());
    ASSERT_EQ(Codes(query), std::vector<uint16_t>{240});
    EXPECT_EQ(query.replies[0].body, LobbyBody().U32(2).U32(5).U8(0).U32(0x105).U8(1).bytes());
    AnswerGame(s, client, 239, LobbyBody().U8(0).U8(0).U32(1).U32(0x105).bytes());
    EXPECT_EQ(AnswerGame(s, client, 239, LobbyBody().U8(1).bytes()).replies.at(0).body,
              LobbyBody().U32(2).U32(5).U8(0).U32(0x105).U8(0).bytes());
    GameClient other;
    EXPECT_EQ(AnswerGame(s, other, 239, LobbyBody().U8(1).bytes()).replies.at(0).body,
              LobbyBody().U32(2).U32(5).U8(0).U32(0x105).U8(0).bytes());

    const LobbyOutcome broken = AnswerGame(s, client, 229, LobbyBody().U32(2).U32(5).U32(10).U32(0x105).U32(20).bytes());
    ASSERT_EQ(Codes(broken), std::vector<uint16_t>{230});
    EXPECT_EQ(broken.replies[0].body, LobbyBody().U8(1).U32(2).U32(5).U32(1).U32(10).U32(0x105).U32(1).U32(20).bytes());

    // A scenario's bonus: the fish's lucky amount is 10 and the bonus, and the break grants it.
    ASSERT_TRUE(s.SetLine("account.pearl_bonus = 8", error)) << error;
    const LobbyOutcome asked = AnswerGame(s, client, 227, LobbyBody().U32(1).U32(5).bytes());
    ASSERT_EQ(Codes(asked), std::vector<uint16_t>{228});
    EXPECT_EQ(asked.replies[0].body, LobbyBody().U32(1).U32(5).U8(1).U32(10).U32(18).U32(30).bytes());
    const LobbyOutcome lucky = AnswerGame(s, client, 229, LobbyBody().U32(1).U32(5).U32(10).bytes());
    EXPECT_EQ(lucky.replies.at(0).body, LobbyBody().U8(1).U32(1).U32(5).U32(1).U32(18).bytes());
}

// Every listed newcomer package carries the scenario's goods rows (one goods entry each, the
// extra value in the first price's third value); a claim names the package's id and is answered
// with its position: an unclaimed one grants the rows' ids, one already taken or not listed is
// refused as taken. The exchange list names the scenario's
// recipes by group.
TEST(LocalServerTest, NewcomerPackagesAndExchangeRecipesFollowTheScenario)
{
    using authoring::LobbyBody;
    Scenario s;
    std::string error;
    ASSERT_TRUE(s.SetLine("reward.newbie = 1:1:500:0,2:5:800:1", error));
    ASSERT_TRUE(s.SetLine("reward.newbie_goods = 1301:3:0:500:0,1303:9:0:3:7", error));
    ASSERT_TRUE(s.SetLine("exchange.recipes = 7001:1,7002:2", error));
    GameClient client;
    const auto row = [](uint32_t id, int32_t kind, int32_t count, uint32_t extra) {
        return LobbyBody().U32(1).I32(1).U32(id).U32(1).I32(int32_t(id)).I32(kind).I32(0).I32(count).U32(0).Str("")
            .U32(0).U32(1).U32(100).U32(0).I32(0).U32(0).U32(extra).bytes();
    };
    std::vector<uint8_t> goods = row(1301, 3, 500, 0);
    const std::vector<uint8_t> second = row(1303, 9, 3, 7);
    goods.insert(goods.end(), second.begin(), second.end());
    LobbyBody listed;
    listed.I32(-1).U32(2).U32(1).U32(1).U32(500).U32(0).U32(2).Raw(goods.data(), goods.size());
    listed.U32(2).U32(5).U32(800).U32(1).U32(2).Raw(goods.data(), goods.size());
    const struct {
        int32_t index;
        std::vector<uint8_t> reply;
    } cases[] = {
        {-1, listed.bytes()},
        {1, LobbyBody().I32(0).U8(1).U32(2).U8(1).U32(1301).U8(1).U32(1303).bytes()},
        {2, LobbyBody().I32(1).U8(0).U32(61443).bytes()},
        {3, LobbyBody().I32(3).U8(0).U32(61443).bytes()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const LobbyOutcome o = AnswerGame(s, client, 218, LobbyBody().I32(c.index).bytes());
        ASSERT_EQ(Codes(o), (std::vector<uint16_t>{219}));
        EXPECT_EQ(o.replies[0].body, c.reply);
    }
    const LobbyOutcome list = AnswerGame(s, client, 241, {});
    ASSERT_EQ(Codes(list), (std::vector<uint16_t>{242}));
    EXPECT_EQ(list.replies[0].body, LobbyBody().U32(2).U32(7001).U32(1).U32(7002).U32(2).U32(0).bytes());
}

// The replies' contents that the scenario steers: a mode's own achievements only, the level
// values, the capacity growing purchase by purchase, and a refused item request carrying its
// result byte alone.
TEST(LocalServerTest, ProgressRepliesFollowTheScenarioAndThePurchases)
{
    using authoring::LobbyBody;
    Scenario s;
    std::string error;
    for (const char* line : {"account.mode_achievements = 16:801:1:1,5:900:0:0,16:802:0:2",
                             "account.level_achievements = 1:701:1:0:3:1,2:703:0:0:0:0", "account.capacity = 9"})
        ASSERT_TRUE(s.SetLine(line, error)) << error;
    GameClient client;
    client.userId = "10001";
    LobbyOutcome o = AnswerGame(s, client, 132, LobbyBody().I32(16).bytes());
    {
        authoring::LobbyBodyReader r(o.replies.at(0).body);
        uint32_t mode = 0, count = 0, id = 0;
        ASSERT_TRUE(r.U32(mode) && r.U32(count) && r.U32(id));
        EXPECT_EQ((std::vector<uint32_t>{mode, count, id}), (std::vector<uint32_t>{16, 2, 801}));
    }
    o = AnswerGame(s, client, 132, LobbyBody().I32(26).bytes());
    EXPECT_EQ(o.replies.at(0).body, LobbyBody().U32(26).U32(0).bytes());
    // A level: has, id, has an achievement, its state (done, reward not taken), then stars, two
    // unused values and the state that lets the next level start.
    o = AnswerGame(s, client, 191, LobbyBody().I32(1).bytes());
    EXPECT_EQ(o.replies.at(0).body,
              LobbyBody().U32(1).U32(1).U8(1).U32(701).U8(1).U8(1).U8(1).U8(0).U32(3).U32(0).U32(0).U32(1).bytes());

    const std::vector<uint8_t> grow = LobbyBody().UserId("10001").I32(1).I32(10).I32(2).bytes();
    for (int32_t capacity : {11, 13}) {
        o = AnswerGame(s, client, 96, grow);
        EXPECT_EQ(o.replies.at(0).body, LobbyBody().U8(1).I32(0).I32(capacity).I32(0).bytes());
    }
    o = AnswerGame(s, client, 123, LobbyBody().U32(462).bytes());
    EXPECT_EQ(o.replies.at(0).body, LobbyBody().U8(1).UserId("10001").I32(462).bytes());
    ASSERT_TRUE(s.SetLine("account.item_result = 0", error));
    o = AnswerGame(s, client, 123, LobbyBody().U32(462).bytes());
    EXPECT_EQ(o.replies.at(0).body, LobbyBody().U8(0).bytes());
}

// In the match, after the request they name: the unlocked achievements (the list form, each
// unlock, the fish's list), then the level's end with the players' rewards.
TEST(LocalServerTest, TheMatchsAchievementsAndLevelEndFollowTheRequestTheyName)
{
    Scenario s;
    std::string error;
    for (const char* line : {"match.achievement_after = 44", "match.level_end_after = 44",
                             "match.achievements = 302:0,191:1102", "match.level_rewards = 120:30:1102,80:10:0,5:5:0"})
        ASSERT_TRUE(s.SetLine(line, error)) << error;
    GameClient client;
    client.userId = "10001";
    const LobbyOutcome o = AnswerGame(s, client, 44, authoring::LobbyBody().U16(1).U8(0).U8(0).bytes());
    ASSERT_EQ(Codes(o), (std::vector<uint16_t>{45, 2384, 258, 258, 258, 258, 2371, 2372, 2372, 2374, 2439, 2438, 2443}));
    {
        // The second unlock: the user, the fish, the id, and its first reward slot's goods.
        authoring::LobbyBodyReader r(o.replies[8].body);
        std::string user;
        int64_t unit = 0;
        uint32_t id = 0, goods = 0;
        ASSERT_TRUE(r.UserId(user) && r.I64(unit) && r.U32(id) && r.U32(goods));
        EXPECT_EQ(user, "10001");
        EXPECT_EQ(uint64_t(unit), 0x480A00000005ULL);
        EXPECT_EQ(id, 191u);
        EXPECT_EQ(goods, 1102u);
    }
    {
        // The fish's list: two entries of 45 bytes, then the two closing words.
        authoring::LobbyBodyReader r(o.replies[9].body);
        int64_t unit = 0;
        uint32_t count = 0;
        ASSERT_TRUE(r.I64(unit) && r.U32(count));
        EXPECT_EQ(count, 2u);
        EXPECT_EQ(r.Remaining(), 2u * 45u + 8u);
    }
    const std::vector<uint8_t>& rewards = o.replies[12].body;
    authoring::LobbyBodyReader r(rewards);
    int32_t count = 0, a = 0, b = 0, present = 0;
    uint8_t has = 0, hasGoods = 0;
    uint32_t skipped = 0, store = 0;
    std::string user;
    ASSERT_TRUE(r.I32(count) && r.U8(has) && r.UserId(user) && r.I32(a) && r.U32(skipped) && r.I32(b) && r.U8(hasGoods) &&
                r.I32(present) && r.U32(store));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(user, "10001");
    EXPECT_EQ((std::vector<int32_t>{a, b, hasGoods, present, int32_t(store)}),
              (std::vector<int32_t>{120, 30, 1, 1, 1102}));
    // The third entry stands for nobody: its one byte ends the body.
    EXPECT_EQ(rewards.back(), 0);
}

TEST(LocalServerTest, OnlyLoopbackAddressesAreServed)
{
    for (const char* host : {"127.0.0.1", "127.1.2.3", "127.255.255.255"})
        EXPECT_TRUE(IsLoopbackAddress(host)) << host;
    for (const char* host : {"0.0.0.0", "10.0.0.1", "128.0.0.1", "localhost", "", "::1", "127.0.0.1 "})
        EXPECT_FALSE(IsLoopbackAddress(host)) << host;
}

} // namespace

namespace {

// The idle test's clock: moved by hand.
LocalServer::TimePoint s_idleTestNow;
LocalServer::TimePoint IdleTestClock()
{
    return s_idleTestNow;
}

// True when the peer has closed `fd` (waits a little for it).
bool ClosedByPeer(int fd)
{
    pollfd p{fd, POLLIN, 0};
    char byte = 0;
    return ::poll(&p, 1, 1000) == 1 && ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

// Serves until the server holds `n` connections (bounded).
bool StepUntilConnections(LocalServer& server, size_t n)
{
    for (int i = 0; i < 200 && server.Connections() != n; ++i)
        server.Step(5);
    return server.Connections() == n;
}

} // namespace

TEST(LocalServerTest, ASilentConnectionIsClosedAfterTheIdleTimeAndFreesItsSlot)
{
    s_idleTestNow = LocalServer::TimePoint() + std::chrono::hours(1);
    testkit::TempDir dir;
    ServerOptions options;
    options.idleSeconds = 60;
    Scenario scenario;
    ServerLog log;
    ASSERT_TRUE(log.Open(dir.file("server.log")));
    LocalServer server(options, scenario, log, &IdleTestClock);
    std::string error;
    ASSERT_TRUE(server.Open(error)) << error;

    // Every slot taken: the silent one first, then the ones that keep talking.
    std::vector<int> fds;
    for (size_t i = 0; i < LocalServer::kMaxClients; ++i) {
        fds.push_back(testkit::ConnectLoopback(server.Address().lobbyPort));
        ASSERT_GE(fds.back(), 0);
        ASSERT_TRUE(StepUntilConnections(server, i + 1));
    }
    const auto talk = [&] {
        for (size_t i = 1; i < fds.size(); ++i)
            ASSERT_EQ(::send(fds[i], "x", 1, MSG_NOSIGNAL), 1);
        for (int i = 0; i < 20; ++i)
            server.Step(5);
    };
    s_idleTestNow += std::chrono::seconds(40);
    talk();
    EXPECT_EQ(server.Connections(), LocalServer::kMaxClients);
    // A late one is refused while every slot is held.
    const int late = testkit::ConnectLoopback(server.Address().lobbyPort);
    ASSERT_GE(late, 0);
    for (int i = 0; i < 20; ++i)
        server.Step(5);
    EXPECT_EQ(server.Connections(), LocalServer::kMaxClients);
    EXPECT_TRUE(ClosedByPeer(late));
    ::close(late);

    // 60 s after the silent one's last word it goes; the others spoke 20 s ago and stay.
    s_idleTestNow += std::chrono::seconds(20);
    talk();
    EXPECT_EQ(server.Connections(), LocalServer::kMaxClients - 1);
    EXPECT_TRUE(ClosedByPeer(fds[0]));
    const int next = testkit::ConnectLoopback(server.Address().lobbyPort);
    ASSERT_GE(next, 0);
    EXPECT_TRUE(StepUntilConnections(server, LocalServer::kMaxClients));
    ::close(next);
    for (int fd : fds)
        ::close(fd);

    std::string text = testkit::ReadFileBytes(dir.file("server.log"));
    EXPECT_NE(text.find("lobby 1 closed: idle for 60 s"), std::string::npos) << text;
    EXPECT_EQ(text.find("lobby 2 closed"), std::string::npos) << text;
}

TEST(LocalServerTest, TheServerStopsOnceItsRunTimeIsOver)
{
    s_idleTestNow = LocalServer::TimePoint() + std::chrono::hours(1);
    ServerOptions options;
    options.seconds = 30;
    Scenario scenario;
    ServerLog log;
    LocalServer server(options, scenario, log, &IdleTestClock);
    std::string error;
    ASSERT_TRUE(server.Open(error)) << error;
    EXPECT_TRUE(server.Step(0));
    s_idleTestNow += std::chrono::seconds(29);
    EXPECT_TRUE(server.Step(0));
    s_idleTestNow += std::chrono::seconds(1);
    EXPECT_FALSE(server.Step(0));
}

// A silent lobby reads the client's handshake and a packet and answers neither; a talking lobby
// answers the handshake at once.
TEST(LocalServerTest, ASilentLobbyReadsButNeverAnswers)
{
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "talking");
        s_idleTestNow = LocalServer::TimePoint() + std::chrono::hours(1);
        testkit::TempDir dir;
        Scenario scenario;
        std::string error;
        ASSERT_TRUE(scenario.SetLine(std::string("lobby.silent = ") + (silent ? "1" : "0"), error));
        ServerLog log;
        ASSERT_TRUE(log.Open(dir.file("server.log")));
        LocalServer server(ServerOptions(), scenario, log, &IdleTestClock);
        ASSERT_TRUE(server.Open(error)) << error;
        const int fd = testkit::ConnectLoopback(server.Address().lobbyPort);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(StepUntilConnections(server, 1));
        const char hello[] = {'x', 'h', 'd', 'l', 2, 1, 1, 0, 1, 2, 3};
        ASSERT_EQ(::send(fd, hello, sizeof hello, MSG_NOSIGNAL), ssize_t(sizeof hello));
        for (int i = 0; i < 20; ++i)
            server.Step(5);
        pollfd p{fd, POLLIN, 0};
        EXPECT_EQ(::poll(&p, 1, silent ? 200 : 1000), silent ? 0 : 1);
        EXPECT_EQ(server.Connections(), 1u);
        ::close(fd);
        const std::string text = testkit::ReadFileBytes(dir.file("server.log"));
        EXPECT_EQ(text.find("unanswered (silent lobby)") != std::string::npos, silent) << text;
        EXPECT_EQ(text.find("handshake mode=2") != std::string::npos, !silent) << text;
    }
}

// The lobby answers the client's handshake with the scenario's mode (2 unless it says 1).
TEST(LocalServerTest, TheLobbyAnswersWithTheScenariosHandshakeMode)
{
    for (const int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        s_idleTestNow = LocalServer::TimePoint() + std::chrono::hours(1);
        testkit::TempDir dir;
        Scenario scenario;
        std::string error;
        if (mode != 0)
            ASSERT_TRUE(scenario.SetLine("stream.mode = " + std::to_string(mode), error)) << error;
        ServerLog log;
        ASSERT_TRUE(log.Open(dir.file("server.log")));
        LocalServer server(ServerOptions(), scenario, log, &IdleTestClock);
        ASSERT_TRUE(server.Open(error)) << error;
        const int fd = testkit::ConnectLoopback(server.Address().lobbyPort);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(StepUntilConnections(server, 1));
        const char hello[] = {'x', 'h', 'd', 'l', 2, 1, 1, 0};
        ASSERT_EQ(::send(fd, hello, sizeof hello, MSG_NOSIGNAL), ssize_t(sizeof hello));
        for (int i = 0; i < 20; ++i)
            server.Step(5);
        pollfd p{fd, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 1000), 1);
        unsigned char answer[8] = {};
        ASSERT_EQ(::recv(fd, answer, sizeof answer, MSG_WAITALL), ssize_t(sizeof answer));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(answer), 4), "xhdl");
        EXPECT_EQ(answer[4], mode == 1 ? 1 : 2);
        ::close(fd);
    }
}

// An invitation as it reaches a user: result, game, invitee, inviter, message, type, join key, room.
struct InvitationSeen {
    int32_t result = -1;
    uint32_t ggi = 0;
    std::string invitee, inviteeName, inviter, inviterName, message;
    uint8_t type = 0;
    uint32_t joinKey = 0, room = 0;
};

bool ReadInvitation(const std::vector<uint8_t>& body, InvitationSeen& v)
{
    authoring::LobbyBodyReader r(body);
    uint32_t unused = 0;
    return r.I32(v.result) && r.U32(v.ggi) && r.U32(unused) && r.UserId(v.invitee) && r.Str(v.inviteeName) &&
           r.UserId(v.inviter) && r.Str(v.inviterName) && r.Str(v.message) && r.U8(v.type) && r.U32(v.joinKey) &&
           r.U32(v.room);
}

// An answer as it reaches a user: result, game, inviter, answering user, accepted.
struct AnswerSeen {
    int32_t result = -1;
    uint32_t ggi = 0;
    std::string inviter, inviterName, invitee, inviteeName;
    uint8_t accept = 0;
};

bool ReadAnswer(const std::vector<uint8_t>& body, AnswerSeen& v)
{
    authoring::LobbyBodyReader r(body);
    return r.I32(v.result) && r.U32(v.ggi) && r.UserId(v.inviter) && r.Str(v.inviterName) && r.UserId(v.invitee) &&
           r.Str(v.inviteeName) && r.U8(v.accept) && r.Remaining() == 0;
}

// Two scripted users on one server: the scenario's own user invites the scripted one into the
// game room, the invitation reaches it with the inviter's name and the room, and its answer comes
// back; each side also hears the outcome. Once the invitee has gone, an invitation to it and an
// answer to it come back with the absent user's result and go nowhere.
TEST(LocalServerTest, InvitationsAndTheirAnswersPassBetweenTwoLoggedInUsers)
{
    testkit::TempDir dir;
    Scenario scenario;
    ServerLog log;
    ASSERT_TRUE(log.Open(dir.file("server.log")));
    LocalServer server(ServerOptions(), scenario, log);
    std::string error;
    ASSERT_TRUE(server.Open(error)) << error;
    ServingThread serving(server);

    testkit::ScriptedLobbyUser diver, coral;
    ASSERT_TRUE(diver.Connect(server.Address().lobbyPort));
    ASSERT_TRUE(diver.LogIn("", 1001));
    EXPECT_EQ(diver.UserId(), "10001");
    {
        testkit::ScriptedLobbyUser early;
        ASSERT_TRUE(early.Connect(server.Address().lobbyPort));
        // Connected but not logged in: nobody to invite yet.
        std::vector<uint8_t> body;
        ASSERT_TRUE(diver.Send(0x1222, authoring::LobbyBody().U32(80).UserId("10002").Str("16,4").bytes()));
        ASSERT_TRUE(diver.Receive(0x2122, body));
        InvitationSeen seen;
        ASSERT_TRUE(ReadInvitation(body, seen));
        EXPECT_EQ(seen.result, 2);
        EXPECT_FALSE(early.Receive(0x2122, body, 200));
    }
    ASSERT_TRUE(coral.Connect(server.Address().lobbyPort));
    ASSERT_TRUE(coral.LogIn("coral", 1001));
    EXPECT_EQ(coral.UserId(), "10002");
    EXPECT_EQ(coral.Name(), "Coral");

    ASSERT_TRUE(diver.Send(0x1222, authoring::LobbyBody().U32(80).UserId("10002").Str("16,4").bytes()));
    for (testkit::ScriptedLobbyUser* user : {&coral, &diver}) {
        std::vector<uint8_t> body;
        ASSERT_TRUE(user->Receive(0x2122, body)) << user->Name();
        InvitationSeen seen;
        ASSERT_TRUE(ReadInvitation(body, seen)) << user->Name();
        EXPECT_EQ(seen.result, 0);
        EXPECT_EQ(seen.ggi, 1001u);
        EXPECT_EQ(seen.invitee, "10002");
        EXPECT_EQ(seen.inviteeName, "Coral");
        EXPECT_EQ(seen.inviter, "10001");
        EXPECT_EQ(seen.inviterName, "Diver");
        EXPECT_EQ(seen.message, "16,4");
        EXPECT_EQ(seen.type, kRoomInvitation);
        EXPECT_EQ(seen.joinKey, 7u);
        EXPECT_EQ(seen.room, 80u);
    }

    ASSERT_TRUE(coral.Send(0x1223, authoring::LobbyBody().UserId("10001").U8(1).bytes()));
    for (testkit::ScriptedLobbyUser* user : {&diver, &coral}) {
        std::vector<uint8_t> body;
        ASSERT_TRUE(user->Receive(0x2123, body)) << user->Name();
        AnswerSeen seen;
        ASSERT_TRUE(ReadAnswer(body, seen)) << user->Name();
        EXPECT_EQ(seen.result, 0);
        EXPECT_EQ(seen.inviter, "10001");
        EXPECT_EQ(seen.inviterName, "Diver");
        EXPECT_EQ(seen.invitee, "10002");
        EXPECT_EQ(seen.inviteeName, "Coral");
        EXPECT_EQ(seen.accept, 1);
    }

    // The inviter logs out: an answer to it comes back to the answering user alone.
    std::vector<uint8_t> body;
    ASSERT_TRUE(diver.Send(0x1214, {}));
    ASSERT_TRUE(diver.Receive(0x2114, body));
    ASSERT_TRUE(coral.Send(0x1223, authoring::LobbyBody().UserId("10001").U8(0).bytes()));
    ASSERT_TRUE(coral.Receive(0x2123, body));
    AnswerSeen answer;
    ASSERT_TRUE(ReadAnswer(body, answer));
    EXPECT_EQ(answer.result, 2);
    EXPECT_FALSE(diver.Receive(0x2123, body, 200));

    const std::string text = testkit::ReadFileBytes(dir.file("server.log"));
    EXPECT_NE(text.find("CL_INVITE room=80 invitee=\"10002\" message=\"16,4\""), std::string::npos) << text;
    EXPECT_NE(text.find("-> 0x2123 from lobby"), std::string::npos) << text;
}

// A match team's invitation as the client writes it: team 0, the inviter's member record with
// its selected fish (attribute 64), the invitee, and the game of mode 16 for four.
std::vector<uint8_t> TeamInvitation(const char* invitee)
{
    TeamMemberInfo inviter;
    inviter.m_userId = "10001";
    inviter.m_name = "Diver";
    inviter.m_attrs[64] = ObjAttrValue::Make<uint64_t>(ObjAttrValue::T_UINT64, 0x5000000000000077ull);
    GameInfo game;
    game.m_attrs[2].m_int = 16;
    game.m_byte2 = 4;
    CNetPacket<512> p(0x1431);
    p << uint32_t(0) << inviter << _UserId(invitee) << game;
    return std::vector<uint8_t>(p.Data(), p.Data() + p.Size());
}

std::vector<uint8_t> TeamAnswer(const char* inviter, uint8_t accept)
{
    TeamMemberInfo replier;
    replier.m_userId = "10002";
    replier.m_name = "Coral";
    CNetPacket<256> p(0x1432);
    p << _UserId(inviter) << replier << accept << uint8_t(0) << uint8_t(0);
    return std::vector<uint8_t>(p.Data(), p.Data() + p.Size());
}

// A team invitation reaches the invitee exactly as the inviter wrote it (the fish and the game
// with it), and the answer reaches the inviter likewise; each sender hears the outcome. An
// invitation to a user who is not there comes back with the absent result, and a record whose
// end lies outside the body is left unanswered.
TEST(LocalServerTest, TeamInvitationsAndTheirAnswersPassAsTheyCame)
{
    testkit::TempDir dir;
    Scenario scenario;
    ServerLog log;
    ASSERT_TRUE(log.Open(dir.file("server.log")));
    LocalServer server(ServerOptions(), scenario, log);
    std::string error;
    ASSERT_TRUE(server.Open(error)) << error;
    ServingThread serving(server);

    testkit::ScriptedLobbyUser diver, coral;
    ASSERT_TRUE(diver.Connect(server.Address().lobbyPort) && diver.LogIn("", 1001));
    ASSERT_TRUE(coral.Connect(server.Address().lobbyPort) && coral.LogIn("coral", 1001));
    const auto outcome = [](const std::vector<uint8_t>& body, std::string& id) {
        authoring::LobbyBodyReader r(body);
        int32_t result = -1;
        return r.I32(result) && r.UserId(id) ? result : -1;
    };
    std::vector<uint8_t> body;
    std::string id;

    ASSERT_TRUE(diver.Send(0x1431, TeamInvitation("10002")));
    ASSERT_TRUE(coral.Receive(0x1431, body));
    EXPECT_EQ(body, TeamInvitation("10002"));
    ASSERT_TRUE(diver.Receive(0x2191, body));
    EXPECT_EQ(outcome(body, id), 0);
    EXPECT_EQ(id, "10002");

    ASSERT_TRUE(coral.Send(0x1432, TeamAnswer("10001", 1)));
    ASSERT_TRUE(diver.Receive(0x1432, body));
    EXPECT_EQ(body, TeamAnswer("10001", 1));
    ASSERT_TRUE(coral.Receive(0x2192, body));
    EXPECT_EQ(outcome(body, id), 0);
    EXPECT_EQ(id, "10001");
    EXPECT_EQ(body.back(), 1) << "the answer's accept byte";

    ASSERT_TRUE(diver.Send(0x1431, TeamInvitation("10009")));
    ASSERT_TRUE(diver.Receive(0x2191, body));
    EXPECT_EQ(outcome(body, id), 2);
    std::vector<uint8_t> cut = TeamInvitation("10002");
    cut[4] = 0xFF; // the inviter record's end beyond the body
    ASSERT_TRUE(diver.Send(0x1431, cut));
    EXPECT_FALSE(diver.Receive(0x2191, body, 200));
    EXPECT_FALSE(coral.Receive(0x1431, body, 200));
}


// Each mode the scenario counts comes back under the description the client builds for it (the
// game id of the caller's login, mode, kind, one search condition), which finds it by equality.
TEST(LocalServerTest, ModeUserCountsComeUnderTheClientsDescriptionOfTheMode)
{
    Scenario s;
    std::string error;
    ASSERT_TRUE(s.SetLine("modes.user_counts = 16:3:4:12,3:2:8:40,7:1", error)) << error;
    LobbyUser caller{"diver", 1001, "10001", "Diver"};
    const LobbyDirectory nobody = [](const std::string&) -> const LobbyUser* { return nullptr; };
    const LobbyOutcome o =
        AnswerLobby(s, caller, nobody, 0x1422, authoring::LobbyBody().UserId("10001").bytes(), {"127.0.0.1", 1, 2, 3});
    EXPECT_EQ(o.name, "CT_QUERY_GAME_MODE_USER_COUNT");
    ASSERT_EQ(o.replies.size(), 1u);
    EXPECT_EQ(o.replies[0].opcode, 0x4133);
    CNetPacket<1024> p(0x4133);
    p.Append(o.replies[0].body.data(), o.replies[0].body.size());
    int32_t result = -1;
    std::vector<GameModeUserCount> counts;
    p >> result >> counts;
    EXPECT_EQ(result, 0);
    ASSERT_EQ(counts.size(), 2u) << "an entry without its four numbers is left out";
    auto described = [](int mode, uint8_t kind) {
        GameInfo g;
        g.m_gameId = 1001;
        g.m_attrs[2].m_int = mode;
        g.m_attrs[12].m_int = 0;
        _RoomSearchAttribute c;
        c.m_key = 1;
        c.m_value.m_int = 3;
        c.m_comparison = 1;
        g.m_search.m_attrs.push_back(c);
        g.m_kind = kind;
        return g;
    };
    EXPECT_TRUE(counts[0].m_game == described(16, 3));
    EXPECT_EQ(counts[0].m_game.m_byte2, 4);
    EXPECT_EQ(counts[0].m_count1, 12);
    EXPECT_EQ(counts[0].m_userCount, 12);
    EXPECT_TRUE(counts[1].m_game == described(3, 2));
    EXPECT_FALSE(counts[1].m_game == described(3, 1));
    EXPECT_EQ(counts[1].m_count1, 40);
    EXPECT_TRUE(AnswerLobby(s, 0x1422, {}).malformed);
}

// The client's request into a matched mode or its matching: its member record (the selected fish
// in attribute 64) and mode 3 for eight, with the start's flag after them.
std::vector<uint8_t> MatchedModeRequest(uint16_t opcode, bool withFlag)
{
    TeamMemberInfo member;
    member.m_userId = "10001";
    member.m_name = "Diver";
    member.m_attrs[64] = ObjAttrValue::Make<uint64_t>(ObjAttrValue::T_UINT64, 0x5000000000000077ull);
    GameInfo game;
    game.m_attrs[2].m_int = 3;
    game.m_kind = 2;
    game.m_byte2 = 8;
    game.m_byte3 = 2;
    CNetPacket<512> p(opcode);
    p << member << game;
    if (withFlag)
        p << uint8_t(1);
    return std::vector<uint8_t>(p.Data(), p.Data() + p.Size());
}

// Reads a reply's body as the client does; false when it runs short or leaves bytes unread.
template <class Read>
bool ReadAsClient(const LobbyReply& reply, Read read)
{
    CNetPacket<1024> p(reply.opcode);
    p.Append(reply.body.data(), reply.body.size());
    read(p);
    return !p.ReadFailed() && p.Remaining() == 0;
}

int32_t Rating(const TeamMemberInfo& member)
{
    const auto it = member.m_attrs.find(1000);
    return it == member.m_attrs.end() ? -1 : it->second.As<int32_t>();
}

// Entering a matched mode gives the mode back with the player's rating; a started matching is
// answered, its notice follows and then the result: the caller's team (the caller leading,
// rated) and the scenario's opposing team in its order, as the client reads them. A refused start
// gets its result alone; a request cut short gets nothing.
TEST(LocalServerTest, AStartedMatchingIsAnsweredWithTheNoticeAndTheTeamsFound)
{
    Scenario s;
    std::string error;
    ASSERT_TRUE(s.SetLine("matching.opponents = 10002:Coral:1480,bad,10003:Pearl:1510", error)) << error;
    LobbyUser caller{"diver", 1001, "10001", "Diver"};
    const LobbyDirectory nobody = [](const std::string&) -> const LobbyUser* { return nullptr; };

    const std::vector<uint8_t> enter = MatchedModeRequest(0x1420, false);
    LobbyOutcome o = AnswerLobby(s, caller, nobody, 0x1420, enter);
    EXPECT_EQ(o.name, "CT_ENTER_GAME_MODE");
    ASSERT_EQ(o.replies.size(), 1u);
    EXPECT_EQ(o.replies[0].opcode, 0x4130);
    int32_t result = -1;
    GameInfo game;
    ObjAttrs attrs;
    ASSERT_TRUE(ReadAsClient(o.replies[0], [&](INetPacket& p) { p >> result >> game >> attrs; }));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(game.m_attrs[2].m_int, 3);
    EXPECT_EQ(game.m_byte3, 2) << "the players to start, which the client takes from the reply";
    ASSERT_EQ(attrs.count(1000), 1u);
    EXPECT_EQ(attrs[1000].As<int32_t>(), 1500);

    const std::vector<uint8_t> start = MatchedModeRequest(0x143D, true);
    o = AnswerLobby(s, caller, nobody, 0x143D, start);
    EXPECT_EQ(o.name, "CT_START_MATCHING");
    ASSERT_EQ(o.replies.size(), 4u);
    EXPECT_EQ(o.replies[0].opcode, 0x21A4);
    ASSERT_TRUE(ReadAsClient(o.replies[0], [&](INetPacket& p) { p >> result; }));
    EXPECT_EQ(result, 0);
    uint8_t kind = 0;
    uint32_t value = 0;
    EXPECT_EQ(o.replies[1].opcode, 0x219F);
    ASSERT_TRUE(ReadAsClient(o.replies[1], [&](INetPacket& p) { p >> kind >> value; }));
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(value, 3u);
    std::vector<TeamInfo> teams;
    EXPECT_EQ(o.replies[2].opcode, 0x219F);
    ASSERT_TRUE(ReadAsClient(o.replies[2], [&](INetPacket& p) { p >> kind >> result >> teams; }));
    EXPECT_EQ(kind, 5);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(teams.size(), 2u);
    EXPECT_NE(teams[0].m_teamId, teams[1].m_teamId);
    EXPECT_TRUE(teams[0].m_leader == _UserId("10001"));
    ASSERT_EQ(teams[0].m_members.size(), 1u);
    EXPECT_TRUE(teams[0].m_members[0].m_userId == _UserId("10001"));
    EXPECT_EQ(Rating(teams[0].m_members[0]), 1500);
    EXPECT_TRUE(teams[1].m_leader == _UserId("10002"));
    ASSERT_EQ(teams[1].m_members.size(), 2u) << "an entry without its three fields is passed over";
    EXPECT_STREQ(teams[1].m_members[0].m_name.c_str(), "Coral");
    EXPECT_EQ(Rating(teams[1].m_members[0]), 1480);
    EXPECT_TRUE(teams[1].m_members[1].m_userId == _UserId("10003"));
    EXPECT_EQ(Rating(teams[1].m_members[1]), 1510);
    // Then the room made for the teams, the game room the client joins.
    RoomProperty room;
    EXPECT_EQ(o.replies[3].opcode, 0x219F);
    ASSERT_TRUE(ReadAsClient(o.replies[3], [&](INetPacket& p) { p >> kind >> result >> room; }));
    EXPECT_EQ(kind, 7);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(room.m_roomId, 80u);
    // Without a room the teams found are the last word.
    ASSERT_TRUE(s.SetLine("matching.room = 0", error)) << error;
    EXPECT_EQ(AnswerLobby(s, caller, nobody, 0x143D, start).replies.size(), 3u);

    ASSERT_TRUE(s.SetLine("matching.result = 33", error)) << error;
    o = AnswerLobby(s, caller, nobody, 0x143D, start);
    ASSERT_EQ(o.replies.size(), 1u);
    ASSERT_TRUE(ReadAsClient(o.replies[0], [&](INetPacket& p) { p >> result; }));
    EXPECT_EQ(result, 33);

    for (const auto& [opcode, body] : {std::pair{0x1420, enter}, std::pair{0x143D, start}}) {
        const std::vector<uint8_t> cut(body.begin(), body.end() - 1);
        o = AnswerLobby(s, caller, nobody, uint16_t(opcode), cut);
        EXPECT_TRUE(o.malformed) << opcode;
        EXPECT_TRUE(o.replies.empty()) << opcode;
    }
}

// A user record, read as the client reads it, carries the guild's id in attribute 21 for a user in
// a guild and no attribute for another; a guild's record carries its name; an unknown guild gets
// nothing and a cut body is malformed.
// A join to watch the game room gets a key that tells the game service so, and the lobby pushes
// the caller's watching state once it changes; leaving, or joining the aquarium, takes it back.
// A refused join, or a watch of the aquarium, changes nothing.
TEST(LocalServerTest, AWatchersJoinIsToldToTheGameServiceAndItsStateIsPushed)
{
    Scenario s;
    const ServerAddress a{.host = "127.0.0.9", .httpPort = 4000, .lobbyPort = 4001, .gamePort = 4002};
    LobbyUser caller{.account = "diver", .ggi = 1, .userId = "10001", .name = "Diver"};
    const LobbyDirectory nobody = [](const std::string&) -> const LobbyUser* { return nullptr; };
    constexpr uint16_t kJoin = 0x1232, kLeave = 0x1234;
    const struct {
        uint16_t code;
        uint32_t room;
        uint8_t role;
        const char* key;  // the join's key
        int pushedState;  // -1: nothing pushed
    } steps[] = {
        {kJoin, 80, 1, "local-room-key-watch", 0x21},
        {kJoin, 80, 1, "local-room-key-watch", -1},
        {kLeave, 80, 0, "", 0x01},
        {kLeave, 80, 0, "", -1},
        {kJoin, 70, 1, "local-room-key", -1},
        {kJoin, 81, 1, "", -1},
        {kJoin, 80, 1, "local-room-key-watch", 0x21},
        {kJoin, 70, 0, "local-room-key", 0x01},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const auto& step = steps[i];
        const std::vector<uint8_t> body = step.code == kJoin
                                              ? authoring::LobbyBody().U32(step.room).U8(step.role).U8(0).U32(0).bytes()
                                              : authoring::LobbyBody().U32(step.room).bytes();
        const LobbyOutcome o = AnswerLobby(s, caller, nobody, step.code, body, a);
        ASSERT_EQ(o.replies.size(), step.pushedState < 0 ? 1u : 2u) << i;
        if (step.code == kJoin) {
            authoring::LobbyBodyReader r(o.replies[0].body);
            int32_t result = -1;
            std::string host, key;
            uint16_t port = 0;
            ASSERT_TRUE(r.I32(result) && r.Str(host) && r.U16(port) && r.Str(key));
            EXPECT_EQ(key, step.key) << i;
        }
        if (step.pushedState < 0)
            continue;
        EXPECT_EQ(caller.watching, step.pushedState == 0x21) << i;
        ASSERT_EQ(o.replies[1].opcode, 0x4121) << i;
        UserInfo_V2 info;
        uint32_t mask = 0;
        ASSERT_TRUE(ReadAsClient(o.replies[1], [&](INetPacket& p) { p >> info >> mask; })) << i;
        EXPECT_TRUE(info.m_userId == _UserId("10001"));
        EXPECT_EQ(int(info.m_state), step.pushedState) << i;
        EXPECT_EQ(mask, 0x08u) << "only the state part";
    }
}

TEST(LocalServerTest, UserRecordsCarryTheirGuildHonourAndGuildsTheirName)
{
    Scenario s;
    std::string error;
    for (const char* line : {"lobby.users = coral:10002:Coral,tide:10003:Tide",
                             "lobby.guilds = 10002:501:Kelp Riders,10003:502:Tide: the Pool",
                             "lobby.honours = 10003:7:2,10001:40:1", "lobby.rings = 10003:2"})
        ASSERT_TRUE(s.SetLine(line, error)) << error;
    struct Case {
        const char* user;
        bool answered;
        const char* name;
        uint32_t guild;
        uint32_t rank, honour, ring;
    };
    const Case cases[] = {{"10002", true, "Coral", 501, 0, 0, 0},
                          {"10003", true, "Tide", 502, 7, 2, 2},
                          {"10001", true, "Diver", 0, 40, 1, 0},
                          {"10009", false, "", 0, 0, 0, 0}};
    for (const Case& c : cases) {
        const LobbyOutcome o = AnswerLobby(s, 0x1281, authoring::LobbyBody().UserId(c.user).bytes());
        EXPECT_EQ(o.name, "CL_GET_USER_INFO");
        ASSERT_EQ(o.replies.size(), c.answered ? 1u : 0u) << c.user;
        if (!c.answered)
            continue;
        EXPECT_EQ(o.replies[0].opcode, 0x2181);
        int32_t result = -1;
        uint32_t word1 = 9, word2 = 9;
        UserInfo_V2 info;
        ASSERT_TRUE(ReadAsClient(o.replies[0], [&](INetPacket& p) { p >> result >> word1 >> word2 >> info; })) << c.user;
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(info.m_userId == _UserId(c.user));
        EXPECT_STREQ(info.m_name.c_str(), c.name);
        const auto guild = info.m_attrs.find(21);
        EXPECT_EQ(guild == info.m_attrs.end() ? 0u : guild->second.ToUInt(), c.guild) << c.user;
        const auto rank = info.m_attrs.find(33), honour = info.m_attrs.find(34);
        EXPECT_EQ(rank == info.m_attrs.end() ? 0u : rank->second.ToUInt(), c.rank) << c.user;
        EXPECT_EQ(honour == info.m_attrs.end() ? 0u : honour->second.ToUInt(), c.honour) << c.user;
        const auto ring = info.m_attrs.find(38);
        EXPECT_EQ(ring == info.m_attrs.end() ? 0u : ring->second.ToUInt(), c.ring) << c.user;
    }


    // A guild's record: its id and the name (colons and all), then the whole guild's fields up to
    // the record's end.
    LobbyOutcome o = AnswerLobby(s, 0x1282, authoring::LobbyBody().U32(502).bytes());
    EXPECT_EQ(o.name, "CL_GET_GUILD_INFO");
    ASSERT_EQ(o.replies.size(), 1u);
    EXPECT_EQ(o.replies[0].opcode, 0x2184);
    authoring::LobbyBodyReader r(o.replies[0].body);
    int32_t result = -1;
    uint32_t wholeEnd = 0, briefEnd = 0, id = 0;
    std::string name;
    ASSERT_TRUE(r.I32(result) && r.U32(wholeEnd) && r.U32(briefEnd) && r.U32(id) && r.Str(name));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(id, 502u);
    EXPECT_EQ(name, "Tide: the Pool");
    EXPECT_EQ(wholeEnd, o.replies[0].body.size()) << "the guild's record ends with the reply";
    EXPECT_LT(briefEnd, wholeEnd);
    EXPECT_GT(briefEnd, 4u + 8u + 4u + 2u + name.size());
    for (uint32_t unknown : {0u, 503u})
        EXPECT_TRUE(AnswerLobby(s, 0x1282, authoring::LobbyBody().U32(unknown).bytes()).replies.empty()) << unknown;

    EXPECT_TRUE(AnswerLobby(s, 0x1282, {1, 0}).malformed);
}

// Each contest takes its kind from the scenario's list; the list's last kind serves the rest.
TEST(LocalServerTest, ContestsTakeTheirKindsInTheListsOrder)
{
    Scenario s;
    std::string error;
    GameClient client;
    ASSERT_TRUE(s.SetLine("account.contests = 3", error)) << error;
    ASSERT_TRUE(s.SetLine("account.contest_kind = 0,1", error)) << error;
    const LobbyOutcome o = AnswerGame(s, client, 161, authoring::LobbyBody().I32(0).bytes());
    ASSERT_EQ(Codes(o), (std::vector<uint16_t>{162}));
    authoring::LobbyBodyReader r(o.replies[0].body);
    int32_t count = 0;
    ASSERT_TRUE(r.I32(count));
    ASSERT_EQ(count, 3);
    std::vector<int32_t> kinds;
    for (int32_t i = 0; i < count; ++i) {
        int32_t v = 0, kind = -1, slot = -1, rounds = 0;
        std::string name, rules;
        for (int k = 0; k < 35; ++k)
            ASSERT_TRUE(r.I32(v)) << i;
        ASSERT_TRUE(r.I32(kind) && r.I32(slot) && r.Str(name) && r.Str(rules) && r.I32(rounds)) << i;
        kinds.push_back(kind);
    }
    EXPECT_EQ(kinds, (std::vector<int32_t>{0, 1, 1}));
    EXPECT_EQ(r.Remaining(), 2u * 3u * 4u) << "each contest's start and end offsets follow";
}

// A contest list of the scenario's own: each entry's id, mode, group and kind, then the start
// offsets and the end offsets in the entries' order; an entry of another shape is left out.
TEST(LocalServerTest, AScenariosContestListNamesItsTimes)
{
    Scenario s;
    std::string error;
    GameClient client;
    ASSERT_TRUE(s.SetLine("account.contest_list = 11:1:3:1:0:7200,12:0:5:9:1800:5400,13:0", error)) << error;
    const LobbyOutcome o = AnswerGame(s, client, 161, authoring::LobbyBody().I32(2).bytes());
    ASSERT_EQ(Codes(o), (std::vector<uint16_t>{162}));
    authoring::LobbyBodyReader r(o.replies[0].body);
    int32_t count = 0;
    ASSERT_TRUE(r.I32(count));
    ASSERT_EQ(count, 2);
    std::vector<std::vector<int32_t>> seen;
    for (int32_t i = 0; i < count; ++i) {
        int32_t values[6] = {}, round[29] = {}, kind = -1, slot = -1, extra = 0;
        std::string name, description;
        for (int32_t& v : values)
            ASSERT_TRUE(r.I32(v)) << i;
        for (int32_t& v : round)
            ASSERT_TRUE(r.I32(v)) << i;
        ASSERT_TRUE(r.I32(kind) && r.I32(slot) && r.Str(name) && r.Str(description) && r.I32(extra)) << i;
        EXPECT_EQ(slot, 2);
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(round[12], 30) << "the winner's medals";
        seen.push_back({values[0], values[3], values[4], kind});
    }
    EXPECT_EQ(seen, (std::vector<std::vector<int32_t>>{{11, 3, 1, 1}, {12, 5, 9, 0}}));
    uint32_t offsets[4] = {};
    for (uint32_t& offset : offsets)
        ASSERT_TRUE(r.U32(offset));
    EXPECT_EQ(std::vector<uint32_t>(offsets, offsets + 4), (std::vector<uint32_t>{0, 1800, 7200, 5400}));
    EXPECT_EQ(r.Remaining(), 0u);
}

// A game room of a contest names the contest (attribute 13) and its kind (attribute 12) beside its
// kind and mode; the aquarium, and a game room outside contests, do not.
TEST(LocalServerTest, AContestsGameRoomNamesItsContestAndKind)
{
    Scenario s;
    std::string error;
    const auto attrsOf = [&](int32_t kind) {
        const LobbyOutcome o = AnswerLobby(s, 0x1235, SearchBody({{1, kind}}, 5));
        std::map<uint32_t, int32_t> attrs;
        if (o.replies.size() != 1)
            return attrs;
        int32_t result = -1;
        std::vector<RoomProperty> rooms;
        uint32_t tag = 0;
        EXPECT_TRUE(ReadAsClient(o.replies[0], [&](INetPacket& p) { p >> result >> rooms >> tag; }));
        if (rooms.size() == 1)
            for (const auto& [key, value] : rooms[0].m_attrs)
                attrs[key] = value.m_int;
        return attrs;
    };
    EXPECT_EQ(attrsOf(2), (std::map<uint32_t, int32_t>{{1, 2}, {2, 5}}));
    ASSERT_TRUE(s.SetLine("rooms.contest = 101", error)) << error;
    ASSERT_TRUE(s.SetLine("rooms.contest_kind = 3", error)) << error;
    EXPECT_EQ(attrsOf(2), (std::map<uint32_t, int32_t>{{1, 2}, {2, 5}, {12, 3}, {13, 101}}));
    EXPECT_EQ(attrsOf(1), (std::map<uint32_t, int32_t>{{1, 1}}));
}

// The hall's searches (tag 100) list the scenario's other rooms of the kind asked for, as the
// client reads them, after the game room; other searches and malformed entries leave them out.
TEST(LocalServerTest, HallSearchesListTheScenariosRoomsOfTheirKind)
{
    Scenario s;
    std::string error;
    ASSERT_TRUE(s.SetLine("rooms.hall = 81/2/9/4/4/0,82/2/16/4/1/32,bad,83/4/5/8/2/0,0/2/9/4/1/0", error)) << error;
    ASSERT_TRUE(s.SetLine("rooms.difficulty = 2", error)) << error;
    const auto listed = [&](int32_t kind, uint32_t tag) {
        std::vector<RoomProperty> rooms;
        const LobbyOutcome o = AnswerLobby(s, 0x1235, SearchBody({{1, kind}}, tag));
        int32_t result = -1;
        uint32_t replyTag = 0;
        EXPECT_EQ(o.replies.size(), 1u);
        if (o.replies.size() == 1) {
            EXPECT_TRUE(ReadAsClient(o.replies[0], [&](INetPacket& p) { p >> result >> rooms >> replyTag; }));
        }
        EXPECT_EQ(replyTag, tag);
        return rooms;
    };
    const std::vector<RoomProperty> ordinary = listed(2, 100);
    ASSERT_EQ(ordinary.size(), 3u);
    EXPECT_EQ(ordinary[0].m_roomId, 80u);
    EXPECT_EQ(ordinary[0].m_attrs.at(7).m_int, 2) << "the game room's difficulty";
    EXPECT_EQ(ordinary[1].m_roomId, 81u);
    EXPECT_EQ(ordinary[1].m_num1, 4);
    EXPECT_EQ(ordinary[1].m_num2, 4);
    EXPECT_EQ(ordinary[1].m_attrs.at(2).m_int, 9);
    EXPECT_EQ(ordinary[2].m_flags, 32u);
    const std::vector<RoomProperty> contests = listed(4, 100);
    ASSERT_EQ(contests.size(), 1u);
    EXPECT_EQ(contests[0].m_roomId, 83u);
    EXPECT_EQ(contests[0].m_attrs.at(1).m_int, 4);
    EXPECT_EQ(listed(2, 0).size(), 1u) << "a search of the mode screen";
}

// The friends' room search locates the friends asked for whom the scenario puts in a room it has
// (the game room or a hall room), as the client reads the locations; the tag comes back.
TEST(LocalServerTest, TheFriendsRoomSearchLocatesThePlacedFriends)
{
    Scenario s;
    std::string error;
    ASSERT_TRUE(s.SetLine("rooms.hall = 81/2/9/4/3/0", error)) << error;
    ASSERT_TRUE(s.SetLine("rooms.friends = 10002/80/Coral,10003/81/Pearl,10004/999/Ghost,bad,10006/81/Shelly", error))
        << error;
    authoring::LobbyBody ask;
    ask.U32(4).UserId("10002").UserId("10003").UserId("10004").UserId("10005").U32(100).U8(1);
    const LobbyOutcome o = AnswerLobby(s, 0x1236, ask.bytes());
    EXPECT_EQ(o.name, "CL_SEARCH_ROOM_BY_FRIEND");
    ASSERT_EQ(o.replies.size(), 1u);
    EXPECT_EQ(o.replies[0].opcode, 0x2136);
    int32_t result = -1;
    std::vector<UserLocation> located;
    uint32_t tag = 0;
    ASSERT_TRUE(ReadAsClient(o.replies[0], [&](INetPacket& p) { p >> result >> located >> tag; }));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(tag, 100u);
    ASSERT_EQ(located.size(), 2u) << "10004's room is not there, 10005 is in none, 10006 was not asked for";
    EXPECT_EQ(located[0].m_userId, _UserId("10002"));
    EXPECT_EQ(located[0].m_text, "Coral");
    EXPECT_EQ(located[0].m_room.m_roomId, 80u);
    EXPECT_EQ(located[0].m_room.m_attrs.at(1).m_int, 2);
    EXPECT_EQ(located[1].m_text, "Pearl");
    EXPECT_EQ(located[1].m_room.m_roomId, 81u);
    EXPECT_EQ(located[1].m_room.m_attrs.at(2).m_int, 9);
    EXPECT_EQ(located[1].m_room.m_num1, 4) << "capacity";
    EXPECT_EQ(located[1].m_room.m_num2, 3) << "players";

    EXPECT_TRUE(AnswerLobby(s, 0x1236, authoring::LobbyBody().U32(3).UserId("10002").bytes()).malformed);
    EXPECT_TRUE(AnswerLobby(s, 0x1236, authoring::LobbyBody().U32(100000).bytes()).malformed);
}

// A user-info request is answered for the users the scenario knows (an opponent, a scripted user,
// the caller himself) with his name, online; an unknown id gets no answer.
TEST(LocalServerTest, AUserInfoRequestNamesTheUsersTheScenarioKnows)
{
    Scenario s;
    std::string error;
    ASSERT_TRUE(s.SetLine("matching.opponents = 10002:Coral:1480,10003:Pearl:1510", error)) << error;
    ASSERT_TRUE(s.SetLine("lobby.users = reefy:10007:Reefy,other:10008:Shelly", error)) << error;
    LobbyUser caller{"diver", 1001, "10001", "Diver"};
    const LobbyDirectory nobody = [](const std::string&) -> const LobbyUser* { return nullptr; };
    const struct {
        const char* id;
        const char* name; // null: no answer
    } cases[] = {
        {"10003", "Pearl"}, {"10008", "Shelly"}, {"10001", "Diver"}, {"10009", nullptr}, {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const LobbyOutcome o =
            AnswerLobby(s, caller, nobody, 0x1281, authoring::LobbyBody().UserId(c.id).bytes());
        EXPECT_EQ(o.name, "CL_GET_USER_INFO");
        EXPECT_FALSE(o.malformed);
        if (!c.name) {
            EXPECT_TRUE(o.replies.empty());
            continue;
        }
        ASSERT_EQ(o.replies.size(), 1u);
        EXPECT_EQ(o.replies[0].opcode, 0x2181);
        int32_t result = -1;
        uint32_t word1 = 1, word2 = 1;
        UserInfo_V2 info;
        ASSERT_TRUE(ReadAsClient(o.replies[0], [&](INetPacket& p) { p >> result >> word1 >> word2 >> info; }));
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(info.m_userId == _UserId(c.id));
        EXPECT_STREQ(info.m_name.c_str(), c.name);
        EXPECT_EQ(info.m_state & UserInfo_V2::STATE_ONLINE, UserInfo_V2::STATE_ONLINE);
    }
    const std::vector<uint8_t> asked = authoring::LobbyBody().UserId("10002").bytes();
    const LobbyOutcome cut =
        AnswerLobby(s, caller, nobody, 0x1281, std::vector<uint8_t>(asked.begin(), asked.end() - 1));
    EXPECT_TRUE(cut.malformed);
    EXPECT_TRUE(cut.replies.empty());
}
// A draw that wins charges its price: gold or reefgems by the type's money, an ultimate level's
// retry its retry price in reefgems; a draw paid with the substitute and a failed one cost nothing.
TEST(LocalServerLotteryTest, AWonDrawChargesItsPrice)
{
    using authoring::LobbyBody;
    Scenario s;
    std::string error;
    ASSERT_TRUE(s.SetLine("game.gold = 100", error));
    ASSERT_TRUE(s.SetLine("lottery.types = 1:6:1101,2:15:1102,2:7:0", error));
    ASSERT_TRUE(s.SetLine("lottery.ultimate = 1:20:0:0:1101:10,1:30:316:1102:1103:0", error));
    GameClient client;
    client.userId = "10001";
    const struct {
        const char* name;
        int32_t type;
        uint8_t retry, substitute;
        int64_t goldSpent, reefgemsSpent;
        uint32_t prize;
    } cases[] = {
        {"gold", 1, 0, 0, 15, 0, 1102},
        {"reefgem", 0, 0, 0, 15, 6, 1101},
        {"substitute", 1, 0, 1, 15, 6, 1102},
        {"no prize", 2, 0, 0, 15, 6, 0},
        {"ultimate level", 3, 0, 0, 15, 26, 1101},
        {"its retry", 3, 1, 0, 15, 36, 1101},
        {"second level", 4, 0, 0, 15, 66, 1103},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LobbyOutcome o =
            AnswerGame(s, client, 114, LobbyBody().I32(0).I32(c.type).U8(c.retry).U8(c.substitute).bytes());
        ASSERT_FALSE(o.replies.empty());
        EXPECT_EQ(client.goldSpent, c.goldSpent);
        EXPECT_EQ(client.reefgemsSpent, c.reefgemsSpent);
        const std::vector<uint8_t>& reply = o.replies.back().body;
        ASSERT_FALSE(reply.empty());
        EXPECT_EQ(reply[0] != 0, c.prize != 0);
        if (c.prize != 0) {
            LobbyBody record;
            ASSERT_TRUE(WriteStoreRecord(s, c.prize, record));
            const std::vector<uint8_t> bytes = record.bytes();
            EXPECT_NE(std::search(reply.begin(), reply.end(), bytes.begin(), bytes.end()),
                      reply.end())
                << "the won prize's record";
        }
    }
}
// A type's ready free draw costs nothing and is followed by the free draws after it, in which it
// is no longer ready; the next draw of that type is paid.
TEST(LocalServerLotteryTest, AReadyFreeDrawIsFreeOnce)
{
    using authoring::LobbyBody;
    Scenario s;
    std::string error;
    ASSERT_TRUE(s.SetLine("game.gold = 100", error));
    ASSERT_TRUE(s.SetLine("lottery.types = 1:6:1101,2:15:1102,1:7:0,2:7:1103", error));
    ASSERT_TRUE(s.SetLine("lottery.free = 3:0:0:1", error));
    GameClient client;
    client.userId = "10001";
    const auto readyOf = [](const std::vector<uint8_t>& body) {
        // count, then type, version, next time (8 bytes), ready
        return body.size() > 20 ? int(body[20]) : -1;
    };
    const LobbyOutcome asked = AnswerGame(s, client, 231, {});
    ASSERT_EQ(asked.replies.size(), 1u);
    EXPECT_EQ(readyOf(asked.replies[0].body), 1);
    const struct {
        const char* name;
        int64_t goldSpent;
        bool freeInfo;
    } cases[] = {{"the free draw", 0, true}, {"the next one", 7, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LobbyOutcome o = AnswerGame(s, client, 114, LobbyBody().I32(0).I32(3).U8(0).U8(0).bytes());
        EXPECT_EQ(client.goldSpent, c.goldSpent);
        ASSERT_FALSE(o.replies.empty());
        EXPECT_EQ(o.replies.back().opcode == 232, c.freeInfo);
        if (c.freeInfo) {
            EXPECT_EQ(readyOf(o.replies.back().body), 0);
        }
    }
    const LobbyOutcome after = AnswerGame(s, client, 231, {});
    ASSERT_EQ(after.replies.size(), 1u);
    EXPECT_EQ(readyOf(after.replies[0].body), 0) << "used until a day later";
}
}  // namespace test_LocalServerTest
}  // namespace
