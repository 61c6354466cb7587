// The story level card through a lobby movie of its clips: the unlock rule, the goal lines, what a
// show fills (title, info line, star conditions, stars, rewards), entering, the lock message and
// closing, and the caption's language fallback.
#include "Game/menu/DlgGameLevel.h"

#include "Game/data/StringRows.h"
#include "Game/data/WorldRows.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/LobbyScreenFixture.h"
#include "support/ScopedScreenSize.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gamelevel_test {

const std::string kCard = "modelcheckpoint";
// The game server's request of one store row.
constexpr uint16_t kGetSpecificStore = 127;

std::string CardMovie()
{
    testkit::ClipTreeMovie m("LGM");
    m.Box(kCard, 0, 0, 960, 640);
    m.Box(kCard + ".btnenter", 600, 500, 760, 560, 3);
    m.Text(kCard + ".btnenter.text", 610, 510);
    m.Box(kCard + ".btnWindowClose", 900, 20, 940, 60, 2);
    m.Box(kCard + ".bgwindow", 0, 0, 100, 100);
    m.Box(kCard + ".displaycallback", 100, 100, 400, 300);
    for (const char* text : {"txttitle01", "txtcheckpoint", "txtmodename", "txtwininfo", "text01", "txtwincondition",
                             "txtrewardtitle"})
        m.Text(kCard + "." + text, 420, 100);
    for (int i = 1; i <= 3; ++i) {
        const std::string n = "0" + std::to_string(i);
        m.Text(kCard + ".bgCondition.txtCondition" + n, 420, 200 + i * 20);
        m.Box(kCard + ".bgstargroup.bgstar" + n, 420 + i * 30, 300, 440 + i * 30, 320, 2);
        m.Box(kCard + ".bgrewardgroup.bgreward" + n, 420 + i * 100, 400, 500 + i * 100, 480);
        m.Box(kCard + ".bgrewardgroup.bgreward" + n + ".displaycallback", 420 + i * 100, 400, 500 + i * 100, 460);
        m.Text(kCard + ".bgrewardgroup.bgreward" + n + ".text", 420 + i * 100, 460);
    }
    return m.Bytes();
}

struct Level {
    int story, seq, parent;
    bool done;
    uint32_t stars;
};

} // namespace gamelevel_test

using namespace gamelevel_test;

class DlgGameLevelTest : public testkit::LobbyScreenFixture {
protected:
    void SetUp() override
    {
        LobbyScreenFixture::SetUp();
        OpenLobby(CardMovie());
        SetLevel(10);
        StartSession();
        InterruptMgr::newInstance();
        StartMenus();
        card = dynamic_cast<DlgGameLevel*>(lgm->GetDlg(LGM::DLG_GAME_LEVEL));
        ASSERT_NE(nullptr, card);
        savedLock = _b_use_lock;
    }
    void TearDown() override
    {
        _b_use_lock = savedLock;
        game->m_pGameLevelMgr = nullptr;
        levels.reset();
        DatabaseMgr::GetTable<GameLevel>(false, true);
        DatabaseMgr::GetTable<String_GameLevel>(false, true);
        LobbyScreenFixture::TearDown();
    }
    // A level manager over the levels (row id story x 100 + sequence, name text the same id),
    // each chapter's record (required level, required stars, lock switch).
    void Levels(const std::vector<Level>& list, const std::map<int, _st_game_level_limit>& chapters,
                const std::function<void(GameLevelRecord&)>& edit = nullptr)
    {
        DatabaseMgr::GetTable<GameLevel>(false, true);
        DatabaseMgr::GetTable<String_GameLevel>(false, true);
        for (const Level& l : list) {
            GameLevelRecord row;
            row.id = uint32_t(l.story * 100 + l.seq);
            row.Col(GameLevelRecord::COL_NAME) = int(row.id);
            row.Col(GameLevelRecord::COL_STORY_TYPE) = l.story;
            row.Col(GameLevelRecord::COL_SEQUENCE) = l.seq;
            row.Col(GameLevelRecord::COL_PARENT) = l.parent;
            row.Col(GameLevelRecord::COL_TUITION) = -1;
            if (edit)
                edit(row);
            DatabaseMgr::GetTable<GameLevel>(false)->AddEntry(&row);
            String_GameLevel name;
            name.id = row.id;
            name.text = "Stage" + std::to_string(row.id);
            DatabaseMgr::GetTable<String_GameLevel>(false)->AddEntry(&name);
        }
        levels = std::make_unique<GameLevelMgr>();
        for (const Level& l : list) {
            GameLevelRecord* level = levels->GetGameLevel(l.story, l.seq);
            ASSERT_NE(nullptr, level);
            level->completed = l.done;
            level->starsObtained = l.stars;
        }
        levels->GetChapterLimits() = chapters;
        game->m_pGameLevelMgr = levels.get();
    }
    void Click(const std::string& clip)
    {
        fplayer::character* ch = Clip(kCard + "." + clip);
        ASSERT_NE(nullptr, ch);
        card->onClicked(nullptr, ch, 0, Cursor(0, 0));
    }
    static RoradeVO::Cursor Cursor(float x, float y)
    {
        RoradeVO::Cursor c;
        c.x = x;
        c.y = y;
        return c;
    }
    DlgMsgBox* Box() { return dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)); }
    // Lock messages queued (the room search that follows an entry may queue a notice of its own).
    int LockMessages()
    {
        int count = 0;
        for (const DlgMsgBox::tag_MsgItem& item : Box()->GetQueue())
            count += item.infoTitle == "Not yet" ? 1 : 0;
        return count;
    }

    testkit::ScopedSwfScale scale;
    testkit::UiStrings strings{2100,
                               {{20, "Locked"},
                                {1211, "Score %d"},
                                {1217, "No.%d"},
                                {1988, "Survive %d s"},
                                {1989, "Eat %d %s"},
                                {1990, "Eat %d fish"},
                                {1992, "Reach %d"},
                                {2009, "Collect %d"},
                                {2061, "Best: %s"},
                                {2062, "Not yet"},
                                {2063, "Reach level %s"},
                                {2064, "Earn %s"},
                                {2065, "Finish %s"},
                                {2071, "Side"}}};
    std::unique_ptr<GameLevelMgr> levels;
    DlgGameLevel* card = nullptr;
    bool savedLock = true;
};

// Chapter 1 (which the chapter order never closes) with its lock switch on: the done stage, the
// next main-line stage and a side stage hanging before it are open; a later main-line stage and a
// side stage hanging from the next one are not. Chapter 2's switch is off; chapter 3 has no record.
TEST_F(DlgGameLevelTest, TheUnlockRuleFollowsTheChapterRecord)
{
    Levels({{1, 0, -1, true, 3}, {1, 1, -1, false, 0}, {1, 2, -1, false, 0}, {1, 3, 0, false, 0}, {1, 4, 1, false, 0},
            {2, 0, -1, false, 0}, {2, 1, -1, false, 0}, {3, 0, -1, false, 0}},
           {{1, {0, 0, 1, 0}}, {2, {0, 0, 0, 0}}});
    const struct {
        int story, seq;
        bool open;
    } rows[] = {{1, 0, true},  {1, 1, true}, {1, 2, false}, {1, 3, true},
                {1, 4, false}, {2, 1, true}, {3, 0, false}};
    for (const auto& r : rows)
        EXPECT_EQ(r.open, VoDereLevelUnlocked(levels->GetGameLevel(r.story, r.seq))) << r.story << "/" << r.seq;
    EXPECT_FALSE(VoDereLevelUnlocked(nullptr));
    game->m_pGameLevelMgr = nullptr;
    EXPECT_FALSE(VoDereLevelUnlocked(levels->GetGameLevel(2, 1))) << "no level manager";
}

TEST_F(DlgGameLevelTest, GoalLinesFollowTheirKindsUnlessASuccessTextStandsForThem)
{
    const struct {
        std::vector<std::pair<int, const char*>> goals;
        int successText;
        std::string want;
    } rows[] = {
        {{{1, "90"}, {4, "12000"}}, 0, "Survive 90 s\nReach 12,000"},
        {{{2, "0,5"}}, 0, "Eat 5 fish"},
        {{{2, ""}}, 0, "Eat 0 fish"},
        {{{2, "77,4"}}, 0, "Eat 4 "},  // a creature the table does not have has no name
        {{{9, "1"}, {5, "3"}}, 0, "Collect 3"},
        {{{1, "90"}}, 101, "Stage101"},
    };
    for (const auto& r : rows) {
        Levels({{1, 1, -1, false, 0}}, {}, [&](GameLevelRecord& row) {
            row.Col(GameLevelRecord::COL_GOAL_COUNT) = int(r.goals.size());
            for (size_t g = 0; g < r.goals.size(); ++g) {
                row.Col(GameLevelRecord::COL_GOAL_KIND + int(g)) = r.goals[g].first;
                row.Text(GameLevelRecord::COL_GOAL_TEXT + int(g)) = r.goals[g].second;
            }
            row.Col(GameLevelRecord::COL_SUCCESS_TEXT) = r.successText;
        });
        std::string text = "old";
        GetGameLevelSuccConStr(levels->GetGameLevel(1, 1), text);
        EXPECT_EQ(r.want, text);
    }
}

// A show fills the card from the level: title with its place, the recorded figure, star
// conditions, stars earned, the rewards of the first set (experience kind 5 left out, a shop item
// counted once and its store asked for) and the enter button greyed while the level is locked.
TEST_F(DlgGameLevelTest, AShowFillsTheCardFromTheLevel)
{
    Levels({{1, 0, -1, true, 3}, {1, 1, -1, true, 2}, {1, 2, -1, false, 0}, {1, 3, 1, false, 0}},
           {{1, {0, 0, 1, 0}}}, [](GameLevelRecord& row) {
               row.Col(GameLevelRecord::COL_STAR_SCORE + 1) = 5000;
               row.Col(GameLevelRecord::COL_STAR_SCORE + 2) = 12000;
               row.Text(GameLevelRecord::COL_REWARD_FIRST + 0) = "1500";
               row.Text(GameLevelRecord::COL_REWARD_FIRST + 5) = "30";
               row.Text(GameLevelRecord::COL_REWARD_FIRST + 6) = "4711";
           });
    levels->GetChapterMarks()[1 * 1000 + 1] = {1, 23456};
    levels->GetChapterMarks()[1 * 1000 + 2] = {0, 999};
    card->SetGameLevel(levels->GetGameLevel(1, 1), false);
    card->Show(true);
    EXPECT_TRUE(card->IsShow());
    EXPECT_EQ("No.2 --- Stage101", Text(kCard + ".txttitle01"));
    EXPECT_EQ("Best: \x12" "font color='#ff0000'\x13" "23,456\x12/font\x13", Text(kCard + ".text01"));
    EXPECT_EQ("WIN", Text(kCard + ".bgCondition.txtCondition01"));
    EXPECT_EQ("Score 5,000", Text(kCard + ".bgCondition.txtCondition02"));
    EXPECT_EQ("Score 12,000", Text(kCard + ".bgCondition.txtCondition03"));
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(i <= 2 ? 1 : 0, Clip(kCard + ".bgstargroup.bgstar0" + std::to_string(i))->get_current_frame()) << i;
    ASSERT_EQ(2u, card->GetRewards().size());
    EXPECT_EQ(GL_LEVEL_REWARD_TYPE_0, card->GetRewards()[0].kind);
    EXPECT_EQ("gold01.png", card->GetRewards()[0].icon);
    EXPECT_EQ(GL_LEVEL_REWARD_TYPE_6, card->GetRewards()[1].kind);
    EXPECT_EQ(1, card->GetRewards()[1].amount);
    EXPECT_EQ(4711, card->GetRewards()[1].storeId);
    EXPECT_EQ("x 1,500", Text(kCard + ".bgrewardgroup.bgreward01.text"));
    EXPECT_EQ("x 1", Text(kCard + ".bgrewardgroup.bgreward02.text"));
    EXPECT_TRUE(Visible(kCard + ".bgrewardgroup.bgreward02"));
    EXPECT_FALSE(Visible(kCard + ".bgrewardgroup.bgreward03"));
    EXPECT_TRUE(card->IsPreviewWanted());
    EXPECT_FALSE(card->IsPreviewReady()) << "the store row has not come";
    EXPECT_EQ(1, Sent(kGetSpecificStore));
    EXPECT_EQ(DlgGameLevel::kEnterOpen, Clip(kCard + ".btnenter")->get_current_frame()) << "a done stage";

    // The next stage is open; a side stage shows its own label; a mark whose flag is off shows 0;
    // the stage after the next is locked; a level without rewards hides every slot.
    card->SetGameLevel(levels->GetGameLevel(1, 2), false);
    card->Show(true);
    EXPECT_EQ("Best: \x12" "font color='#ff0000'\x13" "0\x12/font\x13", Text(kCard + ".text01"));
    EXPECT_EQ(DlgGameLevel::kEnterOpen, Clip(kCard + ".btnenter")->get_current_frame());
    card->SetGameLevel(levels->GetGameLevel(1, 3), true);
    card->Show(true);
    EXPECT_EQ("Side --- Stage103", Text(kCard + ".txttitle01"));
    EXPECT_EQ("", Text(kCard + ".text01")) << "no mark for the stage";
    levels->GetGameLevel(1, 2)->completed = 1;
    levels->GetGameLevel(1, 1)->completed = 0;
    for (int i = 0; i < 7; ++i)
        levels->GetGameLevel(1, 2)->Text(GameLevelRecord::COL_REWARD_FIRST + i) = "";
    card->SetGameLevel(levels->GetGameLevel(1, 2), false);
    card->Show(true);
    EXPECT_EQ(DlgGameLevel::kEnterOpen, Clip(kCard + ".btnenter")->get_current_frame()) << "done";
    EXPECT_TRUE(card->GetRewards().empty());
    for (int i = 1; i <= 3; ++i)
        EXPECT_FALSE(Visible(kCard + ".bgrewardgroup.bgreward0" + std::to_string(i))) << i;
    EXPECT_FALSE(card->IsPreviewWanted());
    card->SetGameLevel(levels->GetGameLevel(1, 3), true);
    card->Show(true);
    EXPECT_EQ(DlgGameLevel::kEnterLocked, Clip(kCard + ".btnenter")->get_current_frame())
        << "its parent is not done any more";
}

// Entering an open level with the energy it costs stores the chapter, selects the level and hides
// the card; without the level's energy entry nothing changes; closing clears the selection.
TEST_F(DlgGameLevelTest, EnterStartsAnOpenLevelAndCloseClearsTheSelection)
{
    Levels({{2, 0, -1, false, 0}, {2, 1, -1, false, 0}}, {{2, {0, 0, 0, 0}}});
    card->SetGameLevel(levels->GetGameLevel(2, 1), false);
    card->Show(true);
    Click("btnenter");
    EXPECT_EQ("(none)", Setting("10001_last_story_type")) << "the level has no energy entry";
    EXPECT_TRUE(card->IsShow());

    levels->GetLevelPowerCosts()[2 * 1000 + 1] = {0, 0};
    Click("btnenter");
    EXPECT_EQ("2", Setting("10001_last_story_type"));
    EXPECT_EQ(2, game->m_selectedChapter);
    EXPECT_EQ(2, levels->GetCurGameLevelStoryType());
    EXPECT_EQ(1, levels->GetCurGameLevelIdx());
    EXPECT_FALSE(card->IsShow());
    EXPECT_EQ(0, LockMessages());

    card->Show(true);
    Click("btnWindowClose");
    EXPECT_FALSE(card->IsShow());
    EXPECT_EQ(-1, game->m_selectedChapter);
    EXPECT_EQ(-1, levels->GetCurGameLevelStoryType());
    EXPECT_EQ(-1, levels->GetCurGameLevelIdx());
}

// A locked level is not entered: the message lists the player level, the stars and the previous
// main-line stage still missing, only the lines that apply; with the lock switch off it is entered.
TEST_F(DlgGameLevelTest, ALockedLevelExplainsWhatIsMissing)
{
    Levels({{1, 0, -1, true, 2}, {1, 1, -1, false, 0}, {1, 2, -1, false, 0}, {4, 0, -1, false, 0}},
           {{1, {20, 5, 1, 0}}});
    levels->GetLevelPowerCosts()[1 * 1000 + 2] = {0, 0};
    const std::string red = "\x12" "font color='#ff0000'\x13";
    const std::string end = "\x12/font\x13";
    const struct {
        int story, seq;
        std::string lines;
    } rows[] = {
        {1, 2,
         "Reach level " + red + "20" + end + "\nEarn " + red + "5" + end +
             "\x12img src='texture/2d/symbol/star01.png'/\x13\nFinish " + red + "2  Stage101" + end},
        {4, 0, ""},  // no chapter record, no previous stage
    };
    for (const auto& r : rows) {
        Box()->Clear();
        card->SetGameLevel(levels->GetGameLevel(r.story, r.seq), false);
        card->Show(true);
        Click("btnenter");
        ASSERT_EQ(1u, Box()->GetQueue().size()) << r.story << "/" << r.seq;
        const DlgMsgBox::tag_MsgItem& item = Box()->GetQueue().back();
        EXPECT_EQ(r.lines, item.infoText);
        EXPECT_EQ("Not yet", item.infoTitle);
        EXPECT_EQ("Locked", item.text);
        EXPECT_TRUE(item.locked);
        EXPECT_TRUE(card->IsShow());
        EXPECT_EQ("(none)", Setting("10001_last_story_type"));
    }

    Box()->Clear();
    _b_use_lock = false;
    card->SetGameLevel(levels->GetGameLevel(1, 2), false);
    card->Show(true);
    Click("btnenter");
    EXPECT_EQ(0, LockMessages());
    EXPECT_EQ("1", Setting("10001_last_story_type"));
}

// The caption in the language's own code when the file exists, else Chinese for language 9 and
// English for any other.
TEST_F(DlgGameLevelTest, TheCaptionFallsBackByLanguage)
{
    Mount({{"ui/icons/story/reef_fr.png", "x"}});
    EXPECT_EQ("ui/icons/story/reef_fr.png", DlgGameLevel::CaptionFile("reef", 1));
    EXPECT_EQ("ui/icons/story/reef_en.png", DlgGameLevel::CaptionFile("reef", 2));
    EXPECT_EQ("ui/icons/story/reef_zh.png", DlgGameLevel::CaptionFile("reef", 9));
    EXPECT_EQ("ui/icons/story/reef_en.png", DlgGameLevel::CaptionFile("reef", 10));
}
