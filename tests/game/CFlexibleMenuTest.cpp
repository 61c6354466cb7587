// The home screen's fold-out feature menu through a lobby movie of its clips: the lock rules,
// the stage requests of taps and swipes, the locked tip, the badges, the ice breaking and the
// tutorial shake.
#include "Game/menu/CFlexibleMenu.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/data/AchievementRecord.h"
#include "Game/data/TuitionRows.h"
#include "Game/game/Game.h"
#include "Game/game/TuitionParser.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgMessageBoard.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/TuitionMgr.h"
#include "Game/menu/UIWaitMgr.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/LobbyScreenFixture.h"
#include "support/NewcomerTasks.h"
#include "support/OverlayMovie.h"
#include "support/ScopedScreenSize.h"
#include "support/TutorialScript.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>

namespace flexible_menu_test {

const std::string kMenu = "moduleaquarium.bgmenugroup";
constexpr int kWindowFrames = 39;
constexpr int kIceFrames = 8;

// Pads to two digits as the clip names need: 1 gives 01 as in menubtn01, 10 stays 10. Sixteen
// bytes hold any int with its sign and the closing null.
std::string Btn(int number)
{
    char name[16];
    std::snprintf(name, sizeof name, "%02d", number);
    return name;
}

// The menu's buttons sit in a row at x = 40 + 80 n, all under the scroll area.
int ButtonX(int number) { return 40 + number * 80; }

std::string FlexibleMenuMovie()
{
    testkit::ClipTreeMovie m("LGM");
    m.Box("moduleaquarium", 0, 0, 960, 640);
    m.Box(kMenu, 100, 500, 940, 620).Timeline(kMenu, kWindowFrames);
    m.Box(kMenu + ".btntian", 20, 520, 90, 600, 2);
    m.Box(kMenu + ".callback", 100, 400, 200, 500);
    m.Box(kMenu + ".tanhao", 400, 480, 420, 500).Box(kMenu + ".tanhao.animtanhao", 400, 480, 420, 500, 2);
    // Button n is 60 wide from x = 40 + 80 n: number 1 covers 120 to 180, number 10 covers 840 to
    // 900, both inside the window's 100 to 940. ButtonX(n) + 30 is thus the middle of a button.
    // The group's four frames are what the shake plays through, ending on frame 3.
    for (int n = 1; n <= 10; ++n) {
        const std::string g = kMenu + ".menubtn" + Btn(n);
        const int x = ButtonX(n);
        m.Box(g, x, 520, x + 60, 600).Timeline(g, 4);
        m.Box(g + ".btn" + Btn(n), x, 520, x + 60, 600).Text(g + ".text", x, 580);
        m.Box(g + ".anim", x, 520, x + 60, 600, 2);
        m.Box(g + ".bgtip", x + 40, 520, x + 60, 540).Text(g + ".bgtip.txtnews", x + 40, 520);
        m.Box(g + ".bgtip01", x + 40, 520, x + 60, 540).Text(g + ".bgtip01.txtnews", x + 40, 520);
        m.Box(g + ".animice", x, 520, x + 60, 600, 2);
        m.Box(g + ".bgice", x, 520, x + 60, 600);
        m.Box(g + ".bgice.animanniu", x, 520, x + 60, 600).Timeline(g + ".bgice.animanniu", kIceFrames);
    }
    // Declared last so it lies over the buttons and takes their touches.
    m.Box(kMenu + ".btnscroll", 100, 500, 940, 620);
    m.Box("modulemore", 100, 100, 860, 540).Box("modeltask", 100, 100, 860, 540);
    return m.Bytes();
}

RoradeVO::Cursor At(float x, float y = 560)
{
    RoradeVO::Cursor c;
    c.x = x;
    c.y = y;
    return c;
}

class CFlexibleMenuTest : public testkit::LobbyScreenFixture {
protected:
    void SetUp() override
    {
        LobbyScreenFixture::SetUp();
        strings = std::make_unique<testkit::UiStrings>(2100, std::map<int, std::string>{{2068, "Opens at level %d"}});
        OpenLobby(FlexibleMenuMovie());
        SetLevel(5);
        session = CGameSession::newInstance();
        StartMenus();
        home = dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM));
        ASSERT_NE(nullptr, home);
        menu = home->GetFlexibleMenu();
        ASSERT_NE(nullptr, menu);
        home->Show(true);
        menu->Show(true);
    }
    void TearDown() override
    {
        // Closing comes first, so that whatever the menu leaves in the globals on its way out is
        // overwritten. They live as long as the process, and 9 and true are the values a newly
        // made Game sets too.
        CloseLobby();
        __menu_cur_anim_frame = 9;
        init_flexible_menu_to_zero_frame = true;
        strings.reset();
        LobbyScreenFixture::TearDown();
    }
    // Lock states computed again, as for a new user.
    void Relock(int level)
    {
        // SetLockButtonState() keeps the states it has for the same user, so the flag must be
        // raised before the call; without it a changed level would have no effect.
        SetLevel(level);
        g_refresh_menu_ice_state_once = 1;
        menu->SetLockButtonState();
    }
    // The scroll area covers the buttons, so touches are reported on this clip and the menu has to
    // find the button from the cursor position.
    fplayer::character* Scroll() { return Clip(kMenu + ".btnscroll"); }
    // One movie frame and one menu update.
    void Frame(int ms = 33)
    {
        // The movie counts in seconds and the menu in milliseconds. The movie moves first, so that
        // Update() sees the frame just reached.
        lgm->GetMovie()->GetRoot()->advance(ms / 1000.0f);
        menu->Update(ms);
    }
    void Tap(float x)
    {
        menu->onPressed(nullptr, Scroll(), 0, At(x));
        menu->onReleased(nullptr, Scroll(), 0, At(x));
        menu->onClicked(nullptr, Scroll(), 0, At(x));
    }
    // Tutorial `type` current, showing its one script step or already at its end.
    TuitionMgr* Tutorial(int type, bool shown)
    {
        // The step's id is ten times the type, 8040 for 804. A running tutorial is stopped before
        // the new one starts. With `shown` false it is finished at once, so that nothing of it is
        // showing; the null check covers a start that gives no tutorial.
        testkit::AddTutorialSteps({testkit::TutorialStep(type * 10, 0, type)});
        testkit::StopTutorial();
        BaseTuition* current = testkit::StartTutorial(type);
        if (current && !shown)
            current->finish();
        return TuitionMgr::instance();
    }
    DlgMsgBox* Box() { return dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)); }

    // As members these are set up before SetUp() opens the lobby and last until after TearDown(),
    // so the screen size holds for the whole life of the menus.
    testkit::ScopedScreenSize screen{960, SCREEN_HEIGHT};
    testkit::ScopedSwfScale scale;
    std::unique_ptr<testkit::UiStrings> strings;
    DlgAquarium* home = nullptr;
    CFlexibleMenu* menu = nullptr;
};

// The level must be above the need, not equal to it: index 2 needs 8, so level 8 keeps it locked
// and 19 opens it. Index 1 is locked at level 5 and open at 6, or at 5 once tutorial 805 is done.
// Indexes -1 and 10 lie outside the ten buttons and stay locked even at level 20, though
// GetUnlockedLevel() gives 1 for them.
TEST(FlexibleMenuLocks, LevelsTutorialsAndIndexesDecide)
{
    const struct {
        int level;
        int tutorial; // loaded, 0 none
        int index;
        bool unlocked;
    } rows[] = {{5, 0, 1, false}, {5, 805, 1, true}, {6, 0, 1, true},  {6, 0, 6, false}, {20, 0, 2, true},
                {19, 0, 2, true}, {8, 0, 2, false},  {1, 0, 0, true},  {20, 0, 10, false}, {20, 0, -1, false}};
    Game game(nullptr, nullptr);
    TuitionParser* parser = TuitionParser::instance();
    EXPECT_FALSE(IsButtonUnlocked(0)) << "no user, nothing is open";
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.level << " " << r.tutorial << " " << r.index);
        auto* user = new GameRoomUser();
        user->m_level = r.level;
        game.SetCurUser(user);
        // Cleared for each row, or the 805 of the second row would go on counting in those after
        // it.
        parser->m_doneTuitions.clear();
        if (r.tutorial)
            parser->m_doneTuitions.push_back(r.tutorial);
        EXPECT_EQ(r.unlocked, IsButtonUnlocked(r.index));
    }
    parser->m_doneTuitions.clear();
    EXPECT_EQ(8, GetUnlockedLevel(2));
    EXPECT_EQ(0, GetUnlockedLevel(0));
    EXPECT_EQ(1, GetUnlockedLevel(10));
    EXPECT_EQ(1, GetUnlockedLevel(-1));
}

TEST_F(CFlexibleMenuTest, TheMovieBindsTenButtonsAndTheLocksCoverThemWithIce)
{
    ASSERT_EQ(10u, menu->GetButtons().size());
    menu->SetLockButtonState();
    const std::set<int> open = {0, 3, 4, 8, 9}; // need levels 0, 2, 4, 4, 4 below level 5
    for (int i = 0; i < 10; ++i) {
        const st_popup_button& b = menu->GetButtons()[size_t(i)];
        ASSERT_TRUE(b.btn && b.bgice && b.animanniu) << i;
        EXPECT_EQ(open.count(i) == 1, b.unlocked) << i;
        EXPECT_EQ(open.count(i) == 0, b.bgice->m_visible) << i;
    }
    EXPECT_EQ("ui2005", Text(kMenu + ".menubtn01.text"));
    EXPECT_EQ("ui661", Text(kMenu + ".menubtn06.text")) << "index 3 is number 6";

    // Level 20 is enough for all ten buttons, so index 2 still being locked shows that the states
    // were kept, not computed again. Relock() then raises the flag.
    SetLevel(20);
    menu->SetLockButtonState();
    EXPECT_FALSE(menu->GetButtons()[2].unlocked) << "the same user keeps the states until told";
    Relock(20);
    for (const st_popup_button& b : menu->GetButtons())
        EXPECT_TRUE(b.unlocked);
}

// The account record may come after the home screen shows: the locks and the newcomer's folded
// menu are decided on the level it brings, not on the 0 read before it.
TEST_F(CFlexibleMenuTest, LocksAndTheFoldedMenuWaitForThePlayersLevel)
{
    const struct {
        int level;
        int openButtons;
        int windowFrame;
    } rows[] = {{20, 10, 9}, {1, 1, 0}};
    // Level 0 stands for a record that has not come. The window is put on frame 9 by hand, and
    // neither the frame nor the first-start flag may change while the level is unknown.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.level);
        SetLevel(0);
        g_refresh_menu_ice_state_once = 1;
        init_flexible_menu_to_zero_frame = true;
        RoradeVO::GotoFrame(menu->GetWindow(), 9, false, -1);
        menu->SetLockButtonState();
        menu->SetAnimForTuition();
        Frame();
        EXPECT_EQ(9, menu->GetWindow()->get_current_frame());
        EXPECT_TRUE(init_flexible_menu_to_zero_frame) << "decided before the level was known";

        // No lock or animation call follows this time: the next Update() has to catch up by
        // itself. Level 20 opens all ten and leaves the window on 9; level 1 opens only index 0,
        // which needs 0, and folds the window to frame 0.
        SetLevel(r.level);
        Frame();
        int open = 0;
        for (const st_popup_button& b : menu->GetButtons())
            open += b.unlocked && !b.bgice->m_visible;
        EXPECT_EQ(r.openButtons, open);
        EXPECT_EQ(r.windowFrame, menu->GetWindow()->get_current_frame());
        EXPECT_FALSE(init_flexible_menu_to_zero_frame);
    }
}

// The home screen's task refresh redraws the task button's mark: hidden without an open newcomer
// task, still while one is open, moving while its reward waits.
TEST_F(CFlexibleMenuTest, TheHomeScreensTaskRefreshRedrawsTheTaskMark)
{
    Relock(20);
    Frame();
    ASSERT_FALSE(menu->GetButtons()[4].bgice->m_visible) << "the task button is open";
    testkit::NewcomerTasks tasks;
    const std::string mark = kMenu + ".tanhao";
    Clip(mark)->m_visible = true;
    home->RefreshTaskState();
    EXPECT_FALSE(Clip(mark)->m_visible) << "no newcomer task";
    AchievementRecord& task = tasks.Add(*game, 301, false);
    home->RefreshTaskState();
    EXPECT_TRUE(Clip(mark)->m_visible);
    EXPECT_EQ(0, Clip(mark + ".animtanhao")->get_current_frame());
    // The write goes through the reference Add() returned, so the next refresh finds the task
    // completed.
    task.CompletedWord() = 1;
    home->RefreshTaskState();
    EXPECT_EQ(1, Clip(mark + ".animtanhao")->get_current_frame()) << "its reward waits";
    tasks.Clear(game);
}

// A click on the toggle only stores a request, 1 for a toggle on a frame other than 0 and 0
// otherwise; the next Update() turns it into a stretch of frames and sets it back to -1. From 9,
// request 0 plays 9 to 18 and request 1 plays 28 to 38. From 38 both play 0 to 9. Frame 5 is no
// stage, so the window stays there.
TEST_F(CFlexibleMenuTest, StageRequestsPlayToTheNextStageAndTheToggleFollows)
{
    const struct {
        int frame;
        int toggleFrame; // 1 asks for request 1
        int playsFrom;   // -1: no stage, the window stays
        int stopsAt;
    } rows[] = {{9, 1, 28, 38}, {28, 0, 9, 18}, {38, 1, 0, 9}, {38, 0, 0, 9}, {9, 0, 9, 18}, {18, 0, 18, 38}, {5, 0, -1, 5}};
    fplayer::character* window = menu->GetWindow();
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.frame << " " << r.toggleFrame);
        RoradeVO::GotoFrame(window, r.frame, false, -1);
        RoradeVO::GotoFrame(menu->GetToggle(), r.toggleFrame, false, -1);
        menu->onClicked(nullptr, menu->GetToggle(), 0, At(50));
        EXPECT_EQ(r.toggleFrame != 0 ? 1 : 0, menu->GetRequest());
        Frame();
        EXPECT_EQ(-1, menu->GetRequest());
        if (r.playsFrom < 0) {
            EXPECT_FALSE(menu->IsWindowAnimPlaying());
            EXPECT_EQ(r.stopsAt, window->get_current_frame());
            continue;
        }
        EXPECT_EQ(r.stopsAt, menu->GetTargetFrame());
        // The longest stretch, 18 to 38, is 20 frames, so 40 turns are ample and a window that
        // does not stop fails the check below instead of hanging the test.
        for (int i = 0; i < 40 && menu->IsWindowAnimPlaying(); ++i)
            Frame();
        EXPECT_EQ(r.stopsAt, window->get_current_frame());
        // The toggle sits on frame 1 after a stop at 18, the open stage, and on 0 after the
        // others.
        EXPECT_EQ(r.stopsAt == 18 ? 1 : 0, menu->GetToggle()->get_current_frame());
    }
}

// On the 960 wide screen a move of 38 is too short and 39 counts. A move to the right asks for
// request 1, to the left for 0. Tutorial 805 holds back even a 200 wide swipe, while 810 lets it
// through.
TEST_F(CFlexibleMenuTest, OnlyAWideEnoughSwipeOutsideTeachingRequestsAStage)
{
    const struct {
        float dx;
        int tutorial;
        int request;
    } rows[] = {{38, 0, -1}, {39, 0, 1}, {-39, 0, 0}, {-200, 0, 0}, {200, 805, -1}, {200, 810, 1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.dx << " " << r.tutorial);
        Tutorial(r.tutorial, false);
        menu->onPressed(nullptr, Scroll(), 0, At(480));
        menu->onReleased(nullptr, Scroll(), 0, At(480 + r.dx));
        EXPECT_EQ(r.request, menu->GetRequest());
        Frame();
        for (int i = 0; i < 40 && menu->IsWindowAnimPlaying(); ++i)
            Frame();
    }
}

TEST_F(CFlexibleMenuTest, ALockedTapTellsTheLevelUnlessItsOwnTutorialRuns)
{
    menu->SetLockButtonState();
    ASSERT_NE(nullptr, Box());
    // Counted first because the checks look at growth: one tip for the first tap, none under
    // tutorial 807, one more under 805. The shop is index 2, which needs 8, hence the level in the
    // text.
    const size_t before = Box()->GetQueue().size();
    Tap(ButtonX(3) + 30); // the shop, number 3
    ASSERT_EQ(before + 1, Box()->GetQueue().size());
    EXPECT_EQ("Opens at level 8", Box()->GetQueue().back().text);
    EXPECT_EQ(-1, menu->GetRequest()) << "a button tap is no toggle";

    Tutorial(807, true);
    Tap(ButtonX(3) + 30);
    EXPECT_EQ(before + 1, Box()->GetQueue().size()) << "its own tutorial breaks the ice";
    Tutorial(805, true);
    Tap(ButtonX(3) + 30);
    EXPECT_EQ(before + 2, Box()->GetQueue().size()) << "another tutorial: the tip again";
}

TEST_F(CFlexibleMenuTest, OpenButtonsOpenTheirScreensOverTheHome)
{
    Relock(20);
    auto* submenu = dynamic_cast<DlgSubmenu*>(lgm->GetDlg(DlgAquarium::kSubmenuSlot));
    ASSERT_NE(nullptr, submenu);
    // The x is 40 + 800 + 30 = 870. This screen hides the home, so the home is shown again before
    // the second tap.
    Tap(ButtonX(10) + 30); // settings category
    EXPECT_EQ(4, submenu->GetMenuType());
    EXPECT_TRUE(submenu->IsShow());
    EXPECT_EQ(home, submenu->GetLastDlg());
    EXPECT_FALSE(home->IsShow());

    home->Show(true);
    DlgBase* task = lgm->GetDlg(DlgAquarium::kTaskSlot);
    ASSERT_NE(nullptr, task);
    Tap(ButtonX(4) + 30);
    EXPECT_TRUE(task->IsShow());
    EXPECT_TRUE(home->IsShow()) << "the task screen keeps the home shown";
}

// The newcomer tutorials begin at the play button (the player-versus-creature lesson at its step
// 1): at that step a touch there goes through and moves them on, a touch on another button is
// held back.
TEST_F(CFlexibleMenuTest, TheNewcomerTutorialsBeginAtThePlayButton)
{
    TuitionMgr* tuition = TuitionMgr::newInstance();
    home->Init();
    home->Show(true);
    EXPECT_EQ(Clip(kMenu + ".menubtn01.btn01"), home->get_Btn(5));
    for (const auto& [type, step] : {std::pair{5, 0}, std::pair{15, 0}, std::pair{9, 1}}) {
        SCOPED_TRACE(type);
        tuition->StartTuition(type, false);
        if (step != 0)
            tuition->SetStep(step);
        ASSERT_EQ(step, tuition->GetCurTuitionStep());
        EXPECT_TRUE(tuition->HasResponCh());
        EXPECT_TRUE(tuition->IsDrawFocusMask());
        // The touch to be refused is tried first, because the accepted one moves the lesson on
        // from this step.
        EXPECT_FALSE(tuition->OnClickResponseCh(Scroll(), At(ButtonX(4) + 30)));
        ASSERT_TRUE(tuition->OnClickResponseCh(Scroll(), At(ButtonX(1) + 30)));
        EXPECT_TRUE(tuition->IsResponseClick(Scroll(), At(ButtonX(1) + 30)));
    }
    home->Show(false);
    EXPECT_FALSE(tuition->OnClickResponseCh(Scroll(), At(ButtonX(1) + 30))) << "only while the home screen shows";
}

TEST_F(CFlexibleMenuTest, TheMailBadgeCountsTheBoardsNewMessagesOnceUnlocked)
{
    const std::string badge = kMenu + ".menubtn05.bgtip01";
    auto* board = dynamic_cast<DlgMessageBoard*>(lgm->GetDlg(LGM::DLG_MESSAGE_BOARD));
    ASSERT_NE(nullptr, board);
    // The count is set while mail is locked and must not be lost: after Relock(6) the same 3 has
    // to appear.
    board->SetNewVisitInfoCountSWFText(3);
    menu->SetLockButtonState(); // level 5: mail (need 5) still locked
    Clip(badge)->m_visible = true;
    Frame();
    EXPECT_FALSE(Clip(badge)->m_visible) << "a locked button shows no badge";

    Relock(6);
    Frame();
    EXPECT_TRUE(Clip(badge)->m_visible);
    EXPECT_EQ("3", Text(badge + ".txtnews"));
    board->SetNewVisitInfoCountSWFText(0);
    Frame();
    EXPECT_FALSE(Clip(badge)->m_visible);
}

TEST_F(CFlexibleMenuTest, TheMailBadgeComesBackWhenItsButtonUnlocksAgain)
{
    const std::string badge = kMenu + ".menubtn05.bgtip01";
    auto* board = dynamic_cast<DlgMessageBoard*>(lgm->GetDlg(LGM::DLG_MESSAGE_BOARD));
    ASSERT_NE(nullptr, board);
    // The count stays 3 through all the relocks, so the menu gets no new number to react to. A
    // badge redrawn only on a changed count would stay hidden after the second unlock.
    board->SetNewVisitInfoCountSWFText(3);
    Relock(6);
    Frame();
    ASSERT_TRUE(Clip(badge)->m_visible);
    // Another account, for whom mail is still locked, then the first one again.
    Relock(5);
    Frame();
    ASSERT_FALSE(Clip(badge)->m_visible);
    Relock(6);
    Frame();
    EXPECT_TRUE(Clip(badge)->m_visible) << "the same count as before the lock must show again";
    EXPECT_EQ("3", Text(badge + ".txtnews"));
}

// State 0 folds the window to frame 0, 1 stops at 9 and 2 opens it to 18. The menu is hidden
// before each call, so IsShow() shows that the call itself brought it back.
TEST_F(CFlexibleMenuTest, TheHomeScreenShowsTheMenuAtTheStageATaskOrAStepNames)
{
    const struct {
        int state;
        int frame;
        int toggle;
    } cases[] = {{2, 18, 1}, {0, 0, 0}, {1, 9, 0}, {2, 18, 1}};
    for (const auto& c : cases) {
        menu->Show(false);
        home->SetFlexibleMenuVisible(true, c.state);
        for (int i = 0; i < 40 && menu->IsWindowAnimPlaying(); ++i)
            Frame();
        Frame();
        EXPECT_TRUE(menu->IsShow()) << c.state;
        EXPECT_EQ(c.frame, menu->GetWindow()->get_current_frame()) << c.state;
        EXPECT_EQ(c.frame, menu->GetTargetFrame()) << c.state;
        EXPECT_EQ(c.toggle, menu->GetToggle()->get_current_frame()) << c.state;
    }
}

TEST_F(CFlexibleMenuTest, TheIceBreaksAtAQuarterAndTheButtonOpensWhenItStops)
{
    menu->SetLockButtonState();
    // Index 1 is number 2 in the movie, hence ButtonX(2) below. The level stays 5 all along, too
    // low for this button, so its opening comes from the broken ice.
    const st_popup_button& b = menu->GetButtons()[1];
    ASSERT_FALSE(b.unlocked);
    menu->PlayMenuIceAnimForTution(b.btn);
    EXPECT_EQ(1, menu->GetIceIndex());
    EXPECT_TRUE(menu->IsMenuIceAnimPlaying());
    EXPECT_FALSE(menu->onPressed(nullptr, Scroll(), 0, At(ButtonX(2) + 30))) << "touches wait for the ice";

    bool offsetSet = false;
    for (int i = 0; i < 20 && menu->GetIceIndex() == 1; ++i) {
        Frame();
        // Frame 8 / 4 = 2 is where the offset is checked. The group's centre is x 230 and the
        // callback clip's 150, 80 apart in movie units; in y it is 560 against 450, 110 apart.
        // Both centres are turned into screen pixels before they are subtracted.
        if (b.animanniu->get_current_frame() == kIceFrames / 4 && menu->GetIceIndex() == 1) {
            // Group centre minus the callback clip's centre, in screen pixels.
            fplayer::character* callback = Clip(kMenu + ".callback");
            EXPECT_FLOAT_EQ(SwfXToScnX(DlgBase::GetChrCenterSwfX(b.group)) - SwfXToScnX(DlgBase::GetChrCenterSwfX(callback)),
                            menu->GetIceOffsetX());
            EXPECT_FLOAT_EQ(SwfYToScnY(DlgBase::GetChrCenterSwfY(b.group)) - SwfYToScnY(DlgBase::GetChrCenterSwfY(callback)),
                            menu->GetIceOffsetY());
            EXPECT_GT(menu->GetIceOffsetX(), 0) << "button 2 lies right of the drawing clip";
            offsetSet = true;
        }
        if (menu->GetIceIndex() == 1) {
            EXPECT_FALSE(menu->GetButtons()[1].unlocked) << "still breaking";
        }
    }
    EXPECT_TRUE(offsetSet);
    EXPECT_EQ(-1, menu->GetIceIndex());
    EXPECT_TRUE(menu->GetButtons()[1].unlocked);
    EXPECT_FALSE(b.bgice->m_visible);
    EXPECT_TRUE(menu->IsMenuIceAnimPlayed(b.btn));
    EXPECT_FALSE(menu->IsMenuIceAnimPlayed(nullptr));
}

TEST_F(CFlexibleMenuTest, AShakingButtonReplaysEverySecondWhileATutorialShows)
{
    Tutorial(804, true);
    const st_popup_button& b = menu->GetButtons()[4];
    menu->SetMenuShake(b.btn);
    EXPECT_TRUE(b.shaking);
    // The movie is advanced without Frame(), so that the menu's shake timer stays at 0 here. Six
    // advances carry the four-frame group to its end, where it stays on frame 3.
    for (int i = 0; i < 6; ++i)
        lgm->GetMovie()->GetRoot()->advance(0.033f);
    EXPECT_EQ(3, b.group->get_current_frame()) << "played through and stopped";
    // 999 ms falls one short of the second: the timer holds and nothing replays. One more makes
    // 1000, which starts the group again from frame 0 and the timer from 0.
    menu->Update(999);
    EXPECT_EQ(999, b.shakeTimer);
    EXPECT_EQ(3, b.group->get_current_frame());
    menu->Update(1);
    EXPECT_EQ(0, b.shakeTimer);
    EXPECT_EQ(0, b.group->get_current_frame()) << "replayed";

    Tutorial(804, false);
    menu->Update(10);
    EXPECT_FALSE(b.shaking) << "no tutorial shown, no shake";
}

TEST_F(CFlexibleMenuTest, ATutorialStepBreaksAButtonsIceWaitsForItAndShakesIt)
{
    menu->SetLockButtonState();
    const st_popup_button& b = menu->GetButtons()[1];
    ASSERT_FALSE(b.unlocked);
    // The parser gets clips by full name, LGM. and the path, so the game has to know the lobby
    // menus; they are taken out again at the end, before the fixture closes them.
    game->SetLGM(lgm);
    TuitionParser* parser = TuitionParser::instance();
    const std::string name = "LGM." + kMenu + ".menubtn02.btn02";
    // The condition is polled: the first call starts the ice and answers 0, and it answers 1 once
    // the button is open.
    EXPECT_EQ(0, parser->ParserCondition(38, 0, 0, 0, name, 0, true)) << "the ice only starts breaking";
    EXPECT_EQ(1, menu->GetIceIndex());
    for (int i = 0; i < 20 && menu->GetIceIndex() == 1; ++i)
        Frame();
    EXPECT_EQ(1, parser->ParserCondition(38, 0, 0, 0, name, 0, true)) << "broken";

    Tutorial(804, true);
    Tuition step = testkit::TutorialStep(8041, 0, 804);
    step.m_actionNum = 1;
    step.m_actionType[0] = 31;
    step.m_actionParam[0] = name + ",1";
    parser->m_actionsDone = false;
    parser->ParserAction(&step);
    EXPECT_TRUE(b.shaking);
    EXPECT_FALSE(menu->GetButtons()[4].shaking);

    home->Show(false);
    EXPECT_EQ(0, parser->ParserCondition(38, 0, 0, 0, name, 0, true)) << "only while the home screen shows";
    game->SetLGM(nullptr);
}

// A script step that opens the home menu (action 30, all of it) waits while the menu window
// plays to that stage: no tip and no completion until the window stands still.
TEST_F(CFlexibleMenuTest, AStepThatOpensTheMenuWaitsForItsWindowToStandStill)
{
    Tuition step = testkit::TutorialStep(8040, 0, 804);
    step.m_actionNum = 1;
    step.m_actionType[0] = 30;
    step.m_actionParam[0] = "2";
    testkit::AddTutorialSteps({step});
    testkit::StopTutorial();
    testkit::StartTutorial(804);
    TuitionParser* parser = TuitionParser::instance();
    ASSERT_EQ(9, menu->GetWindow()->get_current_frame());
    parser->Update(16);
    Frame();
    ASSERT_TRUE(menu->IsWindowAnimPlaying()) << "the step's action plays the window on to the open stage";
    // No Frame() here, so the window stands in the middle of its play while the parser goes on;
    // the step must keep its id and show no tip.
    for (int i = 0; i < 3; ++i)
        parser->Update(16);
    EXPECT_EQ(8040, parser->m_curStepId) << "the step waits for the window";
    EXPECT_FALSE(parser->m_tipShown);
    for (int i = 0; i < 40 && menu->IsWindowAnimPlaying(); ++i)
        Frame();
    EXPECT_EQ(18, menu->GetWindow()->get_current_frame());
    parser->Update(16);
    EXPECT_TRUE(parser->m_tipShown);
    EXPECT_EQ(0, parser->m_curStepId) << "then it completes";
}

// A client started after another in the same process opens its menu as a new process would: the
// frame the last client's menu closed on and its first-start choice stay with that client.
TEST(CFlexibleMenuMemoryTest, AStartingClientForgetsWhatTheLastClientsMenuKept)
{
    // The values a closed menu could leave behind, set by hand. Making the Game must put both
    // back, with no menu and no fixture involved.
    __menu_cur_anim_frame = 38;
    init_flexible_menu_to_zero_frame = false;
    auto game = std::make_unique<Game>(nullptr, nullptr);
    EXPECT_EQ(9, __menu_cur_anim_frame);
    EXPECT_TRUE(init_flexible_menu_to_zero_frame);
}

} // namespace flexible_menu_test
