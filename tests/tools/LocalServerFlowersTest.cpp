// The portal's flower answers: six offers, the flower record with the scenario's givers, and a
// send answered as the scenario says (a level refusal naming the level that may send).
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

// The flower record's givers come from the scenario's lists; an entry without its three fields
// is left out rather than sent half read.
TEST(LocalServerFlowers, TheFlowerRecordListsTheScenariosGivers)
{
    struct Case {
        const char* line; // a scenario line, or ""
        const char* list; // "main_givers" or "recent_givers"
        const char* expected; // "uid:nickname:count" of each giver, comma-separated
    };
    const Case cases[] = {
        {"", "main_givers", "21001:Marina:12,21002:Finn:9"},
        {"", "recent_givers", "21003:Shelly:3,21001:Marina:2,21002:Finn:1"},
        {"portal.flower_main_givers = ", "main_givers", ""},
        {"portal.flower_main_givers = 7:Coral:4,:Nobody:1,8::2,9:Reed,10:Pearl:x", "main_givers", "7:Coral:4,10:Pearl:0"},
    };
    for (const Case& c : cases) {
        Scenario s;
        std::string error;
        if (*c.line)
            ASSERT_TRUE(s.SetLine(c.line, error)) << error;
        const Json::Value v = Ask(s, "action=get_flower_info&target_uid=7", "");
        EXPECT_EQ(21, v["data"]["count"].asInt());
        EXPECT_EQ(6, v["data"]["count_in_this_week"].asInt());
        std::string givers;
        for (const Json::Value& g : v["data"][c.list])
            givers += (givers.empty() ? "" : ",") + g["uid"].asString() + ":" + g["nickname"].asString() + ":" +
                      std::to_string(g["count"].asInt());
        EXPECT_EQ(c.expected, givers) << c.line;
    }
}

} // namespace test_LocalServerFlowers
} // namespace
