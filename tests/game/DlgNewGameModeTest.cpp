// The mode choice through a lobby movie of its clips: tab counts and the tab a show lands on,
// centred balls, what a ball shows of its mode (lock marks, user counts, cost, challenges, new
// mark), and entering a team mode and a room mode.
#include "Game/menu/DlgNewGameMode.h"
#include "Game/menu/DlgCreatRoom.h"
#include "Game/menu/DlgGameLevel.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/data/AchievementRecord.h"
#include "Game/data/StringRows.h"
#include "Game/data/WorldRows.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/GameModes.h"
#include "Game/game/NewbieTasks.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DataFromServer.h"
#include "Game/menu/DlgModeInstruction.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgSearchRoom.h"
#include "Game/menu/DlgStoryModeResult.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/UIWaitMgr.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "eng/os/Timer.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/LobbyScreenFixture.h"
#include "support/OverlayMovie.h"
#include "support/ScopedScreenSize.h"
#include "support/SessionPackets.h"
#include "support/TempDir.h"
#include "support/TutorialScript.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace newgamemode_test {

const std::string kScreen = "modelchoosemode01";

std::string Ball(int i)
{
    char name[8];
    std::snprintf(name, sizeof name, "%02d", i);
    return kScreen + ".bgmodegroup.bgchoosemodel" + name;
}

// The screen, its list of eight balls 180 pixels apart, and the screens it opens.
std::string ModeChoiceMovie()
{
    testkit::ClipTreeMovie m("LGM");
    m.Box(kScreen, 0, 0, 960, 640);
    m.Box(kScreen + ".bgmodegroup", 0, 0, 1500, 10);
    m.Place(kScreen + ".bgmodegroup", 0, 200);
    m.Box(kScreen + ".mask", 0, 200, 960, 460);
    m.Box(kScreen + ".bgnormalmode", 0, 200, 960, 460);
    m.Box(kScreen + ".bgnormalmode.btnscroll", 0, 200, 960, 460);
    m.Box(kScreen + ".bgsinglemode", 0, 200, 960, 460);
    m.Box(kScreen + ".bgsinglemode.btnscroll", 0, 200, 960, 460);
    m.Text(kScreen + ".bgtop.text", 400, 10);
    // The story tab: two chapter pages a screen apart, each with 15 main-line and 5 branch stages
    // 100 pixels apart, and the two strips of page dots.
    const std::string story = kScreen + ".bgsinglemode.group";
    m.Box(story, 0, 0, 1920, 10);
    m.Place(story, 0, 200);
    for (int page = 1; page <= 2; ++page) {
        const std::string p = story + ".bg0" + std::to_string(page);
        m.Box(p, 0, 0, 960, 260);
        m.Place(p, (page - 1) * 960, 0);
        m.Text(p + ".txttitle", 400, 10);
        m.Box(p + ".displaycallback", 0, 0, 960, 260);
        m.Box(p + ".bgopengroup", 0, 0, 200, 60);
        m.Box(p + ".bgopengroup.bgopen", 0, 0, 200, 60, 3);
        for (int i = 1; i <= 20; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, i <= 15 ? ".bgphase%02d" : ".bgphasezhi%02d", i <= 15 ? i : i - 15);
            const std::string st = p + name;
            m.Box(st, 0, 0, 60, 60, 4);
            m.Place(st, (i - 1) % 10 * 90, i <= 10 ? 20 : 140);
            m.Box(st + ".btn", 0, 0, 60, 60);
            m.Text(st + ".text", 5, 5);
            m.Box(st + ".bglight", 0, 0, 60, 60);
            m.Box(st + ".bgOctopus", 0, 0, 20, 20);
            m.Box(st + ".bgboss", 0, 0, 60, 60, 3);
            m.Box(st + ".bgboss.bglight", 0, 0, 60, 60);
            for (const char* group : {".bgstargroup.bgstar0", ".bgboss.bgstargroup.bgstar0"})
                for (int star = 1; star <= 3; ++star)
                    m.Box(st + group + std::to_string(star), 0, 0, 10, 10, 2);
        }
    }
    for (int strip = 1; strip <= 2; ++strip) {
        const std::string dots = kScreen + ".bgsinglemode.bgtab0" + std::to_string(strip);
        m.Box(dots, 300, 440, 660, 460);
        for (int i = 1; i <= (strip == 1 ? 24 : 23); ++i) {
            char name[16];
            std::snprintf(name, sizeof name, ".tab%02d", i);
            m.Box(dots + name, 300 + i * 12, 440, 310 + i * 12, 450, 2);
        }
    }
    // The screen's own callback clip (the focus ring) and the clip the ring centres on.
    m.Box(kScreen + ".displaycallback", 0, 0, 960, 640);
    m.Box(kScreen + ".solomode", 0, 0, 100, 60);
    m.Place(kScreen + ".solomode", 100, 100);
    m.Box(kScreen + ".btnpage03", 0, 300, 40, 360, 2);
    m.Box(kScreen + ".btnpage04", 920, 300, 960, 360, 2);
    m.Box(kScreen + ".bgScrollbargroup", 100, 480, 860, 500);
    m.Box(kScreen + ".bgScrollbargroup.btnBar", 100, 480, 160, 500);
    m.Box(kScreen + ".btnrank", 0, 0, 60, 60, 2);
    m.Box(kScreen + ".bgBatterygroup01", 620, 20, 690, 80);
    m.Box(kScreen + ".bgBatterygroup01.btn", 620, 20, 690, 80);
    m.Box(kScreen + ".bgchoosemode01", 300, 20, 660, 80);
    m.Box(kScreen + ".bgchoosemode02", 300, 20, 660, 80);
    m.Box(kScreen + ".bgchoosemode02.bgmodechoosegroup_02.btntab01", 480, 20, 600, 80, 2);
    m.Box(kScreen + ".bgstar", 700, 20, 940, 80);
    m.Box(kScreen + ".bgstar.bgForcegroup", 700, 20, 940, 80);
    m.Box(kScreen + ".bgstar.bgForcegroup.btnadd01", 900, 20, 940, 60, 2);
    m.Box(kScreen + ".bgstar.bgline", 700, 60, 940, 70, 101);
    m.Box(kScreen + ".bgstar.bgstargroup", 700, 20, 800, 60);
    m.Text(kScreen + ".bgstar.text").Text(kScreen + ".bgstar.text01").Text(kScreen + ".bgstar.text02");
    for (int i = 1; i <= DlgNewGameMode::kBalls; ++i) {
        const std::string b = Ball(i);
        m.Box(b, 0, 0, 160, 240);
        m.Place(b, (i - 1) * 180, 0);
        m.Box(b + ".btnmode", 0, 0, 160, 240);
        m.Box(b + ".bglight", 0, 0, 160, 240);
        m.Box(b + ".bglock", 0, 0, 160, 40);
        m.Text(b + ".bglock.txtlock");
        for (const char* mark : {"bgblue", "bgred", "bggreen"})
            m.Box(b + ".bglock." + mark, 0, 0, 10, 10);
        m.Box(b + ".bgbiglock", 0, 0, 160, 240);
        m.Box(b + ".bgblack", 0, 0, 160, 240);
        m.Box(b + ".bgnews", 0, 0, 20, 20);
        m.Box(b + ".bgplayernumber", 0, 200, 160, 240, 3);
        m.Text(b + ".bgplayernumber.txtnumber");
        m.Box(b + ".bgstar", 0, 0, 20, 20, 3);
        m.Box(b + ".bg02.bg", 0, 0, 20, 20);
        for (const char* text : {"txtgamemodename", "txtgamemodename01", "txtgamemodename_subtitle", "txtFrequency",
                                 "txtFrequency01", "txtnumber01"})
            m.Text(b + "." + text);
    }
    m.Box(kScreen + ".bgmodetip", 300, 200, 660, 440);
    for (const char* button : {"btn01", "btn02"}) {
        const int x0 = button[4] == '1' ? 320 : 500;
        m.Box(kScreen + ".bgmodetip." + button, x0, 380, x0 + 140, 430, 2);
        m.Box(kScreen + ".bgmodetip." + button + ".anim", 0, 0, 10, 10, 2);
    }
    for (const char* other : {"moduleaquarium", "waitgame", "paihangbang", "modelcheckpoint"})
        m.Box(other, 100, 100, 860, 540);
    // The room creation screen: eight map slots 100 pixels apart over an 80-frame carousel.
    const std::string c = "moudleCreatehome";
    m.Box(c, 0, 0, 960, 640);
    m.Box(c + ".bgmengban", 0, 100, 960, 500);
    m.Box(c + ".animmode01", 0, 100, 960, 500, 80);
    m.Box(c + ".animmode01.btnmode", 0, 100, 960, 500);
    m.Box(c + ".btnconfirm", 800, 20, 940, 80, 2);
    m.Text(c + ".txtChoosemap", 300, 40);
    for (int i = 1; i <= 8; ++i) {
        const std::string slot = c + ".animetmode0" + std::to_string(i);
        m.Box(slot, 0, 0, 80, 200);
        m.Place(slot, (i - 1) * 100, 150);
        m.Box(slot + ".btnmode", 0, 0, 80, 200);
        m.Box(slot + ".bggray", 0, 0, 80, 200);
        m.Text(slot + ".txtgamemodename01");
    }
    m.Box("moduleTipBox", 280, 260, 680, 380).Text("moduleTipBox.txtTipBox", 300, 300);
    return m.Bytes();
}

// A mode record as the mode synchronisation stores it in the page lists.
_st_game_mode_data Mode(uint32_t id, int group, uint32_t position, int requiredLevel = 1)
{
    _st_game_mode_data m;
    m.modeId = id;
    m.value24 = group;
    m.modeKind = position;
    m.requiredLevel = requiredLevel;
    m.maxUsers = 4;
    m.minUsers = 2;
    m.nameKey = "mode_" + std::to_string(id);
    m.text5 = m.nameKey;
    return m;
}

RoradeVO::Cursor Cursor(float x, float y)
{
    RoradeVO::Cursor c;
    c.x = x;
    c.y = y;
    return c;
}

class DlgNewGameModeTest : public testkit::LobbyScreenFixture {
protected:
    void SetUp() override
    {
        LobbyScreenFixture::SetUp();
        OpenLobby(ModeChoiceMovie());
        SetLevel(10);
        StartSession();
        DataFromServer::newInstance();
        InterruptMgr::newInstance();
        lgm = LGM::newInstance();
        lgm->Init(0);
        screen = dynamic_cast<DlgNewGameMode*>(lgm->GetDlg(LGM::DLG_NEW_GAME_MODE));
        ASSERT_NE(nullptr, screen);
        savedCreateMap = g_isCreateMap;
        g_isCreateMap = false;
        cur_game_mode_type = -1;
    }
    void TearDown() override
    {
        g_isCreateMap = savedCreateMap;
        LobbyScreenFixture::TearDown();
    }
    void SetModes(const std::vector<_st_game_mode_data>& modes)
    {
        game->SetGameModeList(modes);
        screen->_InitGameModeSum();
    }
    // A tap on a ball: press, release and click over its middle.
    void Tap(int slot)
    {
        fplayer::character* touch = Clip(kScreen + ".bgnormalmode.btnscroll");
        const float x = GetClipMember(Clip(Ball(slot + 1)), "_x") + 80, y = 300;
        screen->onPressed(nullptr, touch, 0, Cursor(x, y));
        screen->onReleased(nullptr, touch, 0, Cursor(x, y));
        screen->onClicked(nullptr, touch, 0, Cursor(x, y));
    }

    testkit::ScopedSwfScale scale;
    testkit::UiStrings strings{2100};
    DlgNewGameMode* screen = nullptr;
    bool savedCreateMap = false;
};

TEST_F(DlgNewGameModeTest, ShowsLandOnTheirTabAndCountTheTabsModes)
{
    SetModes({Mode(3, 0, 0), Mode(9, 1, 0), Mode(12, 1, 1), Mode(20, 2, 0), Mode(16, 8, 0), Mode(24, 8, 1),
              Mode(27, 5, 2)});
    EXPECT_EQ((std::vector<int>{2, 1, 1, 2}), std::vector<int>(screen->m_tabCounts, screen->m_tabCounts + 4));

    // A first show without a tab lands on tab 3 (the running client has a tutorial manager with
    // no tutorial running).
    TuitionMgr::newInstance();
    screen->Show(true);
    testkit::DropSingleton<TuitionMgr>();
    EXPECT_EQ(3, screen->GetCurTab());
    EXPECT_EQ(3, cur_game_mode_type);
    EXPECT_TRUE(Visible(kScreen + ".bgchoosemode01"));
    EXPECT_FALSE(Visible(kScreen + ".bgchoosemode02"));
    screen->ShowNotEffect(false);

    // A newcomer lands on tab 1, whatever was shown before; during room creation the tab stays.
    SetLevel(1);
    screen->Show(true);
    EXPECT_EQ(1, screen->GetCurTab());
    EXPECT_EQ(0, screen->GetFirstVisibleItem());
    screen->ShowNotEffect(false);
    screen->ShowMode(2, -1);
    g_isCreateMap = true;
    screen->Show(true);
    EXPECT_EQ(2, screen->GetCurTab());
}

// A finger on the mode list, as the menu hands the touch over, scrolls it unless a tutorial that
// is not a task's runs (the list then stays where the tutorial points); the running client
// always has a tutorial manager, mostly with no tutorial in it.
TEST_F(DlgNewGameModeTest, TheModeListScrollsUnlessAGuidedTutorialRuns)
{
    SetModes({Mode(16, 8, 0), Mode(17, 8, 1), Mode(18, 8, 2), Mode(19, 8, 3), Mode(21, 8, 4)});
    const struct {
        const char* what;
        int running;
        bool scrolls;
    } rows[] = {
        {"no tutorial running", -1, true},
        {"the mode ball tutorial runs", 15, false},
    };
    fplayer::character* touch = Clip(kScreen + ".bgnormalmode.btnscroll");
    for (const auto& r : rows) {
        TuitionMgr::newInstance();
        screen->ShowThisPage(3);
        screen->ShowNotEffect(true);
        if (r.running >= 0)
            testkit::StartTutorial(r.running);
        screen->onPressedGeneral(nullptr, touch, 0, Cursor(600, 300));
        screen->onDraggedGeneral(nullptr, touch, 0, Cursor(450, 300));
        const int dragged = screen->GetBook().m_moveState;
        screen->onReleasedGeneral(nullptr, touch, 0, Cursor(450, 300));
        screen->onClickedGeneral(nullptr, touch, 0, Cursor(450, 300));
        for (int frame = 0; frame < 200; ++frame)
            screen->Update(50);
        EXPECT_EQ(r.scrolls, dragged == BookImpl::MOVE_DRAGGING) << r.what << " " << dragged;
        screen->ShowNotEffect(false);
        testkit::DropSingleton<TuitionMgr>();
    }
}

TEST_F(DlgNewGameModeTest, OneOrTwoModesAreCentredAndMoreKeepTheirPlaces)
{
    SetModes({Mode(3, 0, 0), Mode(9, 1, 0), Mode(12, 1, 1), Mode(16, 8, 0), Mode(17, 8, 1), Mode(18, 8, 2),
              Mode(19, 8, 3)});
    auto middle = [&](int from, int to) {
        const float x0 = GetClipMember(Clip(Ball(from + 1)), "_x");
        const float x1 = GetClipMember(Clip(Ball(to + 1)), "_x") + GetClipMember(Clip(Ball(to + 1)), "_width");
        return (x0 + x1) / 2;
    };
    screen->ShowThisPage(2);
    EXPECT_NEAR(480.0f, middle(0, 0), 1.0f) << "one mode";
    EXPECT_TRUE(Visible(Ball(1)));
    EXPECT_FALSE(Visible(Ball(2)));
    screen->ShowMode(1, -1);
    EXPECT_NEAR(480.0f, middle(0, 1), 1.0f) << "two modes";
    screen->ShowMode(3, -1);
    EXPECT_NEAR(0.0f, GetClipMember(Clip(Ball(1)), "_x"), 0.5f) << "four modes keep their places";
    EXPECT_TRUE(Visible(kScreen + ".bgScrollbargroup"));
}

TEST_F(DlgNewGameModeTest, BallsShowLocksAndTheirReasons)
{
    game->m_vecGateModes = {};
    game->m_mapPassport[18].needsPassport = 1;
    game->m_mapPassport[18].price = 30;
    SetModes({Mode(16, 8, 0, -1), Mode(17, 8, 1, 30), Mode(18, 8, 2), Mode(19, 8, 3)});
    struct Row {
        int slot;
        bool locked;
        std::string text;
        bool blue, red, green;
    };
    const Row rows[] = {
        {0, true, "ui344", true, false, false},   // closed
        {1, true, "ui213", false, false, true},   // level 30 needed, the player is 10
        {2, true, "ui942", false, true, false},   // passport
        {3, false, "", false, false, true},       // open
    };
    screen->ShowThisPage(3);
    for (const Row& r : rows) {
        const std::string lock = Ball(r.slot + 1) + ".bglock";
        EXPECT_EQ(r.locked, screen->GetBall(r.slot).locked) << r.slot;
        EXPECT_EQ(r.locked, Visible(lock)) << r.slot;
        EXPECT_EQ(r.locked, Visible(Ball(r.slot + 1) + ".bgblack")) << r.slot;
        EXPECT_EQ(r.text, Text(lock + ".txtlock")) << r.slot;
        EXPECT_EQ(r.blue, Visible(lock + ".bgblue")) << r.slot;
        EXPECT_EQ(r.red, Visible(lock + ".bgred")) << r.slot;
        EXPECT_EQ(r.green, Visible(lock + ".bggreen")) << r.slot;
    }
}

// An achievement-locked ball names the achievement by the text its row names, not by its id.
TEST_F(DlgNewGameModeTest, AnAchievementLockNamesTheAchievement)
{
    DatabaseMgr::GetTable<String_Achievement>(false, true);
    for (auto [id, text] : {std::pair<uint32_t, const char*>{900, "Eat ten crabs"}, {500, "text of the id"}}) {
        String_Achievement row;
        row.id = id;
        row.text = text;
        DatabaseMgr::GetTable<String_Achievement>(false)->AddEntry(&row);
    }
    AchievementRecord gate;
    gate.Col(0) = 500;
    gate.Col(AchievementRecord::COL_NAME) = 900;
    game->m_mapModeAchievement[17] = gate;
    SetModes({Mode(17, 8, 0)});
    screen->ShowThisPage(3);
    const std::string lock = Ball(1) + ".bglock";
    EXPECT_TRUE(screen->GetBall(0).locked);
    EXPECT_EQ("Eat ten crabs", Text(lock + ".txtlock"));
    EXPECT_TRUE(Visible(lock + ".bggreen"));
    EXPECT_FALSE(Visible(lock + ".bgred"));
    DatabaseMgr::GetTable<String_Achievement>(false, true);
}

// The game's full list keeps the records as the server sent them; only the page lists number
// them by their place in the group. The balls filled while the screen opens are numbered by the
// page list, like every later fill.
TEST_F(DlgNewGameModeTest, TheFirstFillReadsThePageListsPositions)
{
    game->m_vecGameModes = {Mode(9, 8, 0), Mode(16, 8, 0), Mode(3, 8, 0, 30)};
    game->m_mapGameModes[0] = {Mode(9, 8, 0), Mode(16, 8, 1), Mode(3, 8, 2, 30)};
    game->m_mapGameModes[1] = game->m_mapGameModes[0];
    screen->ShowThisPage(3);
    const bool locked[3] = {false, false, true};
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_TRUE(Visible(Ball(slot + 1))) << slot;
        EXPECT_EQ(locked[slot], screen->GetBall(slot).locked) << slot;
        EXPECT_EQ(locked[slot], Visible(Ball(slot + 1) + ".bgblack")) << slot;
    }
}

TEST_F(DlgNewGameModeTest, UserCountsFillTheBadgesByBucket)
{
    SetModes({Mode(16, 8, 0)});
    screen->ShowThisPage(3);
    GameInfo info;
    screen->GetGameInfoByIdx(info, 0);
    const std::string badge = Ball(1) + ".bgplayernumber";
    struct Row {
        unsigned count;
        bool shown;
        int frame;
        std::string text;
    };
    const Row rows[] = {{0, false, -1, ""},      {1, true, 2, "ui1482"},   {10, true, 2, "ui1482"},
                        {11, true, 2, "ui1442"}, {30, true, 2, "ui1442"}, {31, true, 1, "ui1443"},
                        {60, true, 1, "ui1443"}, {61, true, 0, "ui1444"}};
    for (const Row& r : rows) {
        GameModeUserCount count;
        count.m_game = info;
        count.m_count1 = int32_t(r.count);
        DataFromServer::instance()->SetModeCounts({count});
        screen->Update(33);
        EXPECT_EQ(r.shown, Visible(badge)) << r.count;
        if (r.frame >= 0) {
            EXPECT_EQ(r.frame, Clip(badge)->get_current_frame()) << r.count;
        }
        EXPECT_EQ(r.text, Text(badge + ".txtnumber")) << r.count;
        EXPECT_FALSE(DataFromServer::instance()->m_modeCountsChanged) << r.count;
    }
}

TEST_F(DlgNewGameModeTest, CostChallengesAndTheNewMark)
{
    game->m_userPower.modeCosts[16] = {1, 2};
    game->m_mapChalngTimes[16].limit = 3;
    game->m_mapChalngTimes[16].used = 5;
    game->m_mapChalngTimes[17].limit = 3;
    game->m_mapChalngTimes[17].used = 1;
    LGM::SetLocalConfig("10001_17", "0");
    LGM::SetLocalConfig("10001_18", "1");
    SetModes({Mode(16, 8, 0), Mode(17, 8, 1, 5), Mode(18, 8, 2, 5)});
    screen->ShowThisPage(3);
    EXPECT_EQ("ui2061", Text(Ball(1) + ".txtFrequency01")) << "the cost's text";
    EXPECT_TRUE(Visible(kScreen + ".bgstar.bgForcegroup")) << "a shown mode costs energy";
    EXPECT_EQ("0", Text(Ball(1) + ".txtnumber01")) << "more used than allowed";
    EXPECT_EQ("2", Text(Ball(2) + ".txtnumber01"));
    EXPECT_FALSE(Visible(Ball(3) + ".txtnumber01")) << "no challenge entry";
    EXPECT_FALSE(Visible(Ball(1) + ".bgnews")) << "level 1 modes are never new";
    EXPECT_TRUE(Visible(Ball(2) + ".bgnews"));
    EXPECT_FALSE(Visible(Ball(3) + ".bgnews")) << "already seen";
    SetLevel(40);
    screen->RefreshGameMode();
    EXPECT_FALSE(Visible(Ball(2) + ".bgnews")) << "no marks from level 40";
}

TEST_F(DlgNewGameModeTest, ATeamModeGoesToTheTeamStateAndARoomModeSearches)
{
    SetModes({Mode(3, 8, 0), Mode(9, 8, 1), Mode(16, 8, 2)});
    auto* waiting = dynamic_cast<DlgWaiting*>(lgm->GetDlg(29));
    ASSERT_NE(nullptr, waiting);
    screen->ShowThisPage(3);
    Tap(0);
    EXPECT_EQ(1, waiting->m_state);
    EXPECT_TRUE(waiting->IsShow());
    EXPECT_EQ(screen, waiting->GetLastDlg());
    EXPECT_FALSE(screen->IsShow());
    EXPECT_EQ(3, game->GetGameModeID());

    waiting->ShowNotEffect(false);
    waiting->m_state = 0;
    waiting->SetLastDlg(nullptr);
    screen->ShowThisPage(3);
    Tap(1);
    EXPECT_EQ(0, waiting->m_state) << "a room mode searches";
    EXPECT_FALSE(waiting->IsShow());
    EXPECT_EQ(screen, waiting->GetLastDlg()) << "the search names the screen the waiting room returns to";
    EXPECT_EQ(9, game->GetGameModeID());
    EXPECT_FALSE(screen->IsShow());
}

// A tutorial that enters a mode for the player takes the ball its own page holds for it; on a
// page opened before it began, the first ball, where before nothing was entered and the tutorial
// waited for a match that never came.
TEST_F(DlgNewGameModeTest, ATutorialEntersTheBallItsPageHoldsElseTheFirst)
{
    SetModes({Mode(10, 1, 0), Mode(9, 1, 1)});
    screen->ShowThisPage(1);
    screen->EnterTutorialBall(0);
    EXPECT_EQ(10, game->GetGameModeID());
    EXPECT_FALSE(screen->IsShow());

    // The teaching tutorial's page holds the teaching mode's ball, the second here.
    screen->ShowThisPage(1);
    screen->ShowTuitionMode(5);
    screen->EnterTutorialBall(0);
    EXPECT_EQ(9, game->GetGameModeID());
}

// The solo-mode tip: "no" plays nothing, "yes" searches a room of the solo mode; either answer
// is kept and hides the tip.
TEST_F(DlgNewGameModeTest, TheSoloModeTipsAnswerIsKeptAndYesSearchesTheSoloMode)
{
    SetModes({Mode(16, 8, 0)});
    auto* waiting = dynamic_cast<DlgWaiting*>(lgm->GetDlg(29));
    ASSERT_NE(nullptr, waiting);
    screen->ShowThisPage(3);
    game->SetGameModeID(16);
    const std::string tip = kScreen + ".bgmodetip";
    struct Row {
        const char* button;
        int mode; // the game's mode after the answer
        bool searched;
    };
    for (const Row& r : {Row{"btn02", 16, false}, Row{"btn01", 9, true}}) {
        LGM::SetLocalConfig("has_play_solo_mode", "0");
        waiting->SetLastDlg(nullptr);
        Clip(tip)->m_visible = true;
        fplayer::character* button = Clip(tip + "." + r.button);
        screen->onPressed(nullptr, button, 0, Cursor(400, 400));
        screen->onReleased(nullptr, button, 0, Cursor(400, 400));
        screen->onClicked(nullptr, button, 0, Cursor(400, 400));
        EXPECT_FALSE(Visible(tip)) << r.button;
        char answered[8] = {};
        EXPECT_TRUE(LGM::GetLocalConfig("has_play_solo_mode", answered) && std::string(answered) == "1")
            << r.button;
        EXPECT_EQ(r.mode, game->GetGameModeID()) << r.button;
        EXPECT_EQ(r.searched, waiting->GetLastDlg() == screen) << r.button;
    }
    EXPECT_EQ(255, game->GetGameModeUserNumMax());
}

TEST_F(DlgNewGameModeTest, ChoosingTheTeamsOwnModeFromTheWaitingRoomSendsNothing)
{
    SetModes({Mode(3, 8, 0)});
    auto* waiting = dynamic_cast<DlgWaiting*>(lgm->GetDlg(29));
    GameInfo same;
    screen->GetGameInfoByIdx(same, 0);
    game->SetGameInfoEx(same, true);
    screen->ShowThisPage(3);
    screen->m_fromWaitingRoom = true;
    Tap(0);
    EXPECT_EQ(1, waiting->m_state);
    EXPECT_TRUE(waiting->IsShow());
    EXPECT_FALSE(screen->IsShow());
}

// A refused tap leaves the team's mode alone: choosing the team's own mode after it still goes
// back to the team state without asking the lobby for a change.
TEST_F(DlgNewGameModeTest, ARefusedTapChangesNothing)
{
    SetModes({Mode(3, 8, 0), Mode(17, 8, 1, 30)});
    auto* waiting = dynamic_cast<DlgWaiting*>(lgm->GetDlg(29));
    ASSERT_NE(nullptr, waiting);
    GameInfo same;
    screen->GetGameInfoByIdx(same, 0);
    game->SetGameInfoEx(same, true);
    screen->ShowThisPage(3);
    screen->m_fromWaitingRoom = true;
    Tap(1);
    EXPECT_TRUE(screen->IsShow());
    EXPECT_EQ(3, game->GetGameModeID()) << "the level-locked mode did not become the game's";
    EXPECT_FALSE(game->m_gameInfo != same);
    Tap(0);
    EXPECT_EQ(1, waiting->m_state);
    EXPECT_TRUE(waiting->IsShow()) << "the team's own mode is no change";
    EXPECT_FALSE(game->m_gameInfo != same);
}

// A tap on a passport-locked mode, here or from the waiting room, leaves the game's mode as it
// was; the offer it shows buys the passport of the tapped mode.
TEST_F(DlgNewGameModeTest, APassportLockedTapKeepsTheModeAndOffersThatModesPassport)
{
    cgm = CGM::newInstance();
    cgm->Init(0);
    auto* box = dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX));
    ASSERT_NE(nullptr, box);
    ASSERT_NE(nullptr, lgm->GetDlg(LGM::DLG_AQUARIUM));
    game->m_mapPassport[18].needsPassport = 1;
    game->m_mapPassport[18].price = 30;
    session->m_client.GetCurUser().m_currency1 = 100;
    SetModes({Mode(3, 8, 0), Mode(18, 8, 1)});
    for (const bool fromWaitingRoom : {false, true}) {
        SCOPED_TRACE(fromWaitingRoom ? "from the waiting room" : "from the home screen");
        GameInfo same;
        screen->GetGameInfoByIdx(same, 0);
        game->SetGameInfoEx(same, true);
        screen->ShowThisPage(3);
        screen->m_fromWaitingRoom = fromWaitingRoom;
        box->Clear();
        sent.clear();
        // The purchase's wait of the round before is over.
        if (UIWaitMgr* waits = UIWaitMgr::s_instance.get())
            waits->CancelWait(140);
        Tap(1);
        EXPECT_EQ(3, game->GetGameModeID()) << "the refused mode did not become the game's";
        EXPECT_FALSE(game->m_gameInfo != same);
        ASSERT_EQ(1u, box->GetQueue().size());
        EXPECT_EQ("ui944", box->GetQueue().back().text);
        ASSERT_NE(nullptr, box->GetQueue().back().callback);
        int confirm = 10;
        box->GetQueue().back().callback->Execute(&confirm);
        ASSERT_EQ(1, Sent(139));
        EXPECT_EQ(std::string("\x12\0\0\0", 4), Bodies(139).front()) << "the passport of the tapped mode";
        EXPECT_EQ(3, game->GetGameModeID());
    }
}

TEST_F(DlgNewGameModeTest, TheEnergyTimeCountsWholeMinutes)
{
    SetModes({Mode(16, 8, 0)});
    game->m_userPower.maxPower = 10;
    game->m_userPower.curPower = 5;
    game->m_userPower.nextRecoverTime = uint32_t(eng::os::Timer::getRealTime()) + 75 * 60 * 1000 + 500;
    screen->ShowThisPage(3);
    screen->Update(0);
    EXPECT_EQ("75:00", Text(kScreen + ".bgstar.text01"));
    EXPECT_EQ("5/10", Text(kScreen + ".bgstar.text02"));
    EXPECT_EQ(50, Clip(kScreen + ".bgstar.bgline")->get_current_frame());
    game->m_userPower.curPower = 10;
    screen->Update(0);
    EXPECT_EQ("MAX", Text(kScreen + ".bgstar.text01"));
}

// While a room is being created, the modes created directly search at once and the others open
// the map screen; a target mode on the last page keeps the page full.
TEST_F(DlgNewGameModeTest, RoomCreationCreatesDirectlyOrOpensTheMapScreen)
{
    SetModes({Mode(12, 8, 0), Mode(16, 8, 1), Mode(3, 8, 2)});
    auto* waiting = dynamic_cast<DlgWaiting*>(lgm->GetDlg(29));
    DlgBase* maps = lgm->GetDlg(41);
    g_isCreateMap = true;
    const struct {
        int slot;
        bool mapScreen;
    } rows[] = {{0, false}, {1, true}};
    for (const auto& r : rows) {
        waiting->SetLastDlg(nullptr);
        maps->ShowNotEffect(false);
        screen->ShowThisPage(3);
        Tap(r.slot);
        EXPECT_EQ(r.mapScreen, maps->IsShow()) << r.slot;
        EXPECT_EQ(r.mapScreen ? nullptr : screen, waiting->GetLastDlg()) << r.slot;
        if (r.mapScreen) {
            EXPECT_EQ(screen, maps->GetLastDlg());
        }
        EXPECT_FALSE(screen->IsShow()) << r.slot;
    }
}

TEST_F(DlgNewGameModeTest, ATargetModeIsBroughtIntoViewWithAFullLastPage)
{
    std::vector<_st_game_mode_data> modes;
    for (uint32_t p = 0; p < 8; ++p)
        modes.push_back(Mode(30 + p, 8, p));
    SetModes(modes);
    screen->ShowThisPage(3);
    const struct {
        int mode, position, first;
    } rows[] = {{37, 7, 5}, {35, 5, 5}, {32, 2, 2}, {30, 0, 0}, {99, -1, 0}};
    for (const auto& r : rows) {
        int position = -2;
        screen->ShowTarMode(3, r.mode, position);
        EXPECT_EQ(r.position, position) << r.mode;
        if (position >= 0) {
            EXPECT_EQ(r.first, screen->FirstItemShowing(3, position)) << r.mode;
        }
    }
}

TEST_F(DlgNewGameModeTest, LockedModesTellWhyOnce)
{
    cgm = CGM::newInstance();
    cgm->Init(0);
    auto* box = dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX));
    ASSERT_NE(nullptr, box);
    game->m_mapPassport[18].needsPassport = 1;
    game->m_mapPassport[18].price = 30;
    SetModes({Mode(16, 8, 0, -1), Mode(17, 8, 1, 30), Mode(18, 8, 2)});
    screen->ShowThisPage(3);
    const struct {
        int slot;
        const char* text;
    } rows[] = {{0, nullptr}, {1, "ui1126"}, {2, "ui944"}};
    for (const auto& r : rows) {
        const size_t before = box->GetQueue().size();
        Tap(r.slot);
        if (!r.text) {
            EXPECT_EQ(before, box->GetQueue().size()) << "a closed mode says nothing";
            continue;
        }
        ASSERT_EQ(before + 1, box->GetQueue().size()) << r.slot;
        EXPECT_EQ(r.text, box->GetQueue().back().text) << r.slot;
        EXPECT_TRUE(screen->IsShow()) << "the screen stays";
    }
}

// A mode's how-to-play card shown over the screen goes when the screen goes.
// The rank button hands the screen over to the leaderboards, which come back to it; the battery
// offers its limited store good only while energy is below the maximum (here sold out for the day).
TEST_F(DlgNewGameModeTest, TheRankButtonOpensTheLeaderboardsAndTheBatteryOffersItsGood)
{
    cgm = CGM::newInstance();
    cgm->Init(0);
    SetModes({Mode(16, 8, 0)});
    screen->ShowThisPage(3);
    DlgBase* ranks = lgm->GetDlg(LGM::DLG_RANK_HOMEPAGE);
    ASSERT_NE(nullptr, ranks);
    screen->onClicked(nullptr, Clip(kScreen + ".btnrank"), 0, Cursor(30, 30));
    EXPECT_FALSE(screen->IsShow());
    EXPECT_TRUE(ranks->IsShow());
    EXPECT_EQ(screen, ranks->GetLastDlg());

    screen->ShowThisPage(3);
    st_limit_store other, battery;
    other.storeId = 2024;
    battery.storeId = 2025;
    game->m_vecLimitStore = {other, battery};
    game->m_userPower.maxPower = 10;
    auto* box = dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX));
    ASSERT_NE(nullptr, box);
    const struct {
        int power;
        int storeIndex;
        size_t notices;
    } rows[] = {{10, 0, 0}, {9, 1, 1}};
    for (const auto& r : rows) {
        game->m_userPower.curPower = r.power;
        game->m_limitStoreIndex = 0;
        screen->onClicked(nullptr, Clip(kScreen + ".bgBatterygroup01.btn"), 0, Cursor(650, 50));
        EXPECT_EQ(r.storeIndex, game->m_limitStoreIndex) << r.power;
        ASSERT_EQ(r.notices, box->GetQueue().size()) << r.power;
    }
    EXPECT_EQ("ui1868", box->GetQueue().front().text);
}

// ---- the story tab ----

// Stage positions: pairs after a first ignored token, a last x alone keeping the y before it, the
// first group for the main line and the second for the branch stages.
TEST(StoryStagePositionsTest, PairsFollowTheFirstTokenOfTheirGroup)
{
    using Positions = std::vector<std::pair<int, int>>;
    const struct {
        const char* text;
        int sequence;
        Positions want;
    } rows[] = {
        {"0,100,200,300,400", 0, {{100, 200}, {300, 400}}},
        {"0,100", 0, {{100, 0}}},
        {"0", 0, {}},
        {"7,10,20,30", 0, {{10, 20}, {30, 20}}},
        {"0,1,2;9,5,6", 1, {{5, 6}}},
        {"0,1,2;9,5,6;0,7,8", 2, {}},
        {"0,1,2", 1, {}},
        {"", 0, {}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.want, DlgNewGameMode::StagePositions(r.text, r.sequence)) << r.text << " #" << r.sequence;
}

class DlgNewGameModeStoryTest : public DlgNewGameModeTest {
protected:
    void TearDown() override
    {
        game->m_pGameLevelMgr = nullptr;
        levels.reset();
        DatabaseMgr::GetTable<GameLevel>(false, true);
        DatabaseMgr::GetTable<GameLevel_Type>(false, true);
        DatabaseMgr::GetTable<String_GameLevel>(false, true);
        b_story_mode_failed = false;
        DlgNewGameModeTest::TearDown();
    }
    struct Stage {
        int story, seq, parent;
        bool done, boss;
        uint32_t stars;
    };
    // A fresh level manager over the stages, with a record for each chapter (locked or not).
    void Levels(const std::vector<Stage>& stages, const std::vector<std::pair<int, bool>>& chapters)
    {
        DatabaseMgr::GetTable<GameLevel>(false, true);
        for (const Stage& st : stages) {
            GameLevelRecord row;
            row.id = uint32_t(st.story * 1000 + st.seq);
            row.Col(GameLevelRecord::COL_STORY_TYPE) = st.story;
            row.Col(GameLevelRecord::COL_SEQUENCE) = st.seq;
            row.Col(GameLevelRecord::COL_PARENT) = st.parent;
            row.Col(GameLevelRecord::COL_BOSS) = st.boss ? 1 : 0;
            DatabaseMgr::GetTable<GameLevel>(false)->AddEntry(&row);
        }
        levels = std::make_unique<GameLevelMgr>();
        for (const Stage& st : stages) {
            GameLevelRecord* level = levels->GetGameLevel(st.story, st.seq);
            ASSERT_NE(nullptr, level);
            level->completed = st.done;
            level->starsObtained = st.stars;
        }
        for (const auto& [story, locked] : chapters)
            levels->GetChapterLimits()[story].lock = locked ? 1 : 0;
        game->m_pGameLevelMgr = levels.get();
    }
    void Chapter(int story, uint32_t nameId, const char* name, const char* positions, const char* picture)
    {
        GameLevel_Type type;
        type.id = uint32_t(story);
        type.c1_2[1] = picture;
        type.c4 = nameId;
        type.c5 = positions;
        DatabaseMgr::GetTable<GameLevel_Type>(false)->AddEntry(&type);
        String_GameLevel text;
        text.id = nameId;
        text.text = name;
        DatabaseMgr::GetTable<String_GameLevel>(false)->AddEntry(&text);
    }
    static std::string Page(int page) { return kScreen + ".bgsinglemode.group.bg0" + std::to_string(page); }
    static std::string StageClip(int page, int index, bool branch)
    {
        char name[32];
        std::snprintf(name, sizeof name, branch ? ".bgphasezhi%02d" : ".bgphase%02d", index + 1);
        return Page(page) + name;
    }
    // Each dot strip's lit dot ("" when none) and how many of its dots show.
    std::pair<std::string, int> LitDot(const char* strip)
    {
        std::string lit;
        int shown = 0;
        for (int i = 1; i <= 24; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, ".tab%02d", i);
            fplayer::character* dot = Clip(kScreen + ".bgsinglemode." + strip + name);
            if (!dot || !dot->m_visible)
                continue;
            ++shown;
            if (dot->get_current_frame() == 1)
                lit = name + 1;
        }
        return {lit, shown};
    }

    std::unique_ptr<GameLevelMgr> levels;
};

// Chapter records above 0 are listed and the list opens on the chapter last entered; a page shows
// the chapter's name, its stages where the table puts them, numbered, with their states, the next
// stage's light and the stars of completed stages.
TEST_F(DlgNewGameModeStoryTest, AChapterPageShowsItsStagesWhereTheTablePutsThem)
{
    Levels({{3, 1, -1, true, false, 2},
            {3, 2, -1, false, true, 0},
            {3, 3, -1, false, false, 0},
            {3, 4, 0, false, false, 0},
            {3, 5, 1, false, false, 0},
            {5, 1, -1, false, false, 0}},
           {{0, false}, {3, false}, {5, true}});
    Chapter(3, 901, "Shallows", "0,100,200,300,400;0,10,20", "chapter_shallows");
    Chapter(5, 902, "Trench", "", "chapter_trench");
    LGM::SetLocalConfig("10001_last_story_type", "5");
    SetModes({Mode(16, 8, 0)});
    screen->ShowThisPage(0);
    EXPECT_EQ((std::vector<int32_t>{3, 5}), screen->GetStoryTypes());
    // The list is brought to the chapter last entered; the dots and the title follow the page
    // nearer the middle on the next frame.
    screen->Update(0);
    EXPECT_EQ(1, screen->GetMarkedChapter()) << "the chapter last entered";
    EXPECT_EQ("Trench", Text(kScreen + ".bgtop.text")) << "the marked chapter names the screen";
    LGM::SetLocalConfig("10001_last_story_type", "3");
    screen->Show(false);
    screen->ShowThisPage(0);
    screen->Update(0);
    EXPECT_EQ(0, screen->GetMarkedChapter());
    EXPECT_EQ("Shallows", Text(kScreen + ".bgtop.text"));
    const int page = 1;
    ASSERT_EQ(3, screen->GetStoryPage(0).storyType);
    ASSERT_EQ(5, screen->GetStoryPage(1).storyType);
    EXPECT_EQ("Shallows", Text(Page(page) + ".txttitle"));
    EXPECT_EQ("chapter_shallows", screen->GetStoryPage(page - 1).pictureName);
    EXPECT_FALSE(Visible(Page(page) + ".bgopengroup"));
    EXPECT_TRUE(Visible(Page(3 - page) + ".bgopengroup")) << "chapter 5 is locked";

    const struct {
        int index;
        bool branch;
        bool shown;
        int rootFrame;
        const char* target; // "" the root itself, else its sub-clip
        int frame;
        bool light;
        std::vector<int> stars; // frames, -1 hidden
    } rows[] = {
        {0, false, true, 0, "", 0, false, {1, 1, 0}},
        {1, false, true, 3, ".bgboss", 1, true, {-1, -1, -1}},
        {2, false, true, 2, "", 2, false, {-1, -1, -1}},
        {3, false, false, 0, "", 0, false, {-1, -1, -1}},
        {0, true, true, 1, "", 1, false, {-1, -1, -1}},
        {1, true, true, 2, "", 2, false, {-1, -1, -1}},
        {2, true, false, 0, "", 0, false, {-1, -1, -1}},
    };
    for (const auto& r : rows) {
        const std::string clip = StageClip(page, r.index, r.branch);
        SCOPED_TRACE(clip);
        EXPECT_EQ(r.shown, Visible(clip));
        if (!r.shown)
            continue;
        EXPECT_EQ(std::to_string(r.index + 1), Text(clip + ".text"));
        EXPECT_EQ(r.rootFrame, Clip(clip)->get_current_frame());
        const std::string target = clip + r.target;
        EXPECT_EQ(r.frame, Clip(target)->get_current_frame());
        EXPECT_EQ(r.light, Visible(target + ".bglight"));
        if (std::string(r.target).empty()) {
            EXPECT_EQ(r.branch, Visible(clip + ".bgOctopus"));
        }
        std::vector<int> stars;
        for (int i = 1; i <= 3; ++i) {
            const std::string star = target + ".bgstargroup.bgstar0" + std::to_string(i);
            stars.push_back(Visible(star) ? Clip(star)->get_current_frame() : -1);
        }
        EXPECT_EQ(r.stars, stars);
    }
    // The table's positions less (52, 130); the third main-line stage keeps the movie's place.
    const struct {
        int index;
        bool branch;
        float x, y;
    } places[] = {{0, false, 48, 70}, {1, false, 248, 270}, {2, false, 180, 20}, {0, true, -42, -110}};
    for (const auto& pl : places) {
        const std::string clip = StageClip(page, pl.index, pl.branch);
        EXPECT_FLOAT_EQ(pl.x, GetClipMember(Clip(clip), "_x")) << clip;
        EXPECT_FLOAT_EQ(pl.y, GetClipMember(Clip(clip), "_y")) << clip;
    }

    // A tap on a stage opens its card, whatever its state.
    auto* card = dynamic_cast<DlgGameLevel*>(lgm->GetDlg(LGM::DLG_GAME_LEVEL));
    ASSERT_NE(nullptr, card);
    fplayer::character* button = Clip(StageClip(page, 1, true) + ".btn");
    ASSERT_NE(nullptr, button);
    screen->OnClickedLevelList(0, Cursor(DlgBase::GetChrCenterSwfX(button), DlgBase::GetChrCenterSwfY(button)));
    EXPECT_TRUE(card->IsShow());
    EXPECT_EQ(levels->GetGameLevel(3, 5), card->GetGameLevel());
    EXPECT_TRUE(card->IsSideStage());
    EXPECT_EQ(screen, card->GetLastDlg());
}

// Beside the balls' callbacks (this movie's balls have no callback clip), the screen's own clip for
// the focus ring and the two chapter pages; the ring centres on the "solomode" clip.
TEST_F(DlgNewGameModeTest, TheFocusRingHasItsOwnCallbackAndCentresOnTheSoloModeClip)
{
    const size_t before = screen->GetDisplayCallbackCount();
    screen->RegisterDisplayCallback(&BaseMenu::SWFDisplayCallback);
    EXPECT_EQ(before + 3, screen->GetDisplayCallbackCount());
    EXPECT_FLOAT_EQ(150.0f, screen->GetFocusCentre().first);
    EXPECT_FLOAT_EQ(130.0f, screen->GetFocusCentre().second);
}

// A last story type of 0, a missing key or one no longer listed opens the first chapter.
TEST_F(DlgNewGameModeStoryTest, AnUnknownLastChapterOpensTheFirst)
{
    Levels({{3, 1, -1, false, false, 0}, {5, 1, -1, false, false, 0}}, {{3, false}, {5, false}});
    SetModes({Mode(16, 8, 0)});
    for (const char* last : std::initializer_list<const char*>{"0", "9", nullptr}) {
        LGM::SetLocalConfig("10001_last_story_type", last ? last : "");
        if (!last)
            LGM::ReleaseLocalConfig();
        screen->Show(false);
        screen->ShowThisPage(0);
        screen->Update(0);
        EXPECT_EQ(0, screen->GetMarkedChapter()) << (last ? last : "no key");
    }
}

// Dots light from the middle outwards; an odd count uses the second strip.
TEST_F(DlgNewGameModeStoryTest, PageDotsLightFromTheMiddleOutwards)
{
    SetModes({Mode(16, 8, 0)});
    screen->ShowThisPage(0);
    const struct {
        int count, page;
        const char* strip;
        const char* lit;
    } rows[] = {
        {4, 0, "bgtab01", "tab03"}, {4, 1, "bgtab01", "tab01"}, {4, 2, "bgtab01", "tab02"},
        {4, 3, "bgtab01", "tab04"}, {3, 0, "bgtab02", "tab02"}, {3, 1, "bgtab02", "tab01"},
        {3, 2, "bgtab02", "tab03"}, {1, 0, "bgtab02", "tab01"},
    };
    for (const auto& r : rows) {
        screen->SetPagePoint(r.page, r.count);
        const std::string other = std::string(r.strip) == "bgtab01" ? "bgtab02" : "bgtab01";
        EXPECT_TRUE(Visible(kScreen + ".bgsinglemode." + r.strip)) << r.count;
        EXPECT_FALSE(Visible(kScreen + ".bgsinglemode." + other)) << r.count;
        EXPECT_EQ(std::make_pair(std::string(r.lit), r.count), LitDot(r.strip)) << r.count << "/" << r.page;
    }
}

// After a lost story level the tip shows once per user, and the key is kept even without a box.
TEST_F(DlgNewGameModeStoryTest, TheStoryFailTipShowsOncePerUser)
{
    SetModes({Mode(16, 8, 0)});
    b_story_mode_failed = true;
    screen->ShowThisPage(0);
    char kept[8] = {};
    EXPECT_TRUE(LGM::GetLocalConfig("10001_story_fail_tip", kept) && std::string(kept) == "1") << "no box";
    LGM::SetLocalConfig("10001_story_fail_tip", "0");
    cgm = CGM::newInstance();
    cgm->Init(0);
    auto* box = dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX));
    ASSERT_NE(nullptr, box);
    for (int i = 0; i < 2; ++i) {
        screen->Show(false);
        screen->ShowThisPage(0);
    }
    ASSERT_EQ(1u, box->GetQueue().size());
    EXPECT_EQ("ui2080", box->GetQueue().front().text);
}

// A lost level's tip is the losing client's: the next client in the process, whose game starts
// afresh, brings none.
TEST_F(DlgNewGameModeStoryTest, TheNextClientShowsNoTipOfTheLastOnesLostLevel)
{
    b_story_mode_failed = true;
    game->clearAll();
    SetModes({Mode(16, 8, 0)});
    screen->ShowThisPage(0);
    char kept[8] = {};
    EXPECT_FALSE(LGM::GetLocalConfig("10001_story_fail_tip", kept)) << "the last client's lost level was told";
}

// The solo teaching tutorial, on its way from the home screen, points at the solo tab and then at
// the teaching mode's ball, wherever the page holds it; without the tutorial the page points at
// nothing for it.
TEST_F(DlgNewGameModeTest, TheSoloTeachingTutorialPointsAtTheSoloTabThenTheTeachingBall)
{
    TuitionMgr* tuition = TuitionMgr::newInstance();
    SetModes({Mode(10, 1, 0), Mode(9, 1, 1)});
    screen->ShowThisPage(1);
    EXPECT_EQ(nullptr, tuition->GetTuition(5)->FindRecord(1));
    EXPECT_EQ(nullptr, tuition->GetTuition(5)->FindRecord(2));
    screen->Show(false);

    tuition->StartTuition(5, false);
    tuition->SetStep(1);
    screen->ShowThisPage(1);
    const tuition_data* tab = tuition->GetTuition(5)->FindRecord(1);
    ASSERT_NE(nullptr, tab);
    fplayer::character* tabButton = Clip(kScreen + ".bgchoosemode02.bgmodechoosegroup_02.btntab01");
    EXPECT_EQ(tabButton, tab->focus.focusCh);
    EXPECT_EQ(std::vector<fplayer::character*>{tabButton}, tab->focus.responseChs);
    EXPECT_TRUE(tab->focus.clickToNext);
    const tuition_data* ball = tuition->GetTuition(5)->FindRecord(2);
    ASSERT_NE(nullptr, ball);
    fplayer::character* teaching = Clip(Ball(2) + ".btnmode");
    EXPECT_EQ(teaching, ball->focus.focusCh);
    EXPECT_EQ(std::vector<fplayer::character*>{teaching}, ball->focus.responseChs);
    EXPECT_TRUE(ball->focus.clickToNext);
    EXPECT_TRUE(ball->drawFocus);
    testkit::DropSingleton<TuitionMgr>();
}

// The tutorial that starts on this screen has the player touch the first ball's mode button.
TEST_F(DlgNewGameModeTest, TheModeTutorialTouchesTheFirstBall)
{
    TuitionMgr* tuition = TuitionMgr::newInstance();
    screen->Init();
    const tuition_data* target = tuition->GetTuition(15)->FindRecord(1);
    ASSERT_NE(nullptr, target);
    fplayer::character* button = Clip(Ball(1) + ".btnmode");
    EXPECT_EQ(button, target->focus.focusCh);
    EXPECT_EQ(std::vector<fplayer::character*>{button}, target->focus.responseChs);
    EXPECT_EQ(screen, target->focus.dlg);
    testkit::DropSingleton<TuitionMgr>();
}

TEST_F(DlgNewGameModeTest, HidingTheScreenHidesTheModesCard)
{
    cgm = CGM::newInstance();
    cgm->Init(0);
    DlgBase* card = cgm->GetDlg(CGM::DLG_MODE_INSTRUCTION);
    ASSERT_NE(nullptr, card);
    SetModes({Mode(16, 8, 0)});
    screen->ShowThisPage(3);
    card->Show(true);
    ASSERT_TRUE(card->IsShow());
    screen->Show(false);
    EXPECT_FALSE(card->IsShow());
}

// A tap on a mode first starts the task screen's tutorial of that mode (at step 3, tutorial 5 at
// step 4 even when completed) or shows the mode's unread how-to-play card; entering then waits.
TEST_F(DlgNewGameModeTest, AModesTutorialOrUnreadCardComesBeforeEnteringIt)
{
    cgm = CGM::newInstance();
    cgm->Init(0);
    auto* card = dynamic_cast<DlgModeInstruction*>(cgm->GetDlg(CGM::DLG_MODE_INSTRUCTION));
    auto* waiting = dynamic_cast<DlgWaiting*>(lgm->GetDlg(29));
    ASSERT_NE(nullptr, card);
    ASSERT_NE(nullptr, waiting);
    SetModes({Mode(7, 8, 0), Mode(3, 8, 1)});
    const TuitionEntry savedEntry = _tuition_Array[0];
    struct Row {
        const char* what;
        int slot;         // 0: mode 7, the entry's mode; 1: mode 3, which has a card
        int entryType;    // the entry's tutorial
        bool registered;  // the manager holds that tutorial
        bool completed;   // its completion is stored
        int running;      // the running tutorial
        bool tutorialMode;
        bool cardRead;
        int started;      // the tutorial started, -1 none
        int step;
        bool cardShown;
    };
    const Row rows[] = {
        {"the mode's tutorial starts at step 3", 0, 7, true, false, -1, false, false, 7, 3, false},
        {"a completed tutorial does not start", 0, 7, true, true, -1, false, false, -1, 0, false},
        {"tutorial 5 starts at step 4 though completed", 0, 5, true, true, -1, false, false, 5, 4, false},
        {"an unregistered tutorial does not start", 0, 3, false, false, -1, false, false, -1, 0, false},
        {"an entry without a tutorial starts none", 0, -1, true, false, -1, false, false, -1, 0, false},
        {"the running tutorial does not start again", 0, 7, true, false, 7, true, false, -1, 0, false},
        {"an unread card shows", 1, 7, true, false, -1, false, false, -1, 0, true},
        {"a read card does not", 1, 7, true, false, -1, false, true, -1, 0, false},
        {"nothing waits in a tutorial mode", 1, 7, true, false, -1, true, false, -1, 0, false},
    };
    for (const Row& r : rows) {
        TuitionMgr* tuition = TuitionMgr::newInstance();
        _tuition_Array[0].type = r.entryType;
        if (r.registered && r.entryType >= 0)
            tuition->GetTuition(r.entryType)->saveConfig(game->GetCurUser() ? game->GetCurUser()->m_userId.c_str() : "",
                                                         r.completed ? 1 : 0);
        if (r.running >= 0)
            testkit::StartTutorial(r.running);
        game->m_bTutorialLevel = r.tutorialMode && r.running < 0;
        // Mode 3's card is the team eat-fish kind's, read per user.
        LGM::SetLocalConfig("10001_team_eat_instruc", r.cardRead ? "1" : "0");
        card->ShowNotEffect(false);
        waiting->ShowNotEffect(false);
        screen->ShowThisPage(3);
        Tap(r.slot);
        if (r.started >= 0) {
            EXPECT_TRUE(tuition->IsCurTuitionType(r.started)) << r.what;
            EXPECT_EQ(r.step, tuition->GetCurTuitionStep()) << r.what;
        } else {
            EXPECT_EQ(r.running, tuition->GetCurTuitionType()) << r.what;
        }
        EXPECT_EQ(r.cardShown, card->IsShow()) << r.what;
        // Entering leaves the screen: to the team state, or (in a tutorial mode) a room search.
        const bool waits = r.started >= 0 || r.cardShown;
        EXPECT_EQ(waits, screen->IsShow()) << r.what;
        EXPECT_EQ(!waits && !r.tutorialMode, waiting->IsShow()) << r.what;
        testkit::DropSingleton<TuitionMgr>();
    }
    game->m_bTutorialLevel = false;
    _tuition_Array[0] = savedEntry;
}

class DlgCreatRoomTest : public DlgNewGameModeTest {
protected:
    DlgCreatRoom* Creation() { return dynamic_cast<DlgCreatRoom*>(lgm->GetDlg(41)); }
    void SetMaps(const std::vector<int>& ids)
    {
        game->m_vecMapInfo.clear();
        for (int id : ids) {
            _st_map_info map;
            map.mapId = id;
            map.name = "map" + std::to_string(id);
            game->m_vecMapInfo.push_back(map);
        }
    }
};

TEST_F(DlgCreatRoomTest, MapsAreGreyedByTheModesRules)
{
    SetMaps({1, 14, 17, 30});
    DlgCreatRoom* creation = Creation();
    ASSERT_NE(nullptr, creation);
    ASSERT_EQ(8, creation->GetSlotCount());
    const struct {
        int mode;
        std::vector<bool> grey;
    } rows[] = {
        {5, {false, true, true, false}},
        {12, {true, false, true, true}},
        {19, {true, true, false, true}},
    };
    for (const auto& r : rows) {
        game->SetGameModeID(r.mode);
        creation->Show(true);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(r.grey[size_t(i)], Visible("moudleCreatehome.animetmode0" + std::to_string(i + 1) + ".bggray"))
                << "mode " << r.mode << " map " << i;
        EXPECT_FALSE(Visible("moudleCreatehome.animetmode05")) << "no fifth map";
        creation->ShowNotEffect(false);
    }
}

TEST_F(DlgCreatRoomTest, ACreationSendsAnAllowedMapOnly)
{
    SetMaps({1, 14, 17, 30});
    DlgCreatRoom* creation = Creation();
    auto* waiting = dynamic_cast<DlgWaiting*>(lgm->GetDlg(29));
    game->SetGameModeID(12);
    EXPECT_EQ(14, creation->MapToCreate()) << "nothing chosen: the first map the mode allows";
    game->SetGameModeID(5);
    EXPECT_EQ(1, creation->MapToCreate());
    creation->Show(true);
    // A tap on a greyed map does nothing; a tap on an allowed one creates the room on it.
    fplayer::character* greyed = Clip("moudleCreatehome.animetmode02.btnmode");
    creation->onClicked(nullptr, greyed, 0, Cursor(0, 0));
    EXPECT_TRUE(creation->IsShow());
    EXPECT_EQ(0, creation->GetChosenMap());
    creation->onClicked(nullptr, Clip("moudleCreatehome.animetmode04.btnmode"), 0, Cursor(0, 0));
    EXPECT_FALSE(creation->IsShow());
    EXPECT_TRUE(g_bCreatRoom);
    EXPECT_EQ(30, creation->GetChosenMap());
    EXPECT_EQ(creation, waiting->GetLastDlg()) << "the creation went to the game";
    EXPECT_EQ(30, creation->MapToCreate()) << "the tapped map is kept";
    game->SetGameModeID(19);
    EXPECT_EQ(17, creation->MapToCreate()) << "a map the mode does not allow gives way";
    SetMaps({1, 30});
    EXPECT_EQ(-1, creation->MapToCreate()) << "no allowed map: nothing to send";
    g_bCreatRoom = false;
}

// With no map the mode allows, the confirm button has nothing to create: the screen stays, so the
// player is not left without a screen, and no creation is marked as under way.
TEST_F(DlgCreatRoomTest, AConfirmWithNoAllowedMapKeepsTheScreen)
{
    for (const std::vector<int>& maps : {std::vector<int>{}, std::vector<int>{14, 17}}) {
        SetMaps(maps);
        DlgCreatRoom* creation = Creation();
        game->SetGameModeID(5);
        g_bCreatRoom = false;
        creation->Show(true);
        creation->onClicked(nullptr, Clip("moudleCreatehome.btnconfirm"), 0, Cursor(0, 0));
        EXPECT_TRUE(creation->IsShow()) << maps.size();
        EXPECT_FALSE(g_bCreatRoom) << maps.size();
        creation->ShowNotEffect(false);
    }
}

TEST_F(DlgCreatRoomTest, DragsTurnTheCarouselByWholeStepsAndWrap)
{
    SetMaps({1, 2, 3});
    DlgCreatRoom* creation = Creation();
    creation->Show(true);
    ASSERT_GT(creation->GetStep(), 0.0f);
    const float step = creation->GetStep();
    fplayer::character* button = Clip("moudleCreatehome.animmode01.btnmode");
    fplayer::character* carousel = Clip("moudleCreatehome.animmode01");
    const eng::core::rect<int> mask = DlgBase::ClipScreenRect(Clip("moudleCreatehome.bgmengban"));
    const float y = float(mask.UpperLeftCorner.Y + mask.LowerRightCorner.Y) / 2;
    const float x0 = float(mask.UpperLeftCorner.X + mask.LowerRightCorner.X) / 2;
    auto drag = [&](float from, float to) {
        creation->onPressed(nullptr, button, 0, Cursor(from, y));
        creation->onDragged(nullptr, button, 0, Cursor(to, y));
    };
    drag(x0, x0 + 1);
    EXPECT_EQ(0, int(carousel->get_current_frame())) << "within the dead zone";
    drag(x0, x0 + 2.5f * step);
    EXPECT_EQ(77, int(carousel->get_current_frame())) << "right lowers the frame and wraps";
    drag(x0, x0 - 400);
    EXPECT_EQ(int(77 + std::trunc(50 / step + 0.5f)) % 80, int(carousel->get_current_frame()))
        << "a long move counts as 50 pixels and wraps the other way";
    // Small moves add up: the drag start stays until a whole step was made.
    const int before = int(carousel->get_current_frame());
    creation->onPressed(nullptr, button, 0, Cursor(x0, y));
    creation->onDragged(nullptr, button, 0, Cursor(x0 - 0.3f * step, y));
    EXPECT_EQ(before, int(carousel->get_current_frame()));
    creation->onDragged(nullptr, button, 0, Cursor(x0 - 0.6f * step, y));
    EXPECT_EQ(before + 1, int(carousel->get_current_frame()));
}

TEST(ModeMedalTest, RanksPickTheirMedalByThresholds)
{
    const struct {
        int rank, frame;
    } rows[] = {{0, -1}, {1, 0}, {3, 0}, {4, 1}, {10, 1}, {11, 2}, {50, 2}, {51, -1}};
    for (const auto& r : rows)
        EXPECT_EQ(r.frame, DlgNewGameMode::RankMedalFrame(r.rank, 3, 10, 50)) << r.rank;
}

} // namespace newgamemode_test
