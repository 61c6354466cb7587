// The local server logs the hero's reports of a match with their fields and answers none; a
// report cut short, or longer than its fields, is malformed.
#include "local_server/GameServerAnswers.h"
#include "local_server/HeroReports.h"
#include "local_server/Scenario.h"

#include "authoring/LobbyBody.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using authoring::LobbyBody;

constexpr int64_t kReportingHero = 0x480A00000005LL;

LobbyBody& ReportFloats(LobbyBody& b, std::initializer_list<float> values)
{
    for (float v : values)
        b.Raw(&v, 4);
    return b;
}

struct ReportCase {
    uint16_t code;
    std::vector<uint8_t> body;
    const char* name;
    std::string fields; // a part of the logged fields
};

std::vector<ReportCase> ReportCases()
{
    LobbyBody landing;
    ReportFloats(landing.I64(kReportingHero), {1, 2, 3, 0.5f, 0}).U8(0);
    LobbyBody move;
    ReportFloats(move.U8(1), {1, 2, 3, 0, 0, 1, 10}).U8(0);
    LobbyBody item;
    ReportFloats(item.I64(kReportingHero).I32(7), {1, 2, 3, 1, 1, 1, 0, 0, 1}).I32(0);
    const std::string heroField = "unit=" + std::to_string(kReportingHero);
    return {
        {340, landing.bytes(), "PLAYER_LANDING", heroField + " x=1.000000 y=2.000000 z=3.000000 yaw=0.500000"},
        {2375, move.bytes(), "UNIT_MOVE", "moving=1 x=1.000000"},
        {2392, item.bytes(), "USE_GAME_ITEM", heroField + " item=7 x=1.000000"},
        {2401, LobbyBody().I64(kReportingHero).I32(3).bytes(), "EXPRESSION", "expression=3"},
        {2403, LobbyBody().I64(9).bytes(), "HIT_UNBEATABLE_UNIT", "unit=9"},
        {2424, LobbyBody().I64(kReportingHero).I64(9).bytes(), "RESCUE_PLAYER", "teammate=9"},
        {2386, LobbyBody().U8(0).bytes(), "CAN_REBORN", "now=0"},
    };
}

TEST(HeroReportsTest, ReportsAreLoggedWithTheirFieldsAndGetNoAnswer)
{
    const localserver::Scenario scenario;
    for (const ReportCase& c : ReportCases()) {
        localserver::GameClient client;
        const localserver::LobbyOutcome o = localserver::AnswerGame(scenario, client, c.code, c.body);
        EXPECT_EQ(c.name, o.name) << c.code;
        EXPECT_FALSE(o.malformed) << c.code;
        EXPECT_NE(o.fields.find(c.fields), std::string::npos) << c.code << ": " << o.fields;
        EXPECT_TRUE(o.replies.empty()) << c.code;
    }
}

TEST(HeroReportsTest, CutOrOverlongReportsAreMalformed)
{
    for (const ReportCase& c : ReportCases()) {
        std::vector<uint8_t> cut(c.body.begin(), c.body.end() - 1);
        EXPECT_TRUE(localserver::AnswerHeroReport(c.code, cut).malformed) << c.code;
        std::vector<uint8_t> longer = c.body;
        longer.push_back(0);
        // The landing record's moving flag is its own length: a 1 there would read on.
        EXPECT_TRUE(localserver::AnswerHeroReport(c.code, longer).malformed) << c.code;
    }
    EXPECT_EQ("unknown", localserver::AnswerHeroReport(2383, {}).name);
}

// The end of a local teleport has no fields: a byte more is malformed.
TEST(HeroReportsTest, TheEndOfALocalTeleportIsBare)
{
    EXPECT_EQ("EXIT_LOCAL_TELEPORT", localserver::AnswerHeroReport(2389, {}).name);
    EXPECT_FALSE(localserver::AnswerHeroReport(2389, {}).malformed);
    EXPECT_TRUE(localserver::AnswerHeroReport(2389, {0}).malformed);
}

} // namespace
