// The pair-mode settlement on a match movie of its clips: the reveal on its beat (a solo mode
// skipping the partners), the level bar through its level-ups, the count-down's end, the rank line
// of a tower match, the teaching mode's buttons and the photo's score.
#include "Game/menu/DlgPairmodeResult.h"

#include "Game/Network/GameSessionGlobals.h"
#include "Game/menu/MenuLGM.h"
#include "fplayer/src/fplayer/root.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/MatchEndFixture.h"
#include "vkrn_client/GuildCache.h"
#include "vkrn_client/GuildRecords.h"
#include "vkrn_client/User.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pair_result_test {

const std::string kRes = "modulesettlement01";
constexpr int kBarFrames = 11;
constexpr int kStarFrames = 4;

std::string PairResultMovie()
{
    testkit::ClipTreeMovie m("IGM");
    const std::string r = kRes;
    m.Box(r, 0, 0, 960, 640);
    for (const char* text : {"txtsettlement", "txtsettlementname", "txtrank", "txtrank01", "txtscore",
                             "txtsettlementscoreinfo", "txtsettlementscoreinfo01", "txtscore03", "txtnewscore",
                             "txtgold", "txtgold01", "txtsettlementgoldinfo", "txtsettlementgoldinfo01", "txtexp",
                             "txtexp01", "txtsettlementEXPinfo", "txtsettlementEXPinfo01", "txtnowlv", "txtaddlv",
                             "txtscore01", "txtscore02"})
        m.Text(r + "." + text, 100, 100);
    for (int k = 1; k <= 2; ++k) {
        const std::string head = r + ".bghead0" + std::to_string(k);
        m.Box(head, 100 * k, 200, 100 * k + 80, 280).Box(head + ".displaycallback", 100 * k, 200, 100 * k + 60, 260);
        m.Text(head + ".txtname", 100 * k, 285).Box(head + ".bgvip", 100 * k + 60, 200, 100 * k + 80, 220);
    }
    m.Box(r + ".bghead", 400, 200, 480, 280).Box(r + ".bghead.displaycallbackicon", 400, 200, 460, 260);
    m.Box(r + ".bghead.bgvip", 460, 200, 480, 220);
    for (const char* box : {"bggold", "bglv", "animtwoexp", "animtwogold", "animtwogold_guild", "animtwoexp_guild",
                            "animsuccess", "animlost", "animepoppers", "bgtop"})
        m.Box(r + "." + box, 500, 300, 560, 340);
    m.Box(r + ".animlv", 100, 500, 500, 520).Timeline(r + ".animlv", kBarFrames);
    m.Box(r + ".animlvup", 100, 460, 500, 480).Timeline(r + ".animlvup", kBarFrames);
    for (int i = 1; i <= 3; ++i)
        for (const char* star : {"bgstar01", "bgstar02"}) {
            const std::string path = r + ".animetstar0" + std::to_string(i) + "." + star;
            m.Box(path, 600 + 40 * i, 100, 630 + 40 * i, 130).Timeline(path, kStarFrames);
        }
    for (int b = 1; b <= 3; ++b) {
        const std::string button = r + ".btnnextgame0" + std::to_string(b);
        m.Box(button, 100 + 200 * b, 560, 260 + 200 * b, 620).Box(button + ".bg", 100 + 200 * b, 560, 260 + 200 * b, 620, 4);
        m.Text(button + ".txtnextgame", 110 + 200 * b, 580);
    }
    m.Box(r + ".btncamera", 880, 20, 940, 80, 2).Box(r + ".bgtime", 800, 20, 870, 60).Text(r + ".bgtime.txttime", 810, 30);
    return m.Bytes();
}

class DlgPairmodeResultTest : public testkit::MatchEndFixture {
protected:
    DlgPairmodeResultTest() : MatchEndFixture({{174, "Rank"}, {1005, "Rank %d"}, {1006, "Lost"}}) {}
    void SetUp() override
    {
        SetUpMatchEnd(PairResultMovie());
        savedHall = g_bToGameHallDirectly;
        result = MatchDlg<DlgPairmodeResult>(IGM::DLG_PAIRMODE_RESULT);
        ASSERT_NE(nullptr, result);
    }
    void TearDown() override
    {
        g_bToGameHallDirectly = savedHall;
        MatchEndFixture::TearDown();
    }
    // The hero's level and experience now, and the level saved at the game over.
    void Levels(int savedLevel, int savedExp, int level, int exp, int next)
    {
        self->m_lastExp[2] = savedLevel;
        self->m_lastExp[0] = savedExp;
        hero->SetU32Value(3, uint32_t(level));
        hero->SetU32Value(70, uint32_t(exp));
        hero->SetU32Value(72, uint32_t(next));
    }
    // Updates of dt with the movie playing along; the steps entered and the sounds played.
    void Run(int ms, std::vector<int>* steps = nullptr, std::vector<int>* played = nullptr, int dt = 50)
    {
        for (int t = 0; t < ms; t += dt) {
            igm->GetMovie()->GetRoot()->advance(float(dt) / 1000.0f);
            result->Update(dt);
            if (steps && (steps->empty() || steps->back() != result->GetStep()))
                steps->push_back(result->GetStep());
            for (int index : testkit::UiSoundTable::TakeQueued())
                if (played)
                    played->push_back(index);
        }
    }
    std::string Star(int i)
    {
        return kRes + ".animetstar0" + std::to_string(i / 2 + 1) + (i % 2 == 0 ? ".bgstar01" : ".bgstar02");
    }

    DlgPairmodeResult* result = nullptr;
    bool savedHall = false;
};

// A solo mode goes 1, 4, 5, 6, 7, 8 without partners; stars 2 and 3 play when leaving step 1 and
// stars 4 and 5 when leaving step 4.
TEST_F(DlgPairmodeResultTest, ASoloModeSkipsThePartners)
{
    game->SetGameModeID(8);
    Levels(5, 50, 5, 50, 100);
    game->m_auraOwned[4] = true; // double gold, without double experience
    result->Show(true);
    std::vector<int> steps;
    Run(60, &steps);
    EXPECT_EQ(1, result->GetStep());
    EXPECT_TRUE(Visible(Star(0)) && Visible(Star(1))) << "the first stars play on leaving step 0";
    Run(800, &steps);
    EXPECT_EQ(4, result->GetStep());
    EXPECT_TRUE(Visible(Star(2)) && Visible(Star(3)));
    EXPECT_FALSE(Visible(Star(4)));
    Run(850, &steps);
    EXPECT_EQ(5, result->GetStep());
    EXPECT_TRUE(Visible(Star(4)) && Visible(Star(5)));
    EXPECT_TRUE(Visible(kRes + ".animtwogold"));
    EXPECT_FALSE(Visible(kRes + ".animtwoexp"));
    Run(6000, &steps);
    EXPECT_EQ((std::vector<int>{1, 4, 5, 6, 7, 8, 9}), steps);
    EXPECT_FALSE(Visible(kRes + ".bghead01"));
    EXPECT_TRUE(Visible(kRes + ".btnnextgame01"));
    Run(2000, &steps);
    EXPECT_EQ(9, result->GetStep()) << "the sequence rests at step 9";
    game->m_auraOwned[4] = false;
}

// Two levels above the saved level: the bar runs to its end twice, each time with the level-up
// and its sound, then fills to the new experience.
TEST_F(DlgPairmodeResultTest, TwoLevelUpsRunTheBarTwice)
{
    game->SetGameModeID(8);
    Levels(5, 80, 7, 50, 100);
    result->Show(true);
    EXPECT_EQ(8, Frame(kRes + ".animlv")) << "saved 80 of 100 on 11 frames";
    std::vector<int> played;
    std::vector<std::string> levels{Text(kRes + ".txtnowlv")};
    for (int t = 0; t < 20000 && result->GetStep() < 8; t += 50) {
        Run(50, nullptr, &played);
        const std::string now = Text(kRes + ".txtnowlv");
        if (levels.back() != now)
            levels.push_back(now);
    }
    EXPECT_EQ((std::vector<std::string>{"5", "6", "7"}), levels);
    EXPECT_EQ(2, std::count(played.begin(), played.end(), 74));
    EXPECT_EQ(8, result->GetStep());
    EXPECT_GE(Frame(kRes + ".animlv"), 3) << "about half of 100 on 11 frames";
    EXPECT_LE(Frame(kRes + ".animlv"), 5);
}

// An experience to the next level of 0 leaves the bar on its last frame; a saved level above the
// hero's runs no bar.
TEST_F(DlgPairmodeResultTest, ABarWithoutAWholeRestsOnItsLastFrame)
{
    game->SetGameModeID(8);
    Levels(9, 80, 7, 50, 0);
    result->Show(true);
    EXPECT_EQ(kBarFrames - 1, Frame(kRes + ".animlv"));
    std::vector<int> played;
    Run(12000, nullptr, &played);
    EXPECT_GE(result->GetStep(), 8);
    EXPECT_EQ(0, std::count(played.begin(), played.end(), 74));
}

// The seconds left show down to D = -999 ms as "0"; from -1,000 ms the text stays.
TEST_F(DlgPairmodeResultTest, TheCountDownEndsAtMinusOneSecond)
{
    game->SetGameModeID(8);
    result->Show(true);
    Run(12000);
    ASSERT_GE(result->GetStep(), 8);
    const struct {
        int since;
        const char* text;
    } rows[] = {{25000, "5"}, {30999, "0"}, {31000, "0"}, {29000, "1"}, {31000, "1"}};
    for (const auto& r : rows) {
        Ground().m_sinceGameOver = r.since;
        result->Update(16);
        EXPECT_EQ(r.text, Text(kRes + ".bgtime.txttime")) << r.since;
    }
}

// A tower match's rank line: the place when the second value reaches the first, else text 1006;
// other modes show text 174.
TEST_F(DlgPairmodeResultTest, TheRankLineOfATowerMatch)
{
    const struct {
        int mode, first, second;
        const char* text;
    } rows[] = {{23, 5, 7, "Rank 4"}, {23, 5, 3, "Lost"}, {8, 5, 3, "Rank"}};
    for (const auto& r : rows) {
        game->SetGameModeID(r.mode);
        Ground().m_towerInfo[0] = r.first;
        Ground().m_towerInfo[1] = r.second;
        result->_InitText();
        EXPECT_EQ(r.text, Text(kRes + ".txtrank")) << r.mode << " " << r.second;
    }
}

// In the teaching mode the hall and play-on buttons ignore presses and clicks; the leave button
// still asks to leave.
TEST_F(DlgPairmodeResultTest, TheTeachingModeIgnoresTheHallAndPlayOn)
{
    game->SetGameModeID(9);
    g_bToGameHallDirectly = false;
    result->Show(true);
    RoradeVO::Cursor cursor{};
    for (const char* button : {"btnnextgame02", "btnnextgame03"}) {
        const std::string path = kRes + "." + button;
        EXPECT_FALSE(result->onPressed(nullptr, Clip(path), 0, cursor)) << button;
        result->onClicked(nullptr, Clip(path), 0, cursor);
        EXPECT_TRUE(result->IsShow()) << button;
    }
    EXPECT_FALSE(g_bToGameHallDirectly);
    EXPECT_TRUE(result->onPressed(nullptr, Clip(kRes + ".btnnextgame01"), 0, cursor));
    EXPECT_EQ(1, Frame(kRes + ".btnnextgame01.bg"));
    result->onClicked(nullptr, Clip(kRes + ".btnnextgame01"), 0, cursor);
    EXPECT_FALSE(result->IsShow());
}

// A pair board fills the two partner slots with the members' scores and names, the third row none;
// the photo's score is the own side's first counter.
TEST_F(DlgPairmodeResultTest, APairBoardFillsTwoSlotsAndThePhotoTakesTheSidesScore)
{
    game->SetGameModeID(11);
    AddRow(22, 1, 1500, "Me");
    AddRow(23, 1, 700, "Mate");
    AddRow(24, 0, 900, "Third");
    Ground().m_seatValues[1] = 2200;
    result->Show(true);
    EXPECT_TRUE(result->GetPartner(0).shown);
    EXPECT_TRUE(result->GetPartner(1).shown);
    EXPECT_EQ("1,500", Text(kRes + ".txtscore01"));
    EXPECT_EQ("700", Text(kRes + ".txtscore02"));
    RoradeVO::Cursor cursor{};
    result->onClicked(nullptr, Clip(kRes + ".btncamera"), 0, cursor);
    EXPECT_EQ(2200, result->GetShareScore());
}

// The guild's skills up to its level mark the bonuses: kind 11 gold, kind 8 experience; a skill
// above the guild's level marks nothing.
TEST_F(DlgPairmodeResultTest, TheGuildSkillsMarkTheBonuses)
{
    struct Case {
        int guildLevel;
        bool gold, exp;
    } cases[] = {{1, true, false}, {4, true, true}, {0, false, false}};
    for (const Case& c : cases) {
        vkrn::GuildCacheManager::newInstance();
        GUILD guild;
        guild.id = 55;
        guild.values[0] = c.guildLevel;
        vkrn::GuildCacheManager::instance()->UpdateGuild(guild);
        session->m_client.GetCurUser().SetGuildId(55);
        game->m_guildSkills = {{1, 11}, {3, 8}, {1, 5}};
        for (const char* mark : {"animtwogold_guild", "animtwoexp_guild"})
            Clip(kRes + "." + mark)->m_visible = false;
        result->UpdateGoldAndExp();
        EXPECT_EQ(c.gold, Clip(kRes + ".animtwogold_guild")->m_visible) << c.guildLevel;
        EXPECT_EQ(c.exp, Clip(kRes + ".animtwoexp_guild")->m_visible) << c.guildLevel;
        session->m_client.GetCurUser().SetGuildId(0);
        testkit::DropSingleton<vkrn::GuildCacheManager>();
    }
}

} // namespace pair_result_test
