// The settlement through a match movie of its clips: nothing counts before the money message,
// the rolls and the finals at 0.8, 1.6 and 2.4 s, the experience bar over two level rises and
// without a next step, the buttons by result type and level, and the way back from the score
// table.
#include "Game/menu/DlgGameResult.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/app/MatchScreens.h"
#include "Game/data/GameMatch.h"
#include "Game/data/ShopRows.h"
#include "Game/data/StringRows.h"
#include "Game/game/Game.h"
#include "Game/game/GameModes.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgGamePodium.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/http/ParamList.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "support/ActorPackets.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/MatchEndFixture.h"
#include "support/ScopedMetrics.h"
#include "support/UiSoundTable.h"
#include "support/UiStringsFixture.h"
#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/User.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace dlg_game_result_test {

constexpr int kBarFrames = 11;
const std::string kSet = "modulesettlement";
const std::string kBg = kSet + ".animeresult.bg";

std::string SettlementMovie()
{
    testkit::ClipTreeMovie m("IGM");
    m.Box("dlgHud", 0, 0, 960, 80);
    m.Box(kSet, 0, 0, 960, 640).Box(kSet + ".animeresult", 100, 100, 860, 540).Timeline(kSet + ".animeresult", 6);
    m.Text(kSet + ".animeresult.animetgameover.txtgameover");
    for (const char* text : {"txtscore", "txtmode", "txtscore01", "txtrank", "txtrank01", "txttitle01", "txtinfo01",
                             "txtinfo05", "txtnowlv", "txttitle02", "txtinfo02", "txttitle03", "txtinfo03",
                             "txttitle04", "txtinfo04"})
        m.Text(kBg + "." + text);
    for (const char* clip : {"bgnewrecord01", "bgnewrecord02", "animtwoexp", "animtwogold", "bgexp", "bghead",
                             "bgcameragroup", "bgcamera", "displaycallback01", "displaycallback02",
                             "displaycallback03", "displaycallback_mode"})
        m.Box(kBg + "." + clip, 100, 100, 200, 140, 4);
    m.Box(kBg + ".btncamera", 800, 380, 860, 420);
    m.Text(kBg + ".bgcamera.text");
    for (const char* mark : {"bgnewrecord01", "bgnewrecord02"})
        m.Text(kBg + "." + mark + ".txtNicework01");
    m.Box(kSet + ".bgblue", 0, 60, 960, 100);
    m.Box(kSet + ".bgopen01", 130, 560, 480, 610);
    m.Box(kBg + ".chatbubble", 600, 330, 800, 370).Text(kBg + ".chatbubble.txtpopwaitchat");
    for (const char* part : {"chat_top", "chat_mid", "chat_bot01", "chat_bot02"})
        m.Box(kBg + ".chatbubble.chatpanel." + part, 600, 330, 800, 370);
    m.Box(kBg + ".animlvup", 100, 100, 200, 140).Timeline(kBg + ".animlvup", 5);
    m.Box(kBg + ".animlv", 100, 200, 400, 220).Timeline(kBg + ".animlv", kBarFrames);
    m.Box(kBg + ".bgtime", 700, 100, 800, 140).Text(kBg + ".bgtime.txttime");
    m.Box(kSet + ".bgresult", 100, 100, 860, 540).Timeline(kSet + ".bgresult", 4);
    m.Box(kSet + ".result", 100, 400, 860, 600).Box(kSet + ".result.bggroup", 100, 400, 860, 600);
    m.Box(kSet + ".result.bgtrophyexplain", 200, 100, 760, 460);
    m.Box(kSet + ".result.bggold", 100, 300, 200, 340).Box(kSet + ".result.bgtime", 700, 500, 800, 540);
    m.Text(kSet + ".result.bgtime.txttime");
    int x = 120;
    for (const char* button : {"btnnextgame01", "btnnextgame02", "btnnextgame03", "btnnextgame05"}) {
        const std::string b = kSet + ".result." + button;
        m.Box(b, x, 520, x + 150, 580).Box(b + ".bg", x, 520, x + 150, 580, 4).Text(b + ".txtnextgame");
        x += 180;
    }
    m.Box(kSet + ".bgtop", 0, 0, 960, 60).Text(kSet + ".bgtop.text");
    for (const char* star : {"bgstar01", "bgstar02"})
        m.Box(kSet + ".animetstar03." + star, 100, 100, 120, 120).Timeline(kSet + ".animetstar03." + star, 3);
    m.Box("modelrank", 0, 0, 960, 640);
    return m.Bytes();
}

class DlgGameResultTest : public testkit::MatchEndFixture {
protected:
    DlgGameResultTest() : MatchEndFixture({{641, "No. %d"}, {1894, "Found %s"}}) {}
    void SetUp() override
    {
        SetUpMatchEnd(SettlementMovie());
        user = self;
        user->m_level = 20;
        user->m_money = 1234;
        user->m_exp = 56;
        result = MatchDlg<DlgGameResult>(IGM::DLG_GAME_RESULT);
        ASSERT_NE(nullptr, result);
        g_bRefreshExpValue = false;
    }
    void TearDown() override
    {
        g_bRefreshExpValue = false;
        MatchEndFixture::TearDown();
    }
    // The hero's level, experience and experience to the next level now, and as saved at the game over.
    void Levels(int savedLevel, int savedExp, int savedNext, int level, int exp, int next)
    {
        user->m_lastExp[DlgGameResult::SAVED_LEVEL] = savedLevel;
        user->m_lastExp[DlgGameResult::SAVED_EXP] = savedExp;
        user->m_lastExp[DlgGameResult::SAVED_EXP_NEXT] = savedNext;
        hero->SetU32Value(3, uint32_t(level));
        hero->SetU32Value(70, uint32_t(exp));
        hero->SetU32Value(72, uint32_t(next));
    }
    // Frames of ms with the movie playing along.
    void Run(int ms, int dt = 100)
    {
        for (int t = 0; t < ms; t += dt) {
            igm->GetMovie()->GetRoot()->advance(float(dt) / 1000.0f);
            result->Update(dt);
        }
    }

    GameRoomUser* user = nullptr;
    DlgGameResult* result = nullptr;
};

TEST(DlgGameResultDigits, RollsSpanTheValuesDigits)
{
    const struct {
        int value, digits;
    } cases[] = {{0, 1}, {7, 1}, {-9, 1}, {10, 2}, {1234, 4}, {-1234, 4}, {99999, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(c.digits, DlgGameResult::DigitCount(c.value)) << c.value;
}

// Nothing counts before the money message; then the score, gold and experience roll within
// their digits and land on their finals at 0.8, 1.6 and 2.4 s.
TEST_F(DlgGameResultTest, TheNumbersRollThenLandInTurn)
{
    Levels(5, 10, 100, 5, 10, 100);
    result->Show(true);
    Run(1000);
    EXPECT_TRUE(Clip(kSet + ".animeresult")->m_visible) << "the numbers' group stays in sight";
    EXPECT_TRUE(Clip(kSet + ".bgresult")->m_visible);
    EXPECT_EQ(0, result->m_stepTimer) << "no counting before the money message";
    EXPECT_FALSE(result->m_countingPrepared);
    g_bRefreshExpValue = true;
    Run(100);
    EXPECT_TRUE(result->m_countingPrepared);
    EXPECT_EQ(1000, result->m_rollLow[DlgGameResult::COUNT_GOLD]);
    EXPECT_EQ(10000, result->m_rollHigh[DlgGameResult::COUNT_GOLD]);
    EXPECT_EQ(1, result->m_rollLow[DlgGameResult::COUNT_SCORE]) << "a score of 0 counts as one digit";
    EXPECT_FALSE(Clip(kBg + ".txtscore01")->m_visible) << "rolled values never show";
    Run(600);
    EXPECT_FALSE(result->m_scoreShown);
    Run(100);
    EXPECT_TRUE(result->m_scoreShown) << "the score lands at 800 ms";
    EXPECT_EQ("0", Text(kBg + ".txtscore01"));
    EXPECT_TRUE(Clip(kBg + ".txtscore01")->m_visible);
    EXPECT_FALSE(result->m_goldShown);
    std::string digits = Text(kBg + ".txtinfo01");
    digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
    const int rolled = std::stoi(digits);
    EXPECT_GE(rolled, 1000);
    EXPECT_LT(rolled, 10000);
    Run(800);
    EXPECT_TRUE(result->m_goldShown) << "the gold lands at 1.6 s";
    EXPECT_EQ("1,234", Text(kBg + ".txtinfo01").substr(0, 5));
    EXPECT_FALSE(result->m_expShown);
    Run(800);
    EXPECT_TRUE(result->m_expShown) << "the experience lands at 2.4 s";
    EXPECT_NE(std::string::npos, Text(kBg + ".txtinfo05").find("56"));
    EXPECT_TRUE(result->m_countingDone);
    EXPECT_TRUE(Clip(kSet + ".animetstar03.bgstar01")->m_visible) << "the stars light with the experience";
    Run(600);
    EXPECT_FALSE(Clip(kSet + ".animetstar03.bgstar01")->m_visible) << "and go when played out";
}

// A gain of ten digits rolls ten-digit values: the roll's upper bound stays above its lower one
// instead of running past what an int holds.
TEST_F(DlgGameResultTest, ATenDigitGainRollsWithinTenDigits)
{
    Levels(5, 10, 100, 5, 10, 100);
    user->m_money = 2000000000;
    result->Show(true);
    g_bRefreshExpValue = true;
    Run(100);
    ASSERT_TRUE(result->m_countingPrepared);
    EXPECT_EQ(1000000000, result->m_rollLow[DlgGameResult::COUNT_GOLD]);
    EXPECT_GT(result->m_rollHigh[DlgGameResult::COUNT_GOLD], result->m_rollLow[DlgGameResult::COUNT_GOLD]);
    for (int frame = 0; frame < 10; ++frame) {
        Run(100);
        // The money text: its grouped digits, then the coin's picture.
        const std::string text = Text(kBg + ".txtinfo01");
        std::string digits = text.substr(0, text.find_first_not_of("0123456789,"));
        digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
        EXPECT_EQ(10u, digits.size()) << text;
    }
}

// Two level rises play the bar through twice; it stops where the new experience fills it.
TEST_F(DlgGameResultTest, TheBarRisesOneLevelAtATime)
{
    Levels(5, 80, 100, 7, 50, 100);
    result->Show(true);
    EXPECT_EQ(8, Frame(kBg + ".animlv")) << "saved 80 of 100 on 11 frames";
    EXPECT_EQ("5", Text(kBg + ".txtnowlv"));
    g_bRefreshExpValue = true;
    Run(100);
    std::vector<std::string> levels;
    for (int frame = 0; frame < 300 && !result->m_levelAnimDone; ++frame) {
        Run(100);
        const std::string now = Text(kBg + ".txtnowlv");
        if (levels.empty() || levels.back() != now)
            levels.push_back(now);
    }
    ASSERT_TRUE(result->m_levelAnimDone);
    EXPECT_EQ((std::vector<std::string>{"5", "6", "7"}), levels);
    // 50 of 100 is frame 5; the bar stops on the first frame at or past it.
    EXPECT_GE(Frame(kBg + ".animlv"), 5);
    EXPECT_LE(Frame(kBg + ".animlv"), 7);
    Run(1000);
    EXPECT_TRUE(result->m_buttonsShown);
}

// A hero whose level now stands below the one saved at the game over has no level to rise to:
// the bar goes to its experience and the buttons come, the shown level never climbs.
TEST_F(DlgGameResultTest, AHeroBelowItsSavedLevelStopsTheBarAtItsExperience)
{
    Levels(7, 80, 100, 5, 50, 100);
    result->Show(true);
    g_bRefreshExpValue = true;
    Run(100);
    for (int frame = 0; frame < 300 && !result->m_levelAnimDone; ++frame)
        Run(100);
    ASSERT_TRUE(result->m_levelAnimDone) << "the bar kept rising towards a level that never comes";
    EXPECT_EQ("7", Text(kBg + ".txtnowlv"));
    Run(1000);
    EXPECT_TRUE(result->m_buttonsShown);
}

// A level without a next step puts the bar on its last frame instead of dividing by it.
TEST_F(DlgGameResultTest, NoNextStepFillsTheBar)
{
    Levels(30, 5, 0, 30, 5, 0);
    result->Show(true);
    EXPECT_EQ(kBarFrames - 1, Frame(kBg + ".animlv"));
}

// Type 1 shows the three leave buttons; a player of level 9 has the hall and next game off.
// Type 2 shows only the score table and the count-down.
TEST_F(DlgGameResultTest, ButtonsByResultTypeAndLevel)
{
    const struct {
        int type, level;
        bool group, scoreTable;
        int hallFrame, nextFrame;
    } cases[] = {{1, 20, true, false, 0, 0}, {1, 9, true, false, 3, 3}, {2, 20, false, true, -1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " level " << c.level);
        user->m_level = c.level;
        result->SetResultType(c.type);
        result->Show(true);
        result->ShowResultButton(true);
        EXPECT_EQ(c.group, Clip(kSet + ".result.bggroup")->m_visible);
        EXPECT_EQ(c.scoreTable, Clip(kSet + ".result.btnnextgame05")->m_visible);
        EXPECT_EQ(!c.group, Clip(kSet + ".result.bgtime")->m_visible);
        if (c.hallFrame >= 0) {
            EXPECT_EQ(c.hallFrame, Frame(kSet + ".result.btnnextgame02.bg"));
            EXPECT_EQ(c.nextFrame, Frame(kSet + ".result.btnnextgame03.bg"));
        }
        result->Show(false);
    }
}

// The score table and back: the final numbers show again without rolling.
// Every leave button ends the hall's join; the hall button alone asks the lobby for the hall,
// even while it is still closed.
TEST_F(DlgGameResultTest, TheHallButtonAsksTheLobbyForTheHall)
{
    user->m_level = 9; // the hall button is off: the dialog stays
    result->SetResultType(1);
    const struct {
        const char* button;
        bool hall;
    } rows[] = {{"btnnextgame02", true}, {"btnnextgame05", false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.button);
        result->Show(true);
        result->ShowResultButton(true);
        g_bJoinRoomFromHall = true;
        g_bToGameHallDirectly = false;
        result->onClicked(nullptr, Clip(kSet + ".result." + r.button), 0, RoradeVO::Cursor());
        EXPECT_EQ(r.hall, g_bToGameHallDirectly);
        EXPECT_FALSE(g_bJoinRoomFromHall);
        result->Show(false);
    }
    g_bToGameHallDirectly = false;
}

TEST_F(DlgGameResultTest, BackFromTheScoreTableKeepsTheFinalNumbers)
{
    Levels(5, 10, 100, 5, 10, 100);
    result->Show(true);
    g_bRefreshExpValue = true;
    Run(3000);
    ASSERT_TRUE(result->m_countingDone);
    result->onClicked(nullptr, Clip(kSet + ".result.btnnextgame05"), 0, RoradeVO::Cursor());
    EXPECT_FALSE(result->IsShow());
    EXPECT_TRUE(igm->GetDlg(IGM::DLG_IG_RANK)->IsShow());
    result->Show(true);
    Run(100);
    EXPECT_EQ("0", Text(kBg + ".txtscore01"));
    EXPECT_EQ("1,234", Text(kBg + ".txtinfo01").substr(0, 5));
}

// The rank line reads the player's leaderboard rank once the numbers are shown: a rank of 1 or
// more fills text 641, none text 650; the rank-improved flag lights the second new-record mark.
TEST_F(DlgGameResultTest, TheRankLineReadsTheLeaderboard)
{
    _st_game_mode_data mode;
    mode.modeId = 1;
    mode.value56 = 77;
    game->m_vecGameModes.push_back(mode);
    const struct {
        int32_t rank;
        bool improved;
        const char* line;
    } cases[] = {{5, true, "No. 5"}, {0, false, "ui650"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rank);
        rank_detail_info record;
        record.boardId = 77;
        record.rank = c.rank;
        game->m_vecRankDetail.assign(1, record);
        result->Show(false);
        result->Init();
        game->m_bRankImproved = c.improved;
        Levels(5, 10, 100, 5, 10, 100);
        result->Show(true);
        g_bRefreshExpValue = true;
        Run(3000);
        EXPECT_EQ(c.line, Text(kBg + ".txtrank01"));
        EXPECT_EQ(c.improved, Clip(kBg + ".bgnewrecord02")->m_visible);
    }
}

// Set-up points tutorial 9's steps 11 and 12 at the score and the main-menu button, and hides the
// share group for the sale channel without sharing.
TEST_F(DlgGameResultTest, SetUpRegistersTutorialClipsAndHidesSharingWhereThereIsNone)
{
    TuitionMgr* tuition = TuitionMgr::s_instance ? TuitionMgr::s_instance.get() : TuitionMgr::newInstance();
    const std::string channel = _app_sale_channel;
    _app_sale_channel = "android_tencent";
    result->Init();
    _app_sale_channel = channel;
    const BaseTuition* pve = tuition->GetTuition(9);
    ASSERT_NE(nullptr, pve);
    ASSERT_NE(nullptr, pve->FindRecord(11));
    EXPECT_EQ(Clip(kBg + ".txtscore01"), pve->FindRecord(11)->focus.focusCh);
    ASSERT_NE(nullptr, pve->FindRecord(12));
    EXPECT_EQ(Clip(kSet + ".result.btnnextgame01"), pve->FindRecord(12)->focus.focusCh);
    EXPECT_FALSE(Clip(kBg + ".bgcameragroup")->m_visible);
    EXPECT_FALSE(Clip(kBg + ".bgcamera")->m_visible);
    EXPECT_FALSE(Clip(kSet + ".bgblue")->m_visible);
    EXPECT_EQ("ui54", Text(kBg + ".bgcamera.text"));
    EXPECT_EQ("ui163", Text(kBg + ".bgnewrecord01.txtNicework01"));
    EXPECT_EQ("ui163", Text(kBg + ".bgnewrecord02.txtNicework01"));
}

// On a screen wider than the layout the share caption and the open-room hint keep to its right edge.
TEST_F(DlgGameResultTest, SetUpKeepsTheShareCaptionAndOpenRoomHintAtTheRightEdge)
{
    const float camera = GetClipMember(Clip(kBg + ".bgcamera"), "_x");
    const float open = GetClipMember(Clip(kSet + ".bgopen01"), "_x");
    testkit::ScopedMetrics wide(1136, 640);
    const float offset = res_2_fullscreenres_offset_X_swf;
    ASSERT_GT(offset, 0.0f);
    result->Init();
    EXPECT_FLOAT_EQ(camera + offset, GetClipMember(Clip(kBg + ".bgcamera"), "_x"));
    EXPECT_FLOAT_EQ(open + offset, GetClipMember(Clip(kSet + ".bgopen01"), "_x"));
}

// The count-down shows whole seconds of the 30 s wait, 0 for the last one, and stops below -999 ms.
TEST_F(DlgGameResultTest, TheCountDownShowsTheWaitsSeconds)
{
    result->SetResultType(1);
    result->Show(true);
    result->ShowResultButton(false);
    PlayGround& ground = *MatchPlayGround();
    const struct {
        int since;
        std::string shown;
    } cases[] = {{0, "30"}, {29001, "0"}, {30999, "0"}, {31000, "0"}};
    for (const auto& c : cases) {
        ground.m_sinceGameOver = c.since;
        result->Update(16);
        EXPECT_EQ(c.shown, Text(kBg + ".bgtime.txttime")) << c.since;
    }
    RoradeVO::SetText(Clip(kBg + ".bgtime.txttime"), "x", false);
    ground.m_sinceGameOver = 31001;
    result->Update(16);
    EXPECT_EQ("x", Text(kBg + ".bgtime.txttime")) << "no longer written below -999 ms";
}

// A contest pays the won or the lost set of its record: currency amounts first, then the goods;
// the first two rewards are written, the rest kept; the set's gold joins the gold line.
TEST_F(DlgGameResultTest, AContestPaysItsRewardsAndShowsTheFirstTwo)
{
    DatabaseMgr::GetTable<Store>(false, true);
    DatabaseMgr::GetTable<String_Store>(false, true);
    for (const auto& [id, name] : {std::pair<uint32_t, const char*>{501, "Crown"}, {502, "Fin"}}) {
        Store store;
        store.id = id;
        store.nameId = id + 1000;
        DatabaseMgr::GetTable<Store>(false)->AddEntry(&store);
        String_Store text;
        text.id = id + 1000;
        text.text = name;
        DatabaseMgr::GetTable<String_Store>(false)->AddEntry(&text);
    }
    struct Set {
        int32_t gold, currencies[3], items[3], counts[3];
    };
    const struct {
        const char* name;
        bool won;
        Set set;
        size_t kept;
        std::string title04, info04, title03, info03;
        std::string gold;
    } cases[] = {
        {"two goods only", true, {0, {0, 0, 0}, {501, 0, 502}, {2, 0, 1}}, 2, "Crown", "2", "Fin", "1", "1,234"},
        {"three amounts and two goods", false, {100, {1000, 3, 5}, {501, 502, 0}, {1, 1, 0}}, 5, "ui211", "1,000",
         "ui1390", "3", "1,334"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameMatch contest;
        contest.values[0] = 31;
        int32_t* set = contest.round.values + (c.won ? GameMatchRound::kWonSet : GameMatchRound::kLostSet);
        set[0] = c.set.gold;
        for (int i = 0; i < 3; ++i) {
            set[1 + i] = c.set.currencies[i];
            set[4 + i] = c.set.items[i];
            set[7 + i] = c.set.counts[i];
        }
        g_vecGameMatch.assign(1, contest);
        RoomAttributeValue attr;
        attr.m_type = 1;
        attr.m_int = 31;
        game->m_gameInfo.m_attrs[13] = attr;
        Ground().m_scoreBoard.clear();
        AddRow(c.won ? 90 : 91, 0, 5, "one");
        if (!c.won)
            AddRow(92, 0, 3, "two");
        result->Show(false);
        result->Init();
        Levels(5, 10, 100, 5, 10, 100);
        result->Show(true);
        g_bRefreshExpValue = true;
        Run(3000);
        ASSERT_TRUE(result->m_resultDecided);
        EXPECT_EQ(c.won, result->m_won);
        EXPECT_EQ(c.kept, result->m_contestRewards.size());
        EXPECT_EQ(c.title04, Text(kBg + ".txttitle04"));
        EXPECT_EQ(c.info04, Text(kBg + ".txtinfo04").substr(0, c.info04.size()));
        EXPECT_EQ(c.title03, Text(kBg + ".txttitle03"));
        EXPECT_EQ(c.info03, Text(kBg + ".txtinfo03").substr(0, c.info03.size()));
        EXPECT_TRUE(Clip(kBg + ".txttitle04")->m_visible);
        EXPECT_FALSE(Clip(kBg + ".txtscore01")->m_visible) << "a contest shows no score line";
        EXPECT_EQ(c.gold, Text(kBg + ".txtinfo01").substr(0, c.gold.size()));
    }
    // Outside a contest the reward lines stay hidden and nothing is paid.
    game->m_gameInfo.m_attrs.erase(13);
    result->Show(false);
    result->Init();
    result->Show(true);
    g_bRefreshExpValue = true;
    Run(3000);
    ASSERT_TRUE(result->m_resultDecided);
    EXPECT_FALSE(Clip(kBg + ".txttitle04")->m_visible);
    EXPECT_TRUE(result->m_contestRewards.empty());
    g_vecGameMatch.clear();
    DatabaseMgr::GetTable<Store>(false, true);
    DatabaseMgr::GetTable<String_Store>(false, true);
}

// The item the match gave shows from the gold reveal on: pearls with their picture, another item
// with its name; nothing without a count.
TEST_F(DlgGameResultTest, TheMatchsItemShowsWithTheGold)
{
    const std::string open(1, '\x12'), close(1, '\x13');
    const struct {
        int id, count;
        bool shown;
        std::string amount, icon;
    } cases[] = {
        {g_pearl_item_id, 3, true, "3" + open + "img src='texture/2d/symbol/pearl.png'/" + close, "shell.png"},
        {77, 5, true, "5", ""},
        {77, 0, false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " x" << c.count);
        user->m_itemCount1 = c.id;
        user->m_itemCount2 = c.count;
        result->Show(false);
        result->Init();
        Levels(5, 10, 100, 5, 10, 100);
        result->Show(true);
        g_bRefreshExpValue = true;
        for (int frame = 0; frame < 100 && result->m_stepTimer < 1400; ++frame)
            Run(100);
        ASSERT_FALSE(result->m_goldShown);
        EXPECT_FALSE(Clip(kBg + ".txtinfo02")->m_visible) << "hidden while the gold rolls";
        for (int frame = 0; frame < 100 && !result->m_goldShown; ++frame)
            Run(100);
        ASSERT_TRUE(result->m_goldShown);
        EXPECT_FALSE(result->m_expShown) << "seen at the reveal, before the final texts";
        EXPECT_EQ(c.shown, Clip(kBg + ".txtinfo02")->m_visible);
        EXPECT_EQ(c.shown, Clip(kBg + ".txttitle02")->m_visible);
        EXPECT_EQ(c.icon, result->m_group.itemIcon);
        if (c.shown) {
            EXPECT_EQ(c.amount, Text(kBg + ".txtinfo02"));
            EXPECT_EQ("Found ", Text(kBg + ".txttitle02"));
        }
    }
}

// The tip points at the share button once the result animation has played, until the first
// share; sharing sends the photo's log line and keeps the tip away on this device.
TEST_F(DlgGameResultTest, TheShareTipGoesAfterTheFirstShare)
{
    LGM::SetLocalConfig("hide_share_weibo_tip", "0");
    result->Init();
    result->Show(true);
    Run(1000);
    ASSERT_TRUE(Clip(kBg + ".chatbubble")->m_visible) << "the tip shows when the result has played";
    EXPECT_EQ("ui162", Text(kBg + ".chatbubble.txtpopwaitchat"));
    result->onClicked(nullptr, Clip(kBg + ".btncamera"), 0, RoradeVO::Cursor());
    EXPECT_FALSE(Clip(kBg + ".chatbubble")->m_visible);
    EXPECT_TRUE(Sent(9)) << "the share was logged";
    char saved[8] = {};
    ASSERT_TRUE(LGM::GetLocalConfig("hide_share_weibo_tip", saved));
    EXPECT_STREQ("1", saved);
    result->Show(false);
    result->Init();
    result->Show(true);
    Run(1000);
    EXPECT_FALSE(Clip(kBg + ".chatbubble")->m_visible) << "never again after a share";
}

// A shared result is a team one only in the modes with two real sides.
TEST_F(DlgGameResultTest, ASharedResultIsATeamOneInTeamModesOnly)
{
    const struct {
        int mode;
        const char* team;
    } cases[] = {{7, "1"}, {3, "1"}, {22, "1"}, {11, "0"}, {1, "0"}, {39, "0"}};
    for (const auto& c : cases) {
        game->SetGameModeID(c.mode);
        const int score = 12;
        const ParamList params = MatchShareParams(&score);
        EXPECT_STREQ(c.team, params.get("team", true).c_str()) << c.mode;
        EXPECT_STREQ("12", params.get("score", true).c_str()) << c.mode;
    }
}

// The double-gold bonus plays its mark with the final numbers.
TEST_F(DlgGameResultTest, TheDoubleGoldMarkPlaysWithTheFinalNumbers)
{
    game->m_auraOwned[4] = true;
    Levels(5, 10, 100, 5, 10, 100);
    result->Show(true);
    EXPECT_FALSE(Clip(kBg + ".animtwogold")->m_visible);
    g_bRefreshExpValue = true;
    Run(3000);
    EXPECT_TRUE(Clip(kBg + ".animtwogold")->m_visible);
    EXPECT_FALSE(Clip(kBg + ".animtwoexp")->m_visible) << "no double experience owned";
    game->m_auraOwned[4] = false;
}

// The next game stays off in the tutorial match of a mode that has its own tutorial.
TEST_F(DlgGameResultTest, ATutorialMatchOfAModeWithItsOwnTutorialIsNotPlayedAgain)
{
    const int mode = game->GetGameModeID();
    const struct {
        bool tutorialMatch;
        int mode;
        bool again;
    } cases[] = {{false, 2, true}, {true, 2, false}, {true, 7, false}, {true, 5, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tutorialMatch << " " << c.mode);
        game->m_bTutorialLevel = c.tutorialMatch;
        game->SetGameModeID(c.mode);
        result->Show(false);
        result->Show(true);
        EXPECT_EQ(c.again, result->m_canPlayAgain);
        EXPECT_EQ(c.again, DlgGameResult::CanPlayModeAgain());
    }
    game->m_bTutorialLevel = false;
    game->SetGameModeID(mode);
}

} // namespace dlg_game_result_test
