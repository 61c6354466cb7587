// The portal's flower answers: six offers, and a send answered as the scenario says (a level
// refusal naming the level that may send).
#include "local_server/HttpAnswers.h"
#include "local_server/Scenario.h"

#include <gtest/gtest.h>

#include <json/reader.h>
#include <json/value.h>

#include <string>

namespace {
namespace test_LocalServerFlowers {

using namespace localserver;

Json::Value Ask(const Scenario& s, const char* query, const char* body)
{
    ServerAddress a{.host = "127.0.0.9", .httpPort = 4000, .lobbyPort = 4001};
    HttpAsk ask;
    ask.path = "/plus/api/flower.php";
    ask.query = query;
    ask.body = body;
    Json::Value v;
    Json::Reader reader;
    EXPECT_TRUE(reader.parse(AnswerHttp(s, a, ask).body, v));
    return v;
}

TEST(LocalServerFlowers, OffersSixKindsInEveryCurrency)
{
    Scenario s;
    const Json::Value v = Ask(s, "action=get_flower_list", "");
    EXPECT_EQ(0, v["result"].asInt());
    ASSERT_EQ(6u, v["data"].size());
    bool types[3] = {};
    for (const Json::Value& offer : v["data"]) {
        EXPECT_FALSE(offer["id"].asString().empty());
        EXPECT_GT(offer["price"].asInt(), 0);
        const int type = offer["money_type"].asInt();
        ASSERT_TRUE(type >= 0 && type <= 2);
        types[type] = true;
    }
    EXPECT_TRUE(types[0] && types[1] && types[2]);
}

TEST(LocalServerFlowers, ASendIsAnsweredAsTheScenarioSays)
{
    struct Case {
        const char* lines; // scenario lines, or ""
        int result;
        int levelLimit; // -1: no level in the answer
    };
    const Case cases[] = {
        {"", 0, -1},
        {"portal.flower_result = 20501", 20501, -1},
        {"portal.flower_result = 20502", 20502, 10},
        {"portal.flower_result = 20502\nportal.flower_level_limit = 25", 20502, 25},
        {"portal.flower_result = 7", 7, -1},
    };
    for (const Case& c : cases) {
        Scenario s;
        std::string error;
        std::string lines = c.lines;
        for (size_t at = 0; !lines.empty();) {
            const size_t end = lines.find('\n', at);
            ASSERT_TRUE(s.SetLine(lines.substr(at, end - at), error)) << error;
            if (end == std::string::npos)
                break;
            at = end + 1;
        }
        const Json::Value v = Ask(s, "", "action=send_flower&target_uid=20002&flower_id=1");
        EXPECT_EQ(c.result, v["result"].asInt()) << c.lines;
        if (c.levelLimit >= 0)
            EXPECT_EQ(c.levelLimit, v["data"]["level_limit"].asInt()) << c.lines;
        else
            EXPECT_FALSE(v["data"].isMember("level_limit")) << c.lines;
    }
}

} // namespace test_LocalServerFlowers
} // namespace
