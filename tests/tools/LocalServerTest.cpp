// The local server's parts: the scenario, the HTTP request reader and answers, the lobby
// answers. The whole server against the real client runs in the end-to-end tests.
#include "local_server/HttpAnswers.h"
#include "local_server/HttpRequestReader.h"
#include "local_server/LobbyAnswers.h"
#include "local_server/LocalServer.h"
#include "local_server/Scenario.h"

#include "authoring/LobbyBody.h"

#include <gtest/gtest.h>

#include <json/reader.h>
#include <json/value.h>

using namespace localserver;

namespace {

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
    ServerAddress a{"127.0.0.9", 4000, 4001};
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

    ask.path = "/nothing";
    EXPECT_EQ(AnswerHttp(s, a, ask).status, 404);
}

std::vector<uint8_t> Bytes(const authoring::LobbyBody& b)
{
    return b.bytes();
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

TEST(LocalServerTest, OnlyLoopbackAddressesAreServed)
{
    for (const char* host : {"127.0.0.1", "127.1.2.3", "127.255.255.255"})
        EXPECT_TRUE(IsLoopbackAddress(host)) << host;
    for (const char* host : {"0.0.0.0", "10.0.0.1", "128.0.0.1", "localhost", "", "::1", "127.0.0.1 "})
        EXPECT_FALSE(IsLoopbackAddress(host)) << host;
}

} // namespace
