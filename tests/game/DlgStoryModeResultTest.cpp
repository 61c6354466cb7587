// The story level's result on a match movie of its clips: the score lines and stars of a won level
// in turn with their sounds, a lost level straight at the experience bar, the bar's level-ups, the
// reward groups by count, a shop item's preview waited for at most 3 s, and the leave button.
#include "Game/menu/DlgStoryModeResult.h"

#include "Game/data/WorldRows.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/menu/MenuLGM.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "fplayer/src/fplayer/root.h"
#include "support/ClipTreeMovie.h"
#include "support/MatchEndFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace story_result_test {

const std::string kRes = "moduleSinglesettle";
constexpr int kBarFrames = 11;
constexpr int kStory = 1;

std::string StoryResultMovie()
{
    testkit::ClipTreeMovie m("IGM");
    const std::string r = kRes;
    m.Box(r, 0, 0, 960, 640);
    m.Box(r + ".bgwingroup", 100, 100, 860, 300).Box(r + ".bglostgroup", 100, 100, 860, 300);
    for (const char* text : {"txtscore", "txtscore01", "txtgame01", "txtscore02", "txtgame02"})
        m.Text(r + ".bgwingroup." + text, 200, 150);
    m.Box(r + ".btnnext", 700, 560, 860, 620, 2).Text(r + ".btnnext.text", 720, 580);
    m.Box(r + ".bgplayer", 100, 320, 400, 360).Box(r + ".bgplayer.bgexp", 100, 320, 200, 360);
    m.Box(r + ".bgplayer.bgexpline", 100, 320, 400, 340).Timeline(r + ".bgplayer.bgexpline", kBarFrames);
    m.Box(r + ".displaycallback_fish", 100, 380, 200, 480);
    m.Box(r + ".bgplayer02", 220, 380, 500, 480).Box(r + ".bgplayer02.displaycallback_head", 220, 380, 280, 440);
    m.Text(r + ".bgplayer02.textlv", 300, 390).Text(r + ".bgplayer02.txtname", 300, 420);
    m.Box(r + ".bgfishexp", 520, 380, 620, 420).Text(r + ".bgfishexp.text", 530, 390);
    m.Box(r + ".bgexpline", 100, 500, 500, 520).Timeline(r + ".bgexpline", kBarFrames);
    for (int i = 1; i <= 3; ++i)
        m.Box(r + ".bgstargroup.bgstar0" + std::to_string(i), 300 + i * 80, 120, 360 + i * 80, 180, 2);
    for (int g = 1; g <= 4; ++g)
        for (int i = 1; i <= g; ++i) {
            const std::string slot = r + ".bgcallbackgroup0" + std::to_string(g) + ".bg0" + std::to_string(i);
            m.Box(slot + ".displaycallback", 100 + i * 120, 540, 200 + i * 120, 600).Text(slot + ".text", 100 + i * 120, 610);
        }
    m.Text(r + ".txtrewardtitle", 100, 520);
    return m.Bytes();
}

// The kit's reward kinds as the level's first reward columns hold them (kind 6: a store id).
using Rewards = std::map<int, std::string>;

class DlgStoryModeResultTest : public testkit::MatchEndFixture {
protected:
    DlgStoryModeResultTest() : MatchEndFixture({{2010, "Rewards"}, {2069, "Game"}, {2070, "Time"}}) {}
    void SetUp() override
    {
        SetUpMatchEnd(StoryResultMovie());
        DatabaseMgr::GetTable<GameLevel>(false, true);
        savedConvert = _i_remain_time_convert_score;
        savedModeChoice = g_bToGameModeDirectly;
        g_bToGameModeDirectly = false;
        result = MatchDlg<DlgStoryModeResult>(IGM::DLG_STORY_MODE_RESULT);
        ASSERT_NE(nullptr, result);
    }
    void TearDown() override
    {
        _i_remain_time_convert_score = savedConvert;
        g_bToGameModeDirectly = savedModeChoice;
        MatchEndFixture::TearDown();
        DatabaseMgr::GetTable<GameLevel>(false, true);
    }
    // The current story level: its first rewards, the stars earned and whether it was won.
    void Level(const Rewards& rewards, int stars, bool won)
    {
        GameLevelRecord row;
        row.id = 1001;
        row.Col(GameLevelRecord::COL_STORY_TYPE) = kStory;
        row.Col(GameLevelRecord::COL_SEQUENCE) = 1;
        row.Col(GameLevelRecord::COL_PARENT) = -1;
        for (const auto& [kind, value] : rewards)
            row.Text(GameLevelRecord::COL_REWARD_FIRST + kind) = value;
        DatabaseMgr::GetTable<GameLevel>(false)->AddEntry(&row);
        delete game->m_pGameLevelMgr;
        game->m_pGameLevelMgr = new GameLevelMgr();
        game->m_pGameLevelMgr->SetGameLevelStoryTypeAndIdx(kStory, 1);
        game->m_pGameLevelMgr->GetCurGameLevel()->starsObtained = uint32_t(stars);
        game->m_pGameLevelMgr->m_bLastLevelWon = won;
    }
    // The hero's level, experience and experience to the next level now, and as saved at the game over.
    void Levels(int savedLevel, int savedExp, int savedNext, int level, int exp, int next)
    {
        self->m_lastExp[2] = savedLevel;
        self->m_lastExp[0] = savedExp;
        self->m_lastExp[1] = savedNext;
        hero->SetU32Value(3, uint32_t(level));
        hero->SetU32Value(70, uint32_t(exp));
        hero->SetU32Value(72, uint32_t(next));
    }
    // Updates of dt with the movie playing along, each update's sounds stamped with its time.
    std::vector<std::pair<int, int>> Run(int ms, int dt = 50)
    {
        std::vector<std::pair<int, int>> played;
        for (int t = 0; t < ms; t += dt) {
            igm->GetMovie()->GetRoot()->advance(float(dt) / 1000.0f);
            result->Update(dt);
            for (int index : testkit::UiSoundTable::TakeQueued())
                played.push_back({t, index});
        }
        return played;
    }
    static std::vector<int> Sounds(const std::vector<std::pair<int, int>>& played)
    {
        std::vector<int> sounds;
        for (const auto& p : played)
            sounds.push_back(p.second);
        return sounds;
    }
    std::string Star(int i) { return kRes + ".bgstargroup.bgstar0" + std::to_string(i); }

    DlgStoryModeResult* result = nullptr;
    int savedConvert = 0;
    bool savedModeChoice = false;
};

// A won level shows its game score, the time bonus only when the match converts time left into
// score, the total, then its stars 400 ms apart with their sounds; an unearned star stays unlit.
TEST_F(DlgStoryModeResultTest, AWonLevelRevealsItsLinesThenItsStars)
{
    const struct {
        int convert, stars;
        std::vector<int> sounds;
        bool bonusShown;
    } rows[] = {
        {0, 2, {82, 8, 8, 75, 76}, false},
        {5, 3, {82, 8, 8, 8, 75, 76, 77}, true},
    };
    for (const auto& r : rows) {
        _i_remain_time_convert_score = r.convert;
        Level({{0, "100"}}, r.stars, true);
        Levels(5, 50, 100, 5, 50, 100);
        Ground().m_gameOverValue = 30;
        AddRow(22, 0, 130, "Finn", hero->GetGUID());
        testkit::UiSoundTable::TakeQueued();
        result->Show(true);
        EXPECT_TRUE(Visible(kRes + ".bgwingroup"));
        EXPECT_FALSE(b_story_mode_failed);
        EXPECT_EQ("130", Text(kRes + ".bgwingroup.txtscore"));
        EXPECT_EQ("100", Text(kRes + ".bgwingroup.txtscore01")) << "the game score is the total less the bonus";
        EXPECT_EQ("30", Text(kRes + ".bgwingroup.txtscore02"));
        EXPECT_EQ("Finn", Text(kRes + ".bgplayer02.txtname"));
        bool bonusSeen = false;
        std::vector<std::pair<int, int>> played;
        for (int t = 0; t < 8000 && result->GetStep() < 5; t += 50) {
            for (const auto& p : Run(50))
                played.push_back({t, p.second});
            bonusSeen = bonusSeen || Visible(kRes + ".bgwingroup.txtscore02");
        }
        EXPECT_EQ(r.sounds, Sounds(played)) << r.stars;
        EXPECT_EQ(r.bonusShown, bonusSeen) << r.convert;
        std::vector<int> starTimes;
        for (const auto& p : played)
            if (p.second >= 75 && p.second <= 77)
                starTimes.push_back(p.first);
        for (size_t i = 1; i < starTimes.size(); ++i) {
            EXPECT_GE(starTimes[i] - starTimes[i - 1], 400);
            EXPECT_LE(starTimes[i] - starTimes[i - 1], 450);
        }
        for (int i = 1; i <= 3; ++i) {
            EXPECT_TRUE(Visible(Star(i))) << i;
            EXPECT_EQ(i <= r.stars ? 0 : 1, Frame(Star(i))) << "star " << i << " of " << r.stars;
        }
        result->Show(false);
        Ground().m_scoreBoard.clear();
        DatabaseMgr::GetTable<GameLevel>(false, true);
    }
}

// A lost level shows the lost panel and begins at the experience bar: no lines, no stars (the
// movie shows them until the screen hides them), but the player's fish.
TEST_F(DlgStoryModeResultTest, ALostLevelBeginsAtTheExperienceBar)
{
    ASSERT_TRUE(Visible(Star(1)));
    Level({{0, "20"}}, 3, false);
    Levels(5, 50, 100, 5, 50, 100);
    testkit::UiSoundTable::TakeQueued();
    result->Show(true);
    EXPECT_TRUE(b_story_mode_failed);
    EXPECT_TRUE(Visible(kRes + ".bglostgroup"));
    EXPECT_FALSE(Visible(kRes + ".bgwingroup"));
    EXPECT_TRUE(Visible(kRes + ".displaycallback_fish"));
    EXPECT_EQ(5, result->GetStep());
    const std::vector<int> sounds = Sounds(Run(3000));
    EXPECT_EQ(std::vector<int>{}, sounds) << "no lines or stars";
    EXPECT_EQ(7, result->GetStep());
    EXPECT_TRUE(Visible(kRes + ".btnnext"));
    for (int i = 1; i <= 3; ++i)
        EXPECT_FALSE(Visible(Star(i))) << "star " << i;
}

// A hero whose level now stands below the one saved at the game over has no level to rise to:
// the bar goes to its experience and the leave button comes, the shown level never climbs.
TEST_F(DlgStoryModeResultTest, AHeroBelowItsSavedLevelStopsTheBarAtItsExperience)
{
    Level({}, 0, false);
    Levels(7, 80, 100, 5, 50, 100);
    result->Show(true);
    Run(20000);
    EXPECT_EQ(7, result->GetStep()) << "the bar kept rising towards a level that never comes";
    EXPECT_EQ("7", Text(kRes + ".bgplayer02.textlv"));
    EXPECT_TRUE(Visible(kRes + ".btnnext"));
}

// Two level-ups play the bar through twice, each with its sound and the next level; then the bar
// stops where the new experience fills it and the leave button comes a second later.
TEST_F(DlgStoryModeResultTest, TwoLevelUpsPlayTheBarTwice)
{
    Level({}, 0, false);
    Levels(5, 80, 100, 7, 50, 100);
    result->Show(true);
    EXPECT_EQ(8, Frame(kRes + ".bgexpline")) << "saved 80 of 100 on 11 frames";
    EXPECT_EQ("5", Text(kRes + ".bgplayer02.textlv"));
    std::vector<std::string> levels;
    std::vector<int> sounds;
    for (int t = 0; t < 20000 && result->GetStep() == 5; t += 50) {
        for (int s : Sounds(Run(50)))
            sounds.push_back(s);
        const std::string now = Text(kRes + ".bgplayer02.textlv");
        if (levels.empty() || levels.back() != now)
            levels.push_back(now);
    }
    EXPECT_EQ((std::vector<std::string>{"5", "6", "7"}), levels);
    EXPECT_EQ((std::vector<int>{74, 74}), sounds);
    EXPECT_GE(Frame(kRes + ".bgexpline"), 5) << "50 of 100";
    EXPECT_EQ(6, result->GetStep());
    Run(950);
    EXPECT_FALSE(Visible(kRes + ".btnnext"));
    Run(100);
    EXPECT_TRUE(Visible(kRes + ".btnnext"));
}

// The rewards fill the group of their count with their figures; a longer list shows its first four.
TEST_F(DlgStoryModeResultTest, RewardsFillTheGroupOfTheirCount)
{
    const struct {
        Rewards rewards;
        int group;
        std::vector<std::string> texts;
    } rows[] = {
        {{{0, "1500"}}, 1, {"x 1,500"}},
        {{{0, "10"}, {2, "3"}}, 2, {"x 10", "x 3"}},
        {{{0, "1"}, {1, "2"}, {2, "3"}, {3, "4"}, {4, "5"}}, 4, {"x 1", "x 2", "x 3", "x 4"}},
    };
    for (const auto& r : rows) {
        Level(r.rewards, 0, true);
        result->Show(true);
        for (int g = 1; g <= 4; ++g)
            EXPECT_EQ(g == r.group, Visible(kRes + ".bgcallbackgroup0" + std::to_string(g))) << r.group << g;
        for (size_t i = 0; i < r.texts.size(); ++i)
            EXPECT_EQ(r.texts[i], Text(kRes + ".bgcallbackgroup0" + std::to_string(r.group) + ".bg0" +
                                       std::to_string(i + 1) + ".text"));
        EXPECT_EQ("Rewards", Text(kRes + ".txtrewardtitle"));
        result->Show(false);
        DatabaseMgr::GetTable<GameLevel>(false, true);
    }
}

// A shop item whose row is not cached is asked for once; the steps wait for its preview, but not
// for longer than 3 s: then they run without it.
TEST_F(DlgStoryModeResultTest, AShopItemIsAskedForOnceAndWaitedForAtMostThreeSeconds)
{
    Level({{0, "10"}, {6, "555"}}, 1, true);
    result->Show(true);
    EXPECT_EQ(1u, SentBodies(127).size());
    Run(2900);
    EXPECT_EQ(0, result->GetStep()) << "waiting for the preview";
    EXPECT_EQ(1u, SentBodies(127).size()) << "asked once";
    Run(200);
    Run(1100);
    EXPECT_GE(result->GetStep(), 1) << "the steps run without the preview";
    EXPECT_FALSE(result->IsModelReady());
}

// The leave button hides the result and asks to leave; from level 10 the player goes straight to
// the mode choice.
TEST_F(DlgStoryModeResultTest, TheLeaveButtonAsksToLeaveTheMatch)
{
    for (int level : {9, 10}) {
        g_bToGameModeDirectly = false;
        self->m_level = level;
        Level({}, 0, false);
        result->Show(true);
        Run(3000);
        ASSERT_TRUE(Visible(kRes + ".btnnext"));
        RoradeVO::Cursor cursor{};
        result->onClicked(nullptr, Clip(kRes + ".btnnext"), 0, cursor);
        EXPECT_FALSE(result->IsShow());
        EXPECT_EQ(level >= 10, g_bToGameModeDirectly) << level;
        DatabaseMgr::GetTable<GameLevel>(false, true);
    }
}

} // namespace story_result_test
